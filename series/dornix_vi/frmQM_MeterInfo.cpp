/*
 * Turns the meter's identity blocks into a panel of six values and a list of eight extension
 * modules. TakeBlock stores the model code from block 0xF000 and, on firmwares with a device name
 * of their own, queues the read of 0xF050, whose display puts the stored code before the name.
 * ShowBlock writes the blocks into labels found by their object names. NameFromIdentity steers
 * both methods, so that the read is queued just when ShowIdentity leaves the device name alone.
 */
#include "series/dornix_vi/frmQM_MeterInfo.h"

#include "device/ShownTexts.h"
#include "series/dornix_vi/DornixVIPageParts.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QFrame>
#include <QTreeWidget>

namespace {

// The first text is the object name that findChild looks up later. It can differ from the caption:
// LabelFirmVersion shows the hardware version.
const QList<ViValueRow> kInfoRows = {
    {"LabelDevName", "Device Type", 0, 0, nullptr},         {"LabelFirmVersion", "Hardware Version", 0, 0, nullptr},
    {"LabelSoftVersion", "Software Version", 0, 0, nullptr}, {"LabelSerialNo", "Serial Number", 0, 0, nullptr},
    {"LabelReleaseDate", "Release Date", 0, 0, nullptr},    {"LabelSysFreq", "Default Frequency", 0, 0, nullptr},
};

// The model codes of the identity text and their names.
struct ModelCode {
    const char* codes[2];
    const char* name;
};
// The order counts: ModelName uses the variant digit less one as an index here, so digit 2 is
// Dornix VIG.
constexpr ModelCode kModelCodes[] = {
    {{"CA", "CD"}, "Dornix VI"},
    {{"CB", "CC"}, "Dornix VIG"},
    {{"CG", "CH"}, "Dornix VIT"},
    {{"CM", "CN"}, "Dornix VIP"},
};

// The text up to the first NUL character.
QString UpToNul(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QString Version(const QString& digits)
{
    // "102" becomes "1.02"; an empty text stays empty rather than turn into a lone point.
    return digits.isEmpty() ? digits : digits.left(1) + QLatin1Char('.') + digits.mid(1);
}

}  // namespace

TFrameQM_MeterInfo::TFrameQM_MeterInfo(TFormDornixVI* owner)
    : TFrameQM_Page(owner)
{
    QFrame* panel = AddValuePanel(this, QStringLiteral("Panel120"), QString(), kInfoRows, 1);
    // The eight blank rows are made now because ShowBlock fills rows 0 to 7 by index.
    ListViewModule = AddReportList(this, QStringLiteral("ListViewModule"),
                                   {"Module Type", "Hardware Version", "Software Version"}, {200, 140, 140},
                                   QStringList(8, QString()));
    LimitToReferenceWidth(panel);
    LimitToReferenceWidth(ListViewModule);
    // The labels are only hidden, not removed, so block 0xF112 can still write to LabelSysFreq.
    if (FirmwareFrom("3.01")) {
        CaptionOf(this, QStringLiteral("LabelSysFreq"))->hide();
        findChild<QLabel*>(QStringLiteral("LabelSysFreq"))->hide();
    }
}


QString TFrameQM_MeterInfo::ModelName(const QString& identity)
{
    const QString code = identity.left(2);
    for (const ModelCode& model : kModelCodes)
        if (code == QLatin1String(model.codes[0]) || code == QLatin1String(model.codes[1]))
            return QLatin1String(model.name);
    // The combined codes name their model by the variant digit.
    if (code == QLatin1String("CP") || code == QLatin1String("CU")) {
        // The digit counts from 1: "CP03" gives variant 2, Dornix VIT. For a letter or a missing
        // character toInt returns 0, variant becomes -1 and the name is Unknown.
        const int variant = identity.mid(3, 1).toInt() - 1;
        if (variant >= 0 && variant < int(std::size(kModelCodes)) && identity.mid(3, 1).size() == 1)
            return QLatin1String(kModelCodes[variant].name);
    }
    return tr("Unknown");
}

// Cuts the record's text into a two-character code and two versions of three characters each. In
// rows 0 to 5 the code's letter, not the row, picks the module: "B1" gives "B1 (ZRQ-IO21 (A))".
// Rows 6 and 7 read the letters differently, so E is ZRQ-Net there but ZRQ-IO22 above.
QStringList TFrameQM_MeterInfo::ModuleRow(const QList<uint16_t>& record, int row)
{
    const QString text = TFormDeviceLogic::IdentityTextOf(record);
    const QString code = TFormDeviceLogic::PrintableText(text.left(2));
    const QChar kind = code.isEmpty() ? QChar() : code.at(0);
    QString name = tr("Unknown");
    if (row < 6) {
        static const char* const modules[] = {"ZRQ-IO11", "ZRQ-IO21", "ZRQ-IO31", "ZRQ-IO12", "ZRQ-IO22", "ZRQ-IO32"};
        // A to F become 0 to 5; the range check below keeps other characters from indexing past
        // the array.
        const int index = kind.unicode() - 'A';
        if (!kind.isNull() && index >= 0 && index < 6) {
            name = QLatin1String(modules[index]);
            // Output and input modules come with voltage or current channels.
            if (QStringLiteral("BCEF").contains(kind) && code.size() > 1)
                name += code.at(1) == QLatin1Char('0') ? QStringLiteral(" (V)")
                        : code.at(1) == QLatin1Char('1') ? QStringLiteral(" (A)")
                                                         : QString();
        }
    } else if (kind == QLatin1Char('E')) {
        name = QStringLiteral("ZRQ-Net");
    } else if (kind == QLatin1Char('P')) {
        name = QStringLiteral("ZRQ-Profi");
    }
    return {code.isEmpty() ? QString() : code + QStringLiteral(" (") + name + QLatin1Char(')'),
            Version(TFormDeviceLogic::PrintableText(text.mid(2, 3))), Version(TFormDeviceLogic::PrintableText(text.mid(5, 3)))};
}

void TFrameQM_MeterInfo::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    TFormDornixVIForm* form = Form();
    if (!form)
        return;
    switch (start) {
    case 0xF000:
        ShowIdentity(words);
        break;
    case 0xF009:
        for (int row = 0; row < 8; ++row) {
            const QStringList cells = ModuleRow(words.mid(4 * row, 4), row);
            QTreeWidgetItem* item = ListViewModule->topLevelItem(row);
            for (int c = 0; c < 3; ++c)
                SetCellText(item, c, cells[c]);
        }
        break;
    case 0xF040:
        SetValue(findChild<QLabel*>(QStringLiteral("LabelSerialNo")),
                 form->FirmwareFrom("1.40") ? UpToNul(TFormDeviceLogic::IdentityTextOf(words)) : QString());
        break;
    // TakeBlock must have set ModelCodeText from block 0xF000 before this text is built, or the
    // name follows an old or empty code.
    case 0xF050:
        SetValue(findChild<QLabel*>(QStringLiteral("LabelDevName")),
                 form->Meter.ModelCodeText + QStringLiteral(" (") + UpToNul(TFormDeviceLogic::IdentityTextOf(words)) + QLatin1Char(')'));
        break;
    case 0xF112:
        SetValue(findChild<QLabel*>(QStringLiteral("LabelSysFreq")),
                 words[0] == 1 ? QStringLiteral("60 Hz") : QStringLiteral("50 Hz"));
        break;
    default:
        break;
    }
}

