/*
 * Builds the device information page in one of three variants and fills it from the register
 * blocks the meter returns. The constructor lays out the value panels, reset buttons and clock
 * group, then hides what the firmware and model do not offer. ShowBlock takes each reply, chooses
 * by its start register and writes labels by object name, so the names set in the constructor must
 * match those used later. One flag links two blocks: ShowModule notes whether the module is a
 * ZRQ-Profi, and the address block is shown only then. The buttons work the other way and queue
 * write requests as text of hex bytes.
 */
#include "series/dornix_n/frmQN_MeterInfoPage.h"

#include "foundation/glbMain.h"
#include "device/ShownTexts.h"
#include "series/dornix_n/DornixTNDisplay.h"
#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/frmDornixTN.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

namespace D = DornixTNDisplay;
using V = QNMeterInfoPage::Variant;

namespace {

// Shared by the hiding rules and by the "no module" display. The module's release date is left out
// because only the QN9 variant has that row; callers add it where they need it.
const QStringList kModuleLabels = {"LabelModuleType", "LabelMoHardVersion", "LabelMoSoftVersion"};

// A command button of the run-time group: its name by variant ("" where the page has none).
struct RunTimeButton {
    // A missing button must be marked by an empty string and not by a null pointer, because the
    // constructor reads the first character of the name.
    const char* qn;
    const char* qnt;
    const char* qn9;
    const char* caption;
    void (QNMeterInfoPage::*click)();
};

// The order here is the order of the buttons from top to bottom. An entry without a name for the
// variant takes no grid row, so in QN and QNT the second entry moves up to row 0.
const RunTimeButton kRunTimeButtons[] = {
    {"", "", "ButtonClearTotalRunTime", "Reset Device Total Run-Time", &QNMeterInfoPage::ButtonClearTotalRunTimeClick},
    {"ButtonClearRunTime", "ButtonClearRunTime", "ButtonClearRunTime", "Reset Device Run-Time",
     &QNMeterInfoPage::ButtonClearRunTimeClick},
    {"ButtonClearLoadRunTime", "ButtonResetLoadTime", "ButtonResetLoadTime", "Reset Load Run-Time",
     &QNMeterInfoPage::ButtonResetLoadTimeClick},
};

}  // namespace

