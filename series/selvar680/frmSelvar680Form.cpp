#include "series/selvar680/frmSelvar680Form.h"

#include "foundation/DeviceTypes.h"
#include "foundation/glbMain.h"
#include "device/SeriesRegistration.h"
#include "device/SeriesRequests.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"
#include "series/selvar680/Selvar680DecodeSettings.h"
#include "series/selvar680/frmSelvar680.h"

namespace {

using F = TFormSelvar680Form;

// A condition on the form's firmware and connection; nullptr always holds.
using Gate = bool (*)(const F&);

// One read queued when a page is shown.
using PageRead = GatedRead<F>;

QString R(uint16_t start, uint16_t count) { return F::ReadRequest(start, count); }

bool From210(const F& f) { return f.FirmwareFrom("2.10"); }
bool From220(const F& f) { return f.FirmwareFrom("2.20"); }
bool Below220(const F& f) { return f.FirmwareBelow("2.20"); }
bool From260(const F& f) { return f.FirmwareFrom("2.60"); }
bool Network(const F& f) { return f.IsNetworkConnection(); }

const QList<PageRead>& OneShotReads()
{
    static const QList<PageRead> reads = [] {
        const QString users = R(0x083F, 74);
        const QString display = R(0x0831, 6);
        const QString diSettings = R(0x080F, 28);
        QList<PageRead> t = {
            {F::PageRealTime, nullptr, users},
            {F::PageRealTime, nullptr, display},
            {F::PageDIRO, nullptr, diSettings},
            {F::PageEnergy, nullptr, users},
            {F::PageDemand, nullptr, users},
            {F::PageDemand, nullptr, display},
            {F::PageHarmonics, nullptr, users},
            {F::PageDataLog, nullptr, display},
            {F::PageDataLog, nullptr, diSettings},
        };
        for (uint16_t header : {0x1300, 0x13C0, 0x1480})
            t += {{F::PageDataLog, nullptr, R(header, 2)}, {F::PageDataLog, nullptr, R(header + 2, 117)}};
        t += {
            {F::PageDeviceInfo, nullptr, R(0xF000, 27)},
            {F::PageDeviceInfo, nullptr, R(0xF040, 16)},
            {F::PageGeneralSettings, nullptr, R(0x0800, 15)},
            {F::PageGeneralSettings, nullptr, display},
            {F::PageGeneralSettings, nullptr, R(0x0887, 1)},
            {F::PageGeneralSettings, From210, R(0x08AF, 1)},
            {F::PageGeneralSettings, From260, R(0x083A, 1)},
            {F::PageUserAndCTSettings, nullptr, users},
            {F::PageUserAndCTSettings, nullptr, R(0x0889, 18)},
            {F::PageDIROEventSettings, nullptr, diSettings},
            {F::PageDIROEventSettings, nullptr, R(0x082D, 4)},
            {F::PageAlarmSettings, nullptr, R(0x082B, 2)},
            {F::PageAlarmSettings, nullptr, R(0x105B, 50)},
            {F::PageNetModule, nullptr, R(0x0102, 13)},
            // The network module answers as unit 254, which the address fill-in leaves alone.
            {F::PageNetModule, Network, QStringLiteral("fe,03,f0,60,00,03")},
            {F::PageNetModule, From260, R(0x02B0, 2)},
            {F::PageNetModule2, nullptr, R(0x0200, 15)},
            {F::PageNetModule2, nullptr, R(0x020F, 7)},
            {F::PageNetModule2, nullptr, R(0x0216, 75)},
            {F::PageNetModule2, Below220, R(0x0261, 63)},
            {F::PageNetModule2, From220, R(0x0261, 73)},
            // The earlier logs' headers come first: the sector ends add up and the list reply
            // goes to the log whose header was decoded last.
            {F::PageDataLog1Settings, nullptr, R(0x3C00, 12)},
            {F::PageDataLog1Settings, nullptr, R(0x1300, 2)},
            {F::PageDataLog1Settings, nullptr, R(0x1302, 117)},
            {F::PageDataLog1Settings, nullptr, R(0x13B2, 8)},
            {F::PageDataLog2Settings, nullptr, R(0x3D00, 12)},
            {F::PageDataLog2Settings, nullptr, R(0x1300, 2)},
            {F::PageDataLog2Settings, nullptr, R(0x13C0, 2)},
            {F::PageDataLog2Settings, nullptr, R(0x13C2, 117)},
            {F::PageDataLog2Settings, nullptr, R(0x1472, 8)},
            {F::PageDataLog3Settings, nullptr, R(0x3E00, 12)},
            {F::PageDataLog3Settings, nullptr, R(0x1300, 2)},
            {F::PageDataLog3Settings, nullptr, R(0x13C0, 2)},
            {F::PageDataLog3Settings, nullptr, R(0x1480, 2)},
            {F::PageDataLog3Settings, nullptr, R(0x1482, 117)},
            {F::PageDataLog3Settings, nullptr, R(0x1532, 8)},
            {F::PageTOUSettings, nullptr, R(0x1090, 15)},
            {F::PageTOUSettings, nullptr, R(0x10B0, 84)},
            {F::PageTOUSettings, nullptr, R(0x1104, 85)},
            {F::PageTOUSettings, nullptr, R(0x1158, 84)},
            {F::PageTOUSettings, nullptr, R(0x11AC, 85)},
            {F::PageTOUSettings, nullptr, R(0x1200, 42)},
            {F::PageTOUSettings, nullptr, R(0x122A, 90)},
            {F::PageTOUSettings, nullptr, R(0x4000, 24)},
            {F::PageTenYearHoliday, nullptr, R(0x4100, 3)},
        };
        // Ten holiday tables of alternately 93 and 92 registers.
        for (int k = 0; k < 10; ++k)
            t += {F::PageTenYearHoliday, nullptr, R(uint16_t(0x4103 + k * 0x5C), k % 2 ? 92 : 93)};
        t += {
            {F::PageTenYearHoliday, nullptr, R(0xFB00, 100)},
            {F::PageTenYearHoliday, nullptr, R(0xFB64, 50)},
            {F::PagePulseInput, nullptr, diSettings},
        };
        return t;
    }();
    return reads;
}

// The cyclic reads of a page: entry 0 is the read of step 0 and of every step not listed; the
// rotation starts again after the last entry.
struct Rotation {
    int page;
    QList<QString> steps;
};

const QList<Rotation>& Rotations()
{
    static const QList<Rotation> rotations = [] {
        QList<Rotation> t;
        t += {F::PageRealTime, {R(0x2000, 66), R(0x2100, 72), R(0x2148, 74), R(0x2190, 72), R(0x21D8, 60)}};
        t += {F::PageDIRO,
              {QStringLiteral("01,01,00,00,00,04"), QStringLiteral("01,02,00,00,00,08"), R(0x3A00, 32)}};
        QList<QString> energy = {R(0x2500, 56)};
        for (uint16_t base : {0x2600, 0x2900})
            energy += {R(base, 40), R(base + 0x28, 62), R(base + 0x64, 60), R(base + 0xA0, 62), R(base + 0xDC, 60)};
        energy += {R(0x2B38, 56), R(0x2B00, 58)};
        t += {F::PageEnergy, energy};
        QList<QString> demand = {R(0x2D00, 63), R(0x2D3F, 72)};
        // Nine blocks of two channel records each (74 or 72 registers), then the group totals.
        for (int k = 0; k < 9; ++k)
            demand += R(uint16_t(0x2D87 + k * 72), k % 2 ? 72 : 74);
        demand += {R(0x300F, 54), R(0x3045, 56), R(0x307B, 54)};
        t += {F::PageDemand, demand};
        t += {F::PageHarmonics,
              {R(0x3200, 108), R(0x32A0, 54), R(0x3300, 93), R(0x335D, 94), R(0x33BA, 93), R(0x3417, 94),
               R(0x3474, 93), R(0x34D1, 99)}};
        t += {F::PageSystemEventLog, {R(0x3807, 1)}};
        t += {F::PageDataLog, {R(0x3B00, 4), R(0x3C00, 12), R(0x3D00, 12), R(0x3E00, 12)}};
        return t;
    }();
    return rotations;
}

const Rotation* RotationOf(int page)
{
    for (const Rotation& rotation : Rotations())
        if (rotation.page == page)
            return &rotation;
    return nullptr;
}

// The SOE and alarm-log pages read their entries 1..20 over and over: an index write, a read.
QStringList LogEntries(uint16_t indexRegister, uint16_t entry, uint16_t entryCount)
{
    QStringList requests;
    for (int i = 1; i <= 20; ++i)
        requests << QStringLiteral("01,10") + WordToQueryBytes(ProgramWord(indexRegister)) + QStringLiteral(",00,01,02")
                        + WordToQueryBytes(ProgramWord(i))
                 << R(entry, entryCount);
    return requests;
}

// The logging value arrays of a sample, by category.
constexpr int kLogLengths[] = {F::RealTimeSlots, F::DemandSlots, F::EnergySlots, F::TouEnergySlots,
                               F::DigitalInputCount, F::DigitalInputCount};

} // namespace

