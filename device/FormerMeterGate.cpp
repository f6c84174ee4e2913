#include "device/FormerMeterGate.h"

#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"

#include <QStringList>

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
        const QStringList bytes = read.split(u',');
        bool ok = bytes.size() >= 6 && bytes[1].toInt(nullptr, 16) == 0x03;
        const uint16_t start = uint16_t(ok ? (bytes[2] + bytes[3]).toUInt(&ok, 16) : 0);
        const int count = ok ? int((bytes[4] + bytes[5]).toUInt(&ok, 16)) : 0;
        if (!ok || logic.ReportedWords(start, count))
            continue;
        // The page's reads go again as one run, in their order; the box names the page.
        logic.PageActivated();
        logic.ReportedWordsFor(command, start, count, QStringLiteral("\"%1\" settings").arg(caption));
        return false;
    }
    return true;
}
