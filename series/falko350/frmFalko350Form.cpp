#include "series/falko350/frmFalko350Form.h"
#include "device/SettingsWrite.h"

#include "foundation/DeviceSettingsFile.h"
#include "foundation/DeviceTypes.h"
#include "foundation/IniFile.h"
#include "foundation/SettingsFileValues.h"
#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/SeriesLogic.h"
#include "device/SeriesRegistration.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"
#include "series/falko350/frmFalko350.h"

#include <QDateTime>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace {

const QString kProbe = QStringLiteral("99,03,F0,00,00,09");
const QString kIdentityRead = QStringLiteral("01,03,F0,00,00,09");
const QString kDataLogSettingsRead = QStringLiteral("01,03,05,00,00,25");
const QString kCoilsRead = QStringLiteral("01,01,00,00,00,02");

}  // namespace

const QString TFormFalko350Form::DataLogRetrieval = QStringLiteral("data log");

TFormFalko350Form::TFormFalko350Form(QWidget* parent, int modelIndex, UIFrameFactory uiFrameClass)
    : TFormDeviceLogic(parent, modelIndex, std::move(uiFrameClass))
{
    DescribeSeries(QStringLiteral("(Falko 350 Series)"), kProbe, false);
    AddressWriteBlocks = {Falko350Blocks::General};
    // The identity, the general settings and the DI types (a counting input shows its count); the
    // option block, whose divider output kind is the unit of U-max.
    FormatChangingBlocks = {0xF000, Falko350Blocks::General, Falko350Blocks::VoltageSensor, Falko350Blocks::DIType,
                            ReadBlock::OfSettings(Falko350Blocks::Options)};
}

void TFormFalko350Form::FormCreate()
{
    LogTemplateBase = QStringLiteral("Mon_Falko350");
    LogValues[lcRealTime] = QList<double>(RealTimeLogValues, LogNoValue);
    LogValues[lcEnergy] = QList<double>(EnergyLogValues, LogNoValue);
    TFormDeviceLogic::FormCreate();
}

// The unit is the output kind's: before the meter reported it the reading waits.
QString TFormFalko350Form::AnalogValueText(double value) const
{
    return AOOutputKind ? Falko350Format::AnalogValueText(value, ModelIndex, *AOOutputKind) : QString();
}

QString TFormFalko350Form::FormatFloatAnalogValue(quint16 high, quint16 low) const
{
    return AOOutputKind ? Falko350Format::FormatFloatAnalogValue(high, low, ModelIndex, *AOOutputKind) : QString();
}

void TFormFalko350Form::ForgetSeriesReports() { MeterReports() = Falko350MeterReports(); }

// --- polling ----------------------------------------------------------------------------------

void TFormFalko350Form::BuildPollRequest(QString& request)
{
    const auto clockWrite = [](const QDateTime& now) {
        return QStringLiteral("01,10,02,84,00,06,0C") + DateToQueryWords(now.date()) + TimeToQueryWords(now.time());
    };
    if (PollHeldOrClockWrite(request, clockWrite))
        return;
    if (!UIFrame)
        return;

    // The page's cyclic reads, taken in turn from PollStep on.
    const bool from201 = FirmwareFrom("2.01");
    QStringList rotation;
    switch (UIFrame->PageIndex) {
    case PageRealTime:
        if (ModelIndex == 0)
            rotation = {ReadRequest(0x0200, 8), kCoilsRead, QStringLiteral("01,02,00,00,00,04"), ReadRequest(0x0115, 2)};
        else if (from201)
            rotation = {ReadRequest(0x0200, 14), kCoilsRead, QStringLiteral("01,02,00,00,00,02"), ReadRequest(0x0300, 16),
                        ReadRequest(0x0400, 15), ReadRequest(0x0460, 15)};
        else
            rotation = {ReadRequest(0x0200, 10), kCoilsRead, QStringLiteral("01,02,00,00,00,02"), ReadRequest(0x0300, 8)};
        break;
    case PageDeviceInfo:
        if (ModelIndex != 0)
            rotation = from201 ? QStringList{ReadRequest(0x0280, 4), ReadRequest(0x0284, 6)} : QStringList{ReadRequest(0x0280, 4)};
        break;
    case PageDataLog:
        rotation = {ReadRequest(0x0700, 16)};
        break;
    default:
        return;  // settings pages read once, when opened
    }
    if (rotation.isEmpty()) {
        ++PollStep;
        return;
    }
    request = NextRotationRead(rotation);
}