const QString TFormSelvar680Form::IdentityProbe = QStringLiteral("99,03,F0,00,00,1B");
const QString TFormSelvar680Form::SOELogReading = QStringLiteral("SOE Log");
const QString TFormSelvar680Form::AlarmLogReading = QStringLiteral("Alarm Log");
const QString TFormSelvar680Form::DataLogRetrieval = QStringLiteral("Data Log");

TFormSelvar680Form::TFormSelvar680Form(QWidget* parent, int modelIndex, UIFrameFactory uiFrameClass)
    : TFormDeviceLogic(parent, modelIndex, std::move(uiFrameClass))
{
    DescribeSeries(QStringLiteral("(Selvar 680 Series)"), IdentityProbe, false);
    // The general settings carry the device address; the holiday enable leads the ten-year
    // holiday writes.
    AddressWriteBlocks = {0x0800};
    PausingWriteBlocks = {0x08AE};
    // The DI and RO settings: an input's type makes it a state or a counter.
    FormatChangingBlocks = {0x080F};
    Meter.DataLogs.DeclareReadBy(*this);
}

void TFormSelvar680Form::ForgetSeriesReports()
{
    Meter = {};
    // The pulse inputs and the logged counters follow the DI kinds, which go with the meter.
    UpdateSelvar680PulseInputNames(*this);
}