// The order of the steps matters: the grids are extended after AddValuePanel has made them, and
// the hiding rules run last because they look the controls up by name.
QNMeterInfoPage::QNMeterInfoPage(TFormDornixTN* owner, Variant variant)
    : QNViewPage(owner)
    , m_variant(variant)
{
    const bool qn9 = variant == V::QN9;
    // The QN variant names its type and hardware labels differently from the other two.
    // ShowIdentity makes the same choice through Name(), so a renamed label has to change in both
    // places.
    QList<QNValueRow> identity = {{"Device Type", variant == V::QN ? "LabelDevName" : "LabelDevType"},
                                  {"Hardware Version", variant == V::QN ? "LabelFirmVersion" : "LabelHardVersion"},
                                  {"Software Version", "LabelSoftVersion"},
                                  {"Release Date", "LabelReleaseDate"}};
    if (qn9)
        identity << QNValueRow{"Manufacturer", "LabelManufacturer"} << QNValueRow{"Model", "LabelModel"}
                 << QNValueRow{"Options", "LabelOptions"};
    identity << QNValueRow{"Serial Number", "LabelSerialNo"};
    QList<QNValueRow> module = {{"Module Type", "LabelModuleType"},
                               {"Hardware Version", "LabelMoHardVersion"},
                               {"Software Version", "LabelMoSoftVersion"}};
    if (qn9)
        module << QNValueRow{"Release Date", "LabelMoReleaseDate"};
    else
        module << QNValueRow{"ZRQ-Profi Address", "LabelProfibusAddr"} << QNValueRow{"Default Frequency", "LabelSysFreq"};
    // Identity on the left, the module on the right.
    QList<QNValueRow> paired;
    // The panel takes its rows in turn, left then right, so the shorter list is padded with empty
    // rows to keep the two sides from mixing. QN9 has 8 identity rows and 4 module rows, giving 16
    // entries of which the last 4 on the right are empty; QN and QNT have 5 of each and need no
    // padding.
    for (int i = 0; i < std::max(identity.size(), module.size()); ++i) {
        paired << (i < identity.size() ? identity[i] : QNValueRow{"", ""});
        paired << (i < module.size() ? module[i] : QNValueRow{"", ""});
    }
    AddValuePanel(variant == V::QN ? QStringLiteral("Panel120") : QStringLiteral("Panel147"), paired, 2);

    QList<QNValueRow> runTimes;
    if (qn9)
        runTimes << QNValueRow{"Device Total Run-Time", "LabelDevTotalRunTime"};
    runTimes << QNValueRow{"Device Run-Time", "LabelDevRunTime"} << QNValueRow{"Load Run-Time", "LabelLoadRunTime"};
    if (variant == V::QN)
        runTimes << QNValueRow{"Device Temperature", "LabelDevTemp"};
    runTimes << QNValueRow{"Device Clock", "LabelDeviceTime"};
    QFrame* runTimePanel = AddValuePanel(QStringLiteral("Panel116"), runTimes, 1);
    // The cast is unchecked and relies on AddValuePanel giving its panel a QGridLayout.
    auto* grid = static_cast<QGridLayout*>(runTimePanel->layout());
    int line = 0;
    // The buttons go into column 2, beside the captions and values, and are counted from row 0
    // independently of the value rows.
    for (const RunTimeButton& b : kRunTimeButtons) {
        const char* name = variant == V::QN ? b.qn : variant == V::QNT ? b.qnt : b.qn9;
        if (!*name)
            continue;
        QPushButton* button = AddButton(runTimePanel, QLatin1String(name), tr(b.caption));
        connect(button, &QPushButton::clicked, this, b.click);
        grid->addWidget(button, line++, 2);
    }

    auto* clock = new QGroupBox(runTimePanel);
    clock->setObjectName(QStringLiteral("GroupBox20"));
    auto* clockLine = new QHBoxLayout(clock);
    // This has to come before the loop, which places the clock controls through the members
    // inherited from TClockChoice.
    BuildClockChoice(clock, {});
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButtonPCTime, RadioButtonCustomTime, DatePickerCustomTime,
                                                      TimePickerCustomTime})
        clockLine->addWidget(w);
    // Taken after the controls are in the layout, since an earlier size hint would not count them.
    clock->setMinimumHeight(clock->sizeHint().height());
    // The group opens a new row under the values and spans columns 0 and 1. Adding it raises
    // rowCount by one, which is why the button below uses rowCount() - 1: with 4 rows before, the
    // group goes to row 4 and the button to row 4 as well.
    grid->addWidget(clock, grid->rowCount(), 0, 1, 2);
    QPushButton* cali = AddButton(runTimePanel, QStringLiteral("ButtonCaliClock"), tr("Set Device Clock"));
    connect(cali, &QPushButton::clicked, this, &QNMeterInfoPage::ButtonCaliClockClick);
    grid->addWidget(cali, grid->rowCount() - 1, 2);

    // The seal and tariff pairs fill the four columns of row 0, so the wiring memo goes into row 1
    // and spans columns 1 to 3. In the other variants MemoWiringCheck stays null.
    if (qn9) {
        QFrame* status = AddValuePanel(QStringLiteral("Panel38"),
                                       {{"Seals Status", "LabelSealStatus"}, {"Current Tariff", "LabelCurrentTariff"}}, 2);
        auto* caption = new QLabel(tr("Results of Wiring Check"), status);
        caption->setObjectName(QStringLiteral("CaptionMemoWiringCheck"));
        MemoWiringCheck = new QPlainTextEdit(status);
        MemoWiringCheck->setObjectName(QStringLiteral("MemoWiringCheck"));
        MemoWiringCheck->setReadOnly(true);
        MemoWiringCheck->setFrameShape(QFrame::NoFrame);
        SetTextColor(MemoWiringCheck, ValueColor());
        auto* statusGrid = static_cast<QGridLayout*>(status->layout());
        statusGrid->addWidget(caption, 1, 0);
        statusGrid->addWidget(MemoWiringCheck, 1, 1, 1, 3);
    }
    // Must stay last: a control created after this call would not be found and would remain
    // visible.
    ApplyVisibilityRules();
}

// QN has its own label name, while QNT and QN9 share the second one.
QString QNMeterInfoPage::Name(const char* qn, const char* other) const
{
    return QLatin1String(m_variant == V::QN ? qn : other);
}

// Accepts names of value labels and of plain controls in one list: HideValue deals with the value,
// then the widget carrying the name is hidden. That lets the clock label, its group box and its
// button be hidden together.
void QNMeterInfoPage::HideGroupValues(const QStringList& names)
{
    for (const QString& name : names) {
        HideValue(name.toLatin1().constData());
        if (QWidget* control = findChild<QWidget*>(name))
            control->setVisible(false);
    }
}