QStringList TFormFalko350Form::PageReads(int page) const
{
    QStringList reads;
    switch (page) {
    case PageDeviceInfo:
        reads << kIdentityRead;
        if (ModelIndex == 0)
            reads << ReadRequest(Falko350Blocks::Options, 6);
        else
            reads << ReadRequest(0xF040, 16) << ReadRequest(Falko350Blocks::Options, FirmwareFrom("2.01") ? 10 : 9);
        break;
    case PageGeneralSettings:
        if (ModelIndex == 0) {
            reads << ReadRequest(0x0100, Falko350Blocks::General360Count) << ReadRequest(0x0117, 2);
        } else {
            reads << ReadRequest(0x0100, Falko350Blocks::General380Count);
            if (FirmwareFrom("2.01"))
                reads << ReadRequest(0x0125, 1);
            if (FirmwareFrom("2.11"))
                reads << ReadRequest(0x012A, 6);
        }
        break;
    case PageDataLog:
    case PageDataLogSettings:
        reads << kDataLogSettingsRead;
        break;
    default:
        break;
    }
    return reads;
}

// --- replies ------------------------------------------------------------------------------------

void TFormFalko350Form::F03Response(uint16_t startAddr, const QList<uint16_t>& values)
{
    // Every reply reaches the frame, decoded or not; then the model adoption runs.
    DecodeThenShow(startAddr, values, [&] {
        namespace B = Falko350Blocks;
        const qsizetype n = values.size();
        const bool group380 = ModelIndex != 0;
        switch (startAddr) {
        case 0xF000:
            if (n == 9)
                Identify(values);
            break;
        case Falko350Blocks::Options:
            if (group380 ? n == 9 || n == 10 : n == 6)
                DecodeOptionBlock(values);
            break;
        case B::General:
            if (n == (group380 ? B::General380Count : B::General360Count))
                DecodeGeneralSettings(values);
            break;
        case 0x0115:
            if (n == 2)
                DecodeLogBlock(startAddr, values);
            break;
        case B::VoltageSensor:
            if (n == B::VoltageSensorCount)
                DecodeSettingsBlock(*this, Falko360Fields(), startAddr, values, DividerOutputKind.value_or(DividerOutputUnknown));
            break;
        case B::DIType:
            if (n == B::DITypeCount) {
                DecodeSettingsBlock(*this, Falko380Fields(), startAddr, values, DividerOutputKind.value_or(DividerOutputUnknown));
                MeterDI1Type = values[0] & 1;
                MeterDI2Type = (values[0] >> 1) & 1;
            }
            break;
        case B::PulseOutput:
            if (n == B::PulseOutputCount)
                DecodeSettingsBlock(*this, Falko380Fields(), startAddr, values, DividerOutputKind.value_or(DividerOutputUnknown));
            break;
        case 0x0200:
            if (group380 ? n == 10 || n == 14 : n == 8)
                DecodeLogBlock(startAddr, values);
            break;
        case 0x0300:
            if (n == 8 || n == 16)
                DecodeLogBlock(startAddr, values);
            break;
        case B::DataLog:
            if (n == B::DataLogCount)
                DecodeDataLogBlock(*this, values);
            break;
        default:
            break;
        }
    });
}

int TFormFalko350Form::ModelOfIdentity(const QString& identity)
{
    const QString code = identity.left(2);
    if (code == QLatin1String("GA") || code == QLatin1String("GB") || code == QLatin1String("GC"))
        return 0;
    if (code == QLatin1String("HF") && identity.size() >= 4 && identity[3] >= u'1' && identity[3] <= u'3')
        return 1;
    return -1;
}