void TFormSelvar680Form::UpdateLogLayout()
{
    // The pulse inputs' header names the inputs that count, as reported or as the settings hold.
    UpdateSelvar680PulseInputNames(*this);
}

void TFormSelvar680Form::FormCreate()
{
    TFormDeviceLogic::FormCreate();
    SelectedUser = -1;
    SelectedUserWiring = 1;
    SelectedUserNumber = 1;
    LogTemplateBase = QStringLiteral("Mon_Selvar680");
    for (int c = 0; c < int(std::size(kLogLengths)); ++c)
        LogValues[c] = QList<double>(kLogLengths[c], LogNoValue);
    LogCounterIsCounter = QList<bool>(DigitalInputCount, true);
    LogCounterState = QList<bool>(DigitalInputCount, false);
    PulseInputColumns = QList<TInputColumn>(DigitalInputCount, TInputColumn{{}, {}, QStringLiteral("1"), {}, {}});
    PulseInputRatios = QList<double>(DigitalInputCount, 1.0);
    UserChannelList.clear();
    UserChannelCodes.clear();
    for (QStringList& list : DataLogRegisterLists)
        list.clear();
}

// --- polling --------------------------------------------------------------------------------------

QStringList TFormSelvar680Form::PageReads(int page) const { return GatedReadsOf(OneShotReads(), page, *this); }

QString TFormSelvar680Form::ClockWriteRequest(const QDateTime& now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    QList<WireWord> words = ShortYearDateWords(d, QStringLiteral("the device clock"));
    for (int word : {t.hour(), t.minute(), t.second(), d.dayOfWeek() % 7})
        words << ProgramWord(word);
    return QStringLiteral("01,10,10,54,00,07,0E") + WordsToQueryBytes(words);
}