// Runs once, from the constructor, and only hides. A page built for one firmware and model does
// not adapt if these change later.
void QNMeterInfoPage::ApplyVisibilityRules()
{
    const bool from201 = FirmwareFrom("2.01");
    const int model = ModelIndex();
    const QStringList module = kModuleLabels + QStringList{"LabelProfibusAddr"};
    const QStringList clock = {"LabelDeviceTime", "GroupBox20", "ButtonCaliClock"};
    switch (m_variant) {
    case V::QNT:
        // Below 2.01 no QNT model shows the module, and only model 2 keeps the clock. From 2.01
        // on, the default frequency goes and only model 2 keeps the module.
        if (!from201) {
            HideGroupValues(module);
            if (model != 2)
                HideGroupValues(clock);
        } else {
            HideGroupValues({"LabelSysFreq"});
            if (model != 2)
                HideGroupValues(module);
        }
        break;
    case V::QN:
        // Below 2.01 the two cases are nearly opposite: model 1 keeps the clock but loses the
        // temperature, while the other keeps the temperature and loses clock, release date, serial
        // number and load run-time with its button. From 2.01 on, only model 1 keeps the module.
        if (!from201) {
            HideGroupValues(module);
            if (model == 1)
                HideGroupValues({"LabelDevTemp"});
            else
                HideGroupValues(clock + QStringList{"LabelReleaseDate", "LabelSerialNo", "LabelLoadRunTime",
                                                    "ButtonClearLoadRunTime"});
        } else {
            HideGroupValues({"LabelSysFreq", "LabelDevTemp"});
            if (model != 1)
                HideGroupValues(module);
        }
        break;
    case V::QN9:
        // Model 2 shows everything. The rest lose the tariff, and from model 3 on also the module
        // identity and the wiring memo.
        if (model == 2)
            break;
        HideGroupValues({"LabelCurrentTariff"});
        if (model >= 3)
            HideGroupValues(kModuleLabels + QStringList{"LabelMoReleaseDate", "MemoWiringCheck"});
        break;
    }
}

// Dispatches on the start register alone; the length of the block matters only where one address
// has two layouts. Blocks with other starts leave the page unchanged.
void QNMeterInfoPage::ShowBlock(uint16_t start, const QList<uint16_t>& w)
{
    const auto set = [this](const QString& name, const QString& text) { Frame()->SetLabel(name, text); };
    const int n = int(w.size());
    switch (start) {
    case 0xF000:
        ShowIdentity(w);
        break;
    // Only the value 1 reads as 60 Hz; every other value shows 50 Hz.
    case 0xF100:
        set(QStringLiteral("LabelSysFreq"), w[0] == 1 ? QStringLiteral("60 Hz") : QStringLiteral("50 Hz"));
        break;
    // The word is a signed number of tenths: 253 shows as 25.3, and 0xFFF6 becomes -10 and shows
    // as -1.0. Without the cast to qint16 the latter would read 6552.6.
    case 0xF009:
        set(QStringLiteral("LabelDevTemp"), QStringLiteral("%L1 ").arg(qint16(w[0]) / 10.0, 0, 'f', 1) + DegreeCelsius());
        break;
    // Both module blocks share one method, which tells them apart by length and not by address.
    case 0xF010:
    case 0xF025:
        ShowModule(w);
        break;
    // The flag starts as false, so an address that arrives before a module block has been
    // recognised is dropped.
    case 0xFF00:
        // The address belongs to a ZRQ-Profi module only.
        if (n > 0 && m_profiModule)
            set(QStringLiteral("LabelProfibusAddr"), QString::number(w[0]));
        break;
    case 0xF040:
        set(QStringLiteral("LabelSerialNo"), D::CutAtZero(TFormDeviceLogic::IdentityTextOf(w, 0, 16)));
        break;
    // One block holds three texts back to back, of 16, 16 and 8 words, each cut at its first zero.
    case 0xF068:
        set(QStringLiteral("LabelManufacturer"), D::CutAtZero(TFormDeviceLogic::IdentityTextOf(w, 0, 16)));
        set(QStringLiteral("LabelModel"), D::CutAtZero(TFormDeviceLogic::IdentityTextOf(w, 16, 16)));
        set(QStringLiteral("LabelOptions"), D::CutAtZero(TFormDeviceLogic::IdentityTextOf(w, 32, 8)));
        break;
    case 0x047C:
        set(QStringLiteral("LabelDevRunTime"), D::RunTimeText(w[0], w[1], 1));
        break;
    case 0x0180:
        set(QStringLiteral("LabelDevRunTime"), D::RunTimeText(w[0], w[1], 1));
        set(QStringLiteral("LabelLoadRunTime"), D::RunTimeText(w[2], w[3], 1));
        break;
    // Two layouts share this address. Six words are year, month, day, hour, minute and second, and
    // an invalid date empties the label; other lengths go to ClockText. The words 2024, 3, 7, 9,
    // 5, 0 show as "2024-03-07 9:05:00", the hour without a leading zero.
    case 0x0184:
        set(QStringLiteral("LabelDeviceTime"),
            n != 6                                  ? D::ClockText(w, 0)
            : !QDate(w[0], w[1], w[2]).isValid() ? QString()
                                                  : QString::asprintf("%.4d-%.2d-%.2d %d:%.2d:%.2d", w[0], w[1], w[2], w[3], w[4], w[5]));
        break;
    // Thirteen words fill four labels: the clock at the start, then word pairs 7-8, 9-10 and 11-12
    // for total, load and device run-time.
    case 0x2280:
        set(QStringLiteral("LabelDeviceTime"), D::ClockText(w, 0));
        set(QStringLiteral("LabelDevTotalRunTime"), D::RunTimeText(w[7], w[8], 2));
        set(QStringLiteral("LabelLoadRunTime"), D::RunTimeText(w[9], w[10], 2));
        set(QStringLiteral("LabelDevRunTime"), D::RunTimeText(w[11], w[12], 2));
        break;
    case 0x22C0:
        ShowSystemStatus(w);
        break;
    default:
        break;
    }
}