void TFormFalko350Form::Identify(const QList<uint16_t>& values)
{
    const QString text = IdentityTextOf(values);
    // The model code, the variant digit or the firmware changed: the frame follows it (the
    // first identity after creation always rebuilds).
    if (IdentityText.isEmpty() || text.left(4) != IdentityText.left(4) || text.mid(8, 4) != IdentityText.mid(8, 4))
        RebuildUIPending = true;
    IdentityReported(text);
    FirmwareVersion = text.mid(8, 4);

    const int model = ModelOfIdentity(text);
    ReportedModelIndex = model;
    if (model < 0) {
        ReportUnknownIdentity(PrintableText(text.left(4)));
        return;
    }
    ReportKnownIdentity();
    // Queued for the group just reported; the adoption at the end of this reply makes it the
    // window's model before they arrive.
    if (model == 1) {
        QStringList reads = {ReadRequest(Falko350Blocks::Options, FirmwareFrom("2.01") ? 10 : 9)};
        if (FirmwareFrom("2.01")) {
            reads << ReadRequest(0x0125, 1);
        } else {
            MeterDI1Type = 0;
            MeterDI2Type = 0;
        }
        reads << ReadRequest(0x0100, Falko350Blocks::General380Count);
        QueueIdentityReads(reads);
    } else {
        QueueIdentityReads({ReadRequest(Falko350Blocks::Options, 6), ReadRequest(0x0100, Falko350Blocks::General360Count)});
    }
}

void TFormFalko350Form::ReadRefusedAsLacking(uint16_t first, int count)
{
    const int words = ModelIndex == 0 ? 6 : 9;
    // The block's default words, but no divider kind: what is in its unit shows as its word.
    if (first == Falko350Blocks::Options && count >= words && !ReportedWords(Falko350Blocks::Options, words))
        DecodeOptionBlock(*KnownWords(first, count), true);
}

void TFormFalko350Form::DecodeOptionBlock(const QList<uint16_t>& values, bool refused)
{
    AOOutputKind = values[0];
    const bool first = !OptionBlockReported;
    OptionBlockReported = true;
    DividerOutputKind = refused ? DividerOutputLacking : ModelIndex == 0 ? values[5] : values[6];
    DecodeDividerOutputAgain(*this, FalkoGeneralFields(ModelIndex), *DividerOutputKind,
                             [this](uint16_t reg) { return ReportedWord(reg); });
    if (ModelIndex == 0)
        return;
    const bool dataLog = values.size() == 10 && values[9] == 1;
    // The frame gains or loses its data-log nodes; the first block since another meter may answer
    // sets them whatever the frame had of the meter before.
    if (first || dataLog != HasDataLog) {
        HasDataLog = dataLog;
        RebuildUIPending = true;
    }
}

void TFormFalko350Form::DecodeGeneralSettings(const QList<uint16_t>& values)
{
    DecodeSettingsBlock(*this, FalkoGeneralFields(ModelIndex), Falko350Blocks::General, values,
                        DividerOutputKind.value_or(DividerOutputUnknown));
    MeterPassword = Password;
    // Over a network the password stays with the meter; the page offers a change instead.
    if (IsNetworkConnection())
        Password.clear();
}

void TFormFalko350Form::DecodeLogBlock(uint16_t startAddr, const QList<uint16_t>& values)
{
    // Whether the logging queue or the page's own poll asked, a pending sample takes it.
    if (!LogSamplePending)
        return;
    auto pair = [&](int i) { return std::pair<quint16, quint16>(values[i], values[i + 1]); };
    if (startAddr == 0x0200 && DeviceLogItems.RealTime) {
        QList<double>& v = LogValues[lcRealTime];
        v.resize(RealTimeLogValues);
        v[0] = LoggedValue(FormatFloatVoltage(pair(0).first, pair(0).second));
        v[1] = LoggedValue(FormatFloatCurrent(pair(2).first, pair(2).second));
        const int power = ModelIndex == 0 ? 6 : 4;
        v[2] = LoggedValue(FormatFloatActivePower(pair(power).first, pair(power).second));
        LogReceived[lcRealTime] = true;
    } else if ((startAddr == 0x0300 || startAddr == 0x0115) && DeviceLogItems.Energy) {
        QList<double>& v = LogValues[lcEnergy];
        v.resize(EnergyLogValues);
        // The energies the meter does not have (the 360 group's E_exp .. Q_net, the charges
        // below firmware 2.01) are 0 with each energy block, so summaries that add them up stay
        // numbers.
        std::fill(v.begin(), v.end(), 0.0);
        const int energies = startAddr == 0x0115 ? 1 : 4;
        for (int i = 0; i < energies; ++i)
            v[i] = LoggedValue(FormatEnergyKWh(pair(2 * i).first, pair(2 * i).second));
        if (values.size() == 16)
            for (int i = 0; i < 4; ++i)
                v[4 + i] = LoggedValue(FormatChargeAh(pair(8 + 2 * i).first, pair(8 + 2 * i).second));
        LogReceived[lcEnergy] = true;
    }
}