void TFormSelvar680Form::BuildPollRequest(QString& request)
{
    if (PollHeldOrClockWrite(request, ClockWriteRequest))
        return;
    const int page = CurrentPageIndex();
    switch (page) {
    // Queued as the page's own reading: an entry selection the meter refuses is not sent again.
    case PageSOELog:
        QueueReading(SOELogReading, LogEntries(0x390A, 0x3900, 11));
        ++PollStep;
        return;
    case PageAlarmLog:
        QueueReading(AlarmLogReading, LogEntries(0x370B, 0x3700, 12));
        ++PollStep;
        return;
    case PageDeviceInfo:
        // The seal block joins the clock reads from firmware 2.10; before, step 2 reads the clock
        // once more without restarting the rotation.
        if (PollStep == 1)
            request = R(0x1050, 4);
        else if (PollStep == 2)
            request = FirmwareFrom("2.10") ? R(0x08B0, 1) : R(0x1054, 7);
        else {
            request = R(0x1054, 7);
            PollStep = 0;
        }
        ++PollStep;
        return;
    default:
        break;
    }
    const Rotation* rotation = RotationOf(page);
    if (!rotation)
        return;
    int step = PollStep > 0 && PollStep < rotation->steps.size() ? PollStep : 0;
    // Model 0 has no kvarh and kVAh blocks on the energy page: after 0x29DC back to 0x2500.
    if (page == PageEnergy && step == 10 && ModelIndex == 0) {
        request = rotation->steps[step];
        PollStep = 13;
        return;
    }
    if (page == PageSystemEventLog)
        step = 0;
    request = rotation->steps[step];
    PollStep = step + 1;
}

void TFormSelvar680Form::PollingStopped()
{
    for (TDataLogReader& reader : DataLogReaders)
        reader.Stopped = true;
    TFormDeviceLogic::PollingStopped();
}

void TFormSelvar680Form::SelectUser(int itemIndex, int channelCode)
{
    SelectedUser = itemIndex;
    SelectedUserWiring = 1;
    SelectedUserNumber = 1;
    if (itemIndex < 0 || channelCode < 100)
        return;
    SelectedUserWiring = channelCode / 100;
    SelectedUserNumber = channelCode % 100;
}

// --- blocks ---------------------------------------------------------------------------------------

const QList<Selvar680Block>& Selvar680Blocks()
{
    static const QList<Selvar680Block> blocks = Selvar680ReadingBlocks() + Selvar680DataLogBlocks()
                                                + Selvar680SettingsBlocks() + Selvar680TOUBlocks()
                                                + Selvar680HolidayBlocks();
    return blocks;
}

// --- registration -------------------------------------------------------------------------------

DeviceSeries Selvar680DeviceSeries()
{
    DeviceSeries series = FormDeviceSeries<TFormSelvar680Form, TFormSelvar680>();
    // The order of the settings file's MonItems list for this series; the per-user items follow
    // the device's own.
    static constexpr bool TLogItems::*kMonItems[] = {
        &TLogItems::RealTime, &TLogItems::Demand,     &TLogItems::THD,     &TLogItems::Harmonics,
        &TLogItems::Energy,   &TLogItems::PulseInput, &TLogItems::Counter, &TLogItems::EnergyTOU,
    };
    static constexpr bool TLogItems::*kUserItems[] = {
        &TLogItems::RealTime, &TLogItems::Demand, &TLogItems::THD,
        &TLogItems::Harmonics, &TLogItems::Energy, &TLogItems::EnergyTOU,
    };
    SetMonItemsOrder<TFormSelvar680Form>(series, kMonItems, [](TFormSelvar680Form& form) {
        for (bool TLogItems::*item : kUserItems)
            form.UserLogItems.*item = form.DeviceLogItems.*item;
    });
    series.SetSettingsAddress = OnSeriesForm<TFormSelvar680Form>(
        [](TFormSelvar680Form& form, const QString& address) { form.Settings.DeviceAddressText = address; });
    // A variant-1 meter reporting as model 1 has no harmonics: it keeps the model 0 name.
    series.AdoptedDescription = [](const TFormDeviceLogic* device) {
        auto* form = qobject_cast<const TFormSelvar680Form*>(device);
        return form && form->NoHarmonics ? DeviceTypeOf(TFormSelvar680Form::SeriesBase)->Text : QString();
    };
    return series;
}