void QNMeterInfoPage::ShowIdentity(const QList<uint16_t>& w)
{
    // The text is cut by position: type at 0, hardware version at 4, software version at 8,
    // release date from 12.
    const QString text = TFormDeviceLogic::IdentityTextOf(w, 0, 9);
    const QString type = TFormDeviceLogic::PrintableText(text.left(4));
    // QN and QNT add the model name in brackets, looked up from the raw four characters and not
    // from the printable form; QN9 shows the type alone.
    Frame()->SetLabel(Name("LabelDevName", "LabelDevType"),
                      m_variant == V::QN9 ? type : type + QStringLiteral(" (") + D::ModelName(text.left(4)) + u')');
    Frame()->SetLabel(Name("LabelFirmVersion", "LabelHardVersion"), TFormDeviceLogic::PrintableText(text.mid(4, 4)));
    Frame()->SetLabel(QStringLiteral("LabelSoftVersion"), TFormDeviceLogic::PrintableText(text.mid(8, 4)));
    Frame()->SetLabel(QStringLiteral("LabelReleaseDate"), ReleaseDateText(text, 12));
}

void QNMeterInfoPage::ShowModule(const QList<uint16_t>& w)
{
    // Seven words mean the long form, which carries a release date from character 8, after 2
    // characters of type and 3 each for the two versions.
    const bool longForm = w.size() == 7;
    const QString text = TFormDeviceLogic::IdentityTextOf(w, 0, int(w.size()));
    // The first character selects the module name, and an empty text is passed as a null
    // character.
    const QString name = D::ModuleName(text.isEmpty() ? QChar() : text[0]);
    if (name.isEmpty()) {
        // The long form says so when no module is fitted; the short one leaves the other block's.
        if (longForm) {
            // Without this a later address block would still be shown for a module that is gone.
            m_profiModule = false;
            for (const QString& label : kModuleLabels + QStringList{"LabelMoReleaseDate"})
                Frame()->SetLabel(label, QStringLiteral("--"));
        }
        return;
    }
    const QString piece = TFormDeviceLogic::PrintableText(text.left(2));
    // Set anew for each recognised module, so changing from a ZRQ-Profi to another type also stops
    // the address display.
    m_profiModule = !piece.isEmpty() && name.contains(QLatin1String("ZRQ-Profi"));
    Frame()->SetLabel(QStringLiteral("LabelModuleType"),
                      piece.isEmpty() ? QString() : piece + QStringLiteral(" (") + name + u')');
    Frame()->SetLabel(QStringLiteral("LabelMoHardVersion"), D::VersionText(text.mid(2, 3)));
    Frame()->SetLabel(QStringLiteral("LabelMoSoftVersion"), D::VersionText(text.mid(5, 3)));
    if (longForm)
        Frame()->SetLabel(QStringLiteral("LabelMoReleaseDate"), ReleaseDateText(text, 8));
}