QString TFormFalko350Form::MeterPasswordRead() const
{
    return ReadRequest(Falko350Blocks::General, ModelIndex != 0 ? Falko350Blocks::General380Count : Falko350Blocks::General360Count);
}

// --- settings -----------------------------------------------------------------------------------

bool TFormFalko350Form::QueueWrite(const Falko350Write& write, bool* addressRefused)
{
    if (addressRefused)
        *addressRefused = write.addressRefused;
    if (!QueueSettingsWrite(*this, write))
        return false;
    PendingAddress = static_cast<uint8_t>(write.address);
    return true;
}

bool TFormFalko350Form::SendGeneralSettings360()
{
    // Over the network the meter's own password is written back: until it reported it, it is read
    // and the write waits for it.
    if (IsNetworkConnection() && !MeterPasswordFor(QStringLiteral("General Settings")))
        return false;
    const Falko350Write write =
        BuildGeneralSettings360Write(*this, IsNetworkConnection() ? MeterPassword : Password, MeterPassword);
    // U-max is a number in the unit of the meter's divider output: one typed or imported goes only
    // once the meter reported its divider output kind (or refused the option block as lacking),
    // never under a kind it did not report.
    if (write.ok() && !DividerOutputKind && DividerFieldsChanged(*this, Falko360Fields())) {
        ReportedWordsFor(QStringLiteral("General Settings"), Falko350Blocks::Options, 6,
                         QStringLiteral("divider output kind"));
        return false;
    }
    return QueueWrite(write);
}

bool TFormFalko350Form::SendGeneralSettings380(bool* addressRefused)
{
    if (IsNetworkConnection() && !MeterPasswordFor(QStringLiteral("General Settings")))
        return false;
    return QueueWrite(
        BuildGeneralSettings380Write(*this, IsNetworkConnection() ? MeterPassword : Password, ModelFirmware(),
                                     MeterPassword),
        addressRefused);
}

bool TFormFalko350Form::SendDataLogSettings()
{
    QString error;
    const QString block = BuildDataLogBlockText(*this, &error);
    if (!error.isEmpty())
        return ReportRefusal(*this, error);
    QStringList requests;
    // Compared with what the meter the window talks to holds: any change after the enable flag
    // clears its log, so it is asked; the enable flag alone is written without the question. A
    // block it has not reported is asked and written whole.
    const QString held = ReportedDataLogBlockText();
    if (block.mid(6) != held.mid(6)) {
        const auto answer =
            Prompt().message(QStringLiteral("Confirm"),
                             QStringLiteral("Notice: This operation will clear data log. Are you sure you want to continue?"),
                             UserPrompt::Icon::Warning, UserPrompt::Buttons::YesNoDefaultNo);
        if (answer != UserPrompt::Answer::Yes)
            return false;
    }
    if (block != held)
        requests << QStringLiteral("01,10,05,00,00,25,4A") + block;
    requests << kDataLogSettingsRead;
    QueueWrites(*this, requests);
    return true;
}

QString TFormFalko350Form::ReportedDataLogBlockText() const
{
    const std::optional<QList<uint16_t>> words = ReportedWords(Falko350Blocks::DataLog, Falko350Blocks::DataLogCount);
    if (!words)
        return QString();
    QList<WireWord> held;
    for (const uint16_t word : *words)
        held << WireWord::Bits(word);
    return WordsToQueryBytes(held);
}

