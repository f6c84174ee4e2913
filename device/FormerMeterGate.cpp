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
    if (view.tab != 1 || !logic.GroupsReadFromFormerMeter().contains(caption))
        return true;
    for (const QString& read : logic.PageReads(frame->PageIndex)) {
        const std::optional<ModbusRequest> request = ParseRequestText(read.toLatin1(), RequestRows::Standard);
        if (!request || request->function() != 0x03 || request->word(3) < 0 || request->word(5) < 0)
            continue;
        const uint16_t start = uint16_t(request->word(3));
        const int count = request->word(5);
        if (logic.ReportedWords(start, count))
            continue;
        // The page's reads go again; the box names the page.
        logic.PageActivated();
        logic.ReportedWordsFor(command, start, count, QStringLiteral("\"%1\" settings").arg(caption));
        return false;
    }
    return true;
}
