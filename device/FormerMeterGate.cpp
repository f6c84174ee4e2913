#include "device/FormerMeterGate.h"

#include "comm/ModbusFrame.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"

#include <QStringList>

#include <optional>

bool PageReadFromMeterBehind(TFormDeviceLogic& logic, const QWidget* page, const QString& command)
{
    TFormDeviceUI* frame = logic.UIFrame;
    // Before the identity the write gate waits for it; a reading page writes nothing of the model.
    if (!frame || !page || frame->CurrentPage.data() != page || !logic.Identified())
        return true;
    const TFormDeviceUI::View view = frame->CurrentView();
    const QString caption = view.path.section(QStringLiteral(" > "), -1);
    if (view.tab != 1)
        return true;
    // The page's one-shot reads, and the blocks it reads by its own tables: each read from this
    // meter since the last moment (not from a former meter, not still on its way, not failed with
    // no word of it come), or it is read first. A block whose words a write of the program's own
    // made not known stays read: the page's entries stand for it until its read-back.
    for (const auto& [start, count] : logic.BlocksOfSettingsPage(view.path, frame->PageIndex)) {
        if (logic.ReadSinceMoment(start))
            continue;
        // The page's reads go again; the box names the page.
        logic.PageActivated();
        logic.ReportedWordsFor(command, start, count, QStringLiteral("\"%1\" settings").arg(caption));
        return false;
    }
    return true;
}