QList<TFormDeviceLogic::SettingsGroupOffer> TFormFalko350Form::SettingsGroups() const
{
    return {{QStringLiteral("General"), true},
            {QStringLiteral("Data Log"), ModelIndex != 0 && FirmwareFrom("2.01") && HasDataLog}};
}

void TFormFalko350Form::SendAllSettings()
{
    std::optional<WritingCommand> command;
    // An address outside 1-247 is said and queues nothing of the general group; the data log still goes.
    bool addressRefused = false;
    const bool general = SendGroup(command, QStringLiteral("General"), [&] {
        if (ModelIndex == 0)
            return SendGeneralSettings360();
        addressRefused = false;
        return SendGeneralSettings380(&addressRefused);
    });
    if (ModelIndex != 0 && (general || addressRefused)) {
        const QString dataLog = QStringLiteral("Data Log");
        if (FirmwareFrom("2.01") && !OptionBlockReported) {
            // Whether this meter has the data-log option is its own to say: read first and said,
            // the data log is neither left out silently nor written unasked.
            ReportedWordsFor(dataLog, Falko350Blocks::Options, 10, QStringLiteral("data-log option"));
        } else if (HasSettingsGroup(dataLog)) {
            // A meter without the data-log option has no such page: its block is never read or set.
            SendGroup(command, dataLog, [this] { return SendDataLogSettings(); });
        }
    }
    TFormDeviceLogic::SendAllSettings();
}

bool TFormFalko350Form::ImportSettings(const QString& fileName)
{
    // A file without the group's section is refused and leaves the model as it is.
    const int model = ModelIndex;
    QStringList unreadable;
    if (!ImportDeviceSettingsFile(
            fileName, FalkoSettingsSection(model),
            [&](const IniFile& file) { unreadable = ReadFalkoSection(file, model, *this); }, nullptr,
            QStringLiteral("Baudrate")))
        return false;
    ReportUnreadableSettings(fileName, unreadable);
    return TFormDeviceLogic::ImportSettings(fileName);
}

QStringList TFormFalko350Form::SettingsFieldsNotReported() const
{
    return FalkoFieldsNotReported(*this, ModelIndex, *this);
}

void TFormFalko350Form::ExportSettings(const QString& fileName, bool takeVisiblePage)
{
    TFormDeviceLogic::ExportSettings(fileName, takeVisiblePage);
    const int model = ModelIndex;
    // The other sections of an existing file stay as they were. A failure shows in the file
    // not being written, which the caller reports.
    ExportDeviceSettingsFile(
        fileName,
        [this, model, &fileName](IniFile& file) {
            file.load(fileName);
            WriteFalkoSection(file, model, *this, SettingsFieldsNotReported());
        },
        FalkoSecretKeys());
}

// --- logging ------------------------------------------------------------------------------------

bool TFormFalko350Form::StartLogSample()
{
    if (Unsupported)
        return false;
    return StartLogSampleWith(*this, LogRequests());
}

QStringList TFormFalko350Form::LogRequests()
{
    QStringList requests;
    if (DeviceLogItems.RealTime)
        requests << ReadRequest(0x0200, ModelIndex == 0 ? 8 : 10);
    if (DeviceLogItems.Energy) {
        if (ModelIndex == 0)
            requests << ReadRequest(0x0115, 2);
        else
            requests << ReadRequest(0x0300, FirmwareFrom("2.01") ? 16 : 8);
    }
    return requests;
}

// --- registration -------------------------------------------------------------------------------

DeviceSeries Falko350DeviceSeries()
{
    DeviceSeries series = FormDeviceSeries<TFormFalko350Form, TFormFalko350>();
    static constexpr bool TLogItems::*kMonItems[] = {&TLogItems::RealTime, &TLogItems::Energy};
    SetMonItemsOrder<TFormFalko350Form>(series, kMonItems);
    series.SetSettingsAddress =
        OnSeriesForm<TFormFalko350Form>([](TFormFalko350Form& form, const QString& address) { form.Address = address; });
    return series;
}