bool TFrameQM_MeterInfo::NameFromIdentity() const
{
    const TFormDornixVIForm* form = Form();
    // True for 3.14 and 3.25, false for 3.18 and from 3.30 on. The form is used without a null
    // check, so callers test it first.
    return form->FirmwareBelow("3.15") || (form->FirmwareFrom("3.20") && form->FirmwareBelow("3.30"));
}

void TFrameQM_MeterInfo::TakeBlock(uint16_t start, const QList<uint16_t>& words)
{
    TFormDornixVIForm* form = Form();
    if (start != 0xF000 || !form)
        return;
    form->Meter.ModelCodeText = TFormDeviceLogic::PrintableText(TFormDeviceLogic::IdentityTextOf(words).left(4));
    if (!NameFromIdentity())
        Queue({QStringLiteral("01,03,F0,50,00,10")});
}

void TFrameQM_MeterInfo::ShowIdentity(const QList<uint16_t>& words)
{
    // Character positions in the text: code 0 to 3, hardware version 4 to 7, software version 8 to
    // 11, release date from 12 on.
    const QString identity = TFormDeviceLogic::IdentityTextOf(words);
    SetValue(findChild<QLabel*>(QStringLiteral("LabelFirmVersion")), TFormDeviceLogic::PrintableText(identity.mid(4, 4)));
    SetValue(findChild<QLabel*>(QStringLiteral("LabelSoftVersion")), TFormDeviceLogic::PrintableText(identity.mid(8, 4)));
    SetValue(findChild<QLabel*>(QStringLiteral("LabelReleaseDate")),
             ReleaseDateText(identity, 12));
    // Later firmwares hold a device name of their own (0xF050).
    if (NameFromIdentity())
        SetValue(findChild<QLabel*>(QStringLiteral("LabelDevName")),
                 TFormDeviceLogic::PrintableText(identity.left(4)) + QStringLiteral(" (") + ModelName(identity) + QLatin1Char(')'));
}