void QNMeterInfoPage::ShowSystemStatus(const QList<uint16_t>& w)
{
    const QString wiring = D::WiringCheckText(w[0]);
    // The memo keeps its lines without the CR, so the text it was given is what is compared.
    if (MemoWiringCheck && !MemoWiringCheck->isHidden() && MemoWiringCheck->property("wiring").toString() != wiring) {
        // The text is remembered beside the memo so that an unchanged status does not rewrite it,
        // which would move the reader's cursor back to the start.
        MemoWiringCheck->setProperty("wiring", wiring);
        MemoWiringCheck->setPlainText(wiring);
    }
    if (auto* seal = Frame()->Control<QLabel>(QStringLiteral("LabelSealStatus"))) {
        // Only the value 10 counts as sealed; any other value shows as open.
        const bool sealed = w[1] == 10;
        SetValue(seal, sealed ? tr("Sealed") : tr("Open"));
        if (const QColor colour = sealed ? QColor(255, 0, 0) : ValueColor(); TextColor(seal) != colour)
            SetTextColor(seal, colour);
    }
    Frame()->SetLabel(QStringLiteral("LabelCurrentTariff"), D::TariffName(w[2]));
}

// Sends nothing unless the user confirms. QN9 takes the new request, QN and QNT the old one.
void QNMeterInfoPage::Reset(const QString& question, const char* oldRequest, const char* newRequest)
{
    if (ConfirmCommand(question))
        Queue({QLatin1String(m_variant == V::QN9 ? newRequest : oldRequest)});
}

void QNMeterInfoPage::ButtonClearRunTimeClick()
{
    Reset(tr("Are you sure you want to reset Device Run-Time?"), "01,10,01,10,00,01,02,00,0A",
          "01,10,10,1D,00,01,02,00,0A");
}

void QNMeterInfoPage::ButtonResetLoadTimeClick()
{
    Reset(tr("Are you sure you want to reset Load Run-Time?"), "01,10,01,11,00,01,02,00,0A",
          "01,10,10,1C,00,01,02,00,0A");
}

// Both requests are the same because this button has a name only in the QN9 variant.
void QNMeterInfoPage::ButtonClearTotalRunTimeClick()
{
    Reset(tr("Are you sure you want to reset Device Total Run-Time?"), "01,10,10,1B,00,01,02,00,0A",
          "01,10,10,1B,00,01,02,00,0A");
}

void QNMeterInfoPage::ButtonCaliClockClick()
{
    // The pickers are read inside the callback, so the request carries what they show when it
    // runs.
    SetDeviceClock(*this, [this] {
        // QN below 2.01 uses the clock of six words without a weekday, the same layout ShowBlock
        // accepts at 0x0184.
        const bool sixWords = m_variant == V::QN && !FirmwareFrom("2.01");
        const QDate date = DatePickerCustomTime->date();
        // The header ends with the word count and the byte count, 00,06,0C or 00,07,0E, so it has
        // to agree with the number of words appended below.
        QString request = QLatin1String(m_variant == V::QN9 ? "01,10,22,80,00,07,0E"
                                        : sixWords          ? "01,10,01,84,00,06,0C"
                                                            : "01,10,01,84,00,07,0E");
        request += DornixTNFormat::DatePickerToWords(date) + DornixTNFormat::TimePickerToWords(TimePickerCustomTime->time());
        // The seventh word is the weekday. Qt counts Monday as 1 to Sunday as 7, and the remainder
        // turns Sunday into 0 and leaves Saturday at 6.
        if (!sixWords)
            request += WordToQueryBytes(ProgramWord(date.dayOfWeek() % 7));
        Queue({request});
    });
}

TFrameQN_MeterInfo::TFrameQN_MeterInfo(TFormDornixTN* owner)
    : QNMeterInfoPage(owner, Variant::QN)
{
}

TFrameQNT_MeterInfo::TFrameQNT_MeterInfo(TFormDornixTN* owner)
    : QNMeterInfoPage(owner, Variant::QNT)
{
}

TFrameQN9_MeterInfo::TFrameQN9_MeterInfo(TFormDornixTN* owner)
    : QNMeterInfoPage(owner, Variant::QN9)
{
}
