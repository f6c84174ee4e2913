#include "series/dornix_vi/frmDornixVIForm.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/ChannelAddresses.h"
#include "device/EntryCheck.h"
#include "device/SeriesRequests.h"
#include "device/SettingsControlTable.h"
#include "device/SettingsWrite.h"
#include "device/frmDeviceUI.h"

#include <QList>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

using F = TFormDornixVIForm;

QString Read(uint16_t start, uint16_t count) { return F::ReadRequest(start, count); }

// The error of a text that held no number, shown as the application's error report does, the
// field named as the page shown calls it.
bool ReportConversionError(const TFormDeviceLogic& form, const ConversionError& error)
{
    return ReportRefusal(form, error.message());
}

}  // namespace

QString TFormDornixVIForm::WriteRequest(uint16_t start, const QList<WireWord>& words)
{
    return WordsWriteRequestText(start, words);
}

bool TFormDornixVIForm::QueueGroupRequests(const std::function<QStringList()>& build)
{
    // Built in full first, so that a text without a number leaves the queue as it was.
    try {
        QueueWrites(*this, build());
    } catch (const ConversionError& error) {
        return ReportConversionError(*this, error);
    }
    return true;
}

DornixVIParse TFormDornixVIForm::Parser() const
{
    DornixVIParse parse;
    return WithDeviceContext(parse);
}

// --- general -------------------------------------------------------------------------------

namespace {

// The general group's settings as register words, converted before anything is asked or queued.
struct GeneralWords {
    WireWord password;
    WireWord address;
    WireWord baudrate;
    WirePair pt1;  // volts x 10
    WireWord pt2;
    WireWord ct1;
    WireWord ct2;
    WireWord pulseP;
    WireWord pulseQ;
    WireWord backlight;
    WireWord demandPeriod;
    WireWord baudrate2;
    WireWord address2;
    WireWord demandSubCycle;
    WireWord ratedLoad;
};

// The 29 words of the block at 0x1000 below firmware "3.01".
QList<WireWord> MainBlock(const DornixVISettings& s, const GeneralWords& w, WireWord energyMode, WireWord energyType)
{
    auto c = [&s](const char* key) { return s.ChoiceWord(QLatin1String(key)); };
    const WireWord zero = ProgramWord(0);
    return {w.password,       w.address,        w.baudrate,       c("VoltageWiring"),  c("CurrentWiring"),
            w.pt1.high,       w.pt1.low,        w.pt2,            w.ct1,               w.ct2,
            w.pulseP,         w.pulseQ,         w.backlight,      w.demandPeriod,
            s.ChoiceWord(QStringLiteral("DemandCalculationMethod"), 1),
            zero,             zero,             zero,             c("IaDirection"),    c("IbDirection"),
            c("IcDirection"), c("VARPFConvention"), zero,         energyMode,          c("PowerQCalculationMethod"),
            energyType,       zero,             c("ModuleSOEEnabled"), zero};
}

}  // namespace

bool TFormDornixVIForm::SendGeneralSettings()
{
    const DornixVISettings& s = Settings;
    const bool from301 = FirmwareFrom("3.01");
    // Over the network the meter's own password is written back: until it reported it, it is
    // read and the write waits for it.
    if (IsNetworkConnection() && !MeterPasswordFor(tr("General Settings")))
        return false;
    // Whether the energies are reset is decided by the type the meter it talks to holds.
    const std::optional<int> meterEnergyType = ReportedEnergyReadingTypeFor(tr("General Settings"));
    if (!meterEnergyType)
        return false;
    GeneralWords w;
    qint64 address = 0;
    qint64 address2 = 0;
    const auto channelWarning = [](int channel) {
        return Prompt().confirm(QStringLiteral("Warning: If you are using the communication channel %1, it will lose "
                                               "the communication connection. Are you sure you want to continue?")
                                    .arg(channel));
    };
    const auto channelOneWarning = [&channelWarning] { return channelWarning(1); };
    bool followAddress = !from301;
    bool followChannel2 = false;
    try {
        address = s.Integer(QStringLiteral("Address"));
        if (from301 && s.Choice(QStringLiteral("Protocol")) == 1) {
            // A DNP 3 address is 16 bits wide.
            if (address < 0 || address > 65534) {
                ReportInvalidAddress(*this, QStringLiteral("Communication Channel 1, Address"));
                return true;
            }
            if (!channelOneWarning())
                return true;
        } else if (address < 1 || address > 247) {
            ReportInvalidAddress(*this, from301 ? QStringLiteral("Communication Channel 1, Address")
                                                : QStringLiteral("Communication, Address"));
            return true;
        }
        w.address = s.Unsigned16(QStringLiteral("Address"));
        if (from301) {
            address2 = s.Integer(QStringLiteral("Address2"));
            if (address2 < 1 || address2 > 247) {
                ReportInvalidAddress(*this, QStringLiteral("Communication Channel 2, Address"));
                return true;
            }
            w.address2 = s.Unsigned16(QStringLiteral("Address2"));
            // A new Modbus address of channel 1 is followed when this program talks through that
            // channel (the meter reported the present address there, or has not been read yet).
            const ChannelAddressChange change =
                ChannelAddressChangeOf(DeviceAddress, Meter.MeterAddress, Meter.MeterAddress2, int(address), int(address2),
                                       s.Choice(QStringLiteral("Protocol")) != 1);
            followAddress = change.followChannel1;
            followChannel2 = change.followChannel2;
            if (followAddress && !channelOneWarning())
                return true;
            if ((followChannel2 || change.channel2Unclear) && !channelWarning(2))
                return true;
        }
        // Over the network the general write never changes the password: it writes the meter's
        // own. A new one must be one the network entry can type; the meter's own goes back as it is.
        const QString password = QStringLiteral("Password");
        w.password = IsNetworkConnection()
            ? EntryCheck::PasswordWord(MeterPassword, MeterPassword, password)
            : s.HeldWord(password, [&] { return EntryCheck::PasswordWord(s.Text(password), MeterPassword, password); });
        w.baudrate = s.Unsigned16(QStringLiteral("Baudrate"));
        w.pt1 = s.ScaledUnsigned32(QStringLiteral("PT1"), 10);
        w.pt2 = s.ScaledUnsigned16(QStringLiteral("PT2"), 10);
        w.ct1 = s.Unsigned16(QStringLiteral("CT1"));
        w.ct2 = s.Unsigned16(QStringLiteral("CT2"));
        w.pulseP = s.Unsigned16(QStringLiteral("DOPulseConstP"));
        w.pulseQ = s.Unsigned16(QStringLiteral("DOPulseConstQ"));
        w.backlight = s.Unsigned16(QStringLiteral("BacklightTime"));
        w.demandPeriod = s.Unsigned16(QStringLiteral("DemandPeriod"));
        if (FirmwareFrom("2.01"))
            w.baudrate2 = s.Unsigned16(QStringLiteral("Baudrate2"));
        if (FirmwareFrom("3.60"))
            w.demandSubCycle = s.Unsigned16(QStringLiteral("DemandSubCycle"));
        if (FirmwareFrom("3.67"))
            w.ratedLoad = s.Unsigned16(QStringLiteral("RatedLoadWatt"));
    } catch (const ConversionError& error) {
        return ReportConversionError(*this, error);
    }

    auto c = [&s](const char* key) { return s.ChoiceWord(QLatin1String(key)); };
    const WireWord zero = ProgramWord(0);
    // The requests with the energy type given; every choice is checked as they are built.
    auto build = [&](int readingType) {
        // The type the meter reported goes back as it is; a new one is the list's choice.
        const WireWord type = EntryCheck::Unsigned16(readingType, QStringLiteral("EnergyReadingType"));
        QStringList requests;
        if (!from301) {
            if (FirmwareBelow("2.21")) {
                requests << WriteRequest(0x1000, MainBlock(s, w, c("EnergyMode"), type))
                         << Read(0x1000, 29);
                requests << WriteRequest(0x101D, {c("RTReadingFlag")}) << Read(0x101D, 1);
                if (FirmwareFrom("2.01"))
                    requests << WriteRequest(0x102F, {w.baudrate2}) << Read(0x102F, 1);
                if (!OldFirmwareLayout && ModelIndex != 0)
                    requests << WriteRequest(0x0FFF, {c("Parity1")}) << Read(0x0FFF, 1)
                             << WriteRequest(0x1030, {c("Parity2")}) << Read(0x1030, 1);
            } else {
                // 0x1017 is the energy reset command here, so the block writes 0 there.
                requests << WriteRequest(0x0FFF, QList<WireWord>{c("Parity1")} + MainBlock(s, w, zero, type))
                         << Read(0x0FFF, 1) << Read(0x1000, 29);
                requests << WriteRequest(0x101D, {c("RTReadingFlag")}) << Read(0x101D, 1);
                requests << WriteRequest(0x102F, {w.baudrate2, c("Parity2")}) << Read(0x102F, 1) << Read(0x1030, 1);
            }
        } else {
            const WireWord seals = ProgramWord((s.Flag(QStringLiteral("SealsCommCh1")) ? 1 : 0)
                | (s.Flag(QStringLiteral("SealsCommCh2")) ? 2 : 0) | (s.Flag(QStringLiteral("SealsDeviceRunTime")) ? 4 : 0)
                | (s.Flag(QStringLiteral("SealsDICounters")) ? 8 : 0) | (s.Flag(QStringLiteral("SealsClockandTOU")) ? 16 : 0));
            requests << WriteRequest(0x0FFE, {c("Protocol"), c("Parity1"), w.password, w.address, w.baudrate});
            requests << WriteRequest(0x1003, {c("VoltageWiring"),
                                              c("CurrentWiring"), w.pt1.high, w.pt1.low, w.pt2, w.ct1, w.ct2,
                                              w.pulseP, w.pulseQ});
            requests << WriteRequest(0x100C, {w.backlight});
            if (FirmwareBelow("3.60")) {
                requests << WriteRequest(0x100D, {w.demandPeriod, s.ChoiceWord(QStringLiteral("DemandCalculationMethod"), 1)});
            } else {
                requests << WriteRequest(0x100D, {w.demandPeriod, c("DemandAlgorithmic")});
                requests << WriteRequest(0x1020, {w.demandSubCycle}) << Read(0x1020, 1);
            }
            requests << WriteRequest(0x1012, {c("IaDirection"), c("IbDirection"), c("IcDirection"), c("VARPFConvention"),
                                              zero, c("EnergyMode"), c("PowerQCalculationMethod"), type});
            requests << WriteRequest(0x101B, {c("ModuleSOEEnabled")});
            requests << WriteRequest(0x101D, {c("RTReadingFlag"), seals});
            requests << WriteRequest(0x102F, {w.baudrate2, c("Parity2"), w.address2});
            requests << WriteRequest(0x1038, {c("Protocol2")});
            requests << Read(0x0FFD, 3) << Read(0x1000, 29) << Read(0x101D, 3) << Read(0x102F, 4) << Read(0x1038, 1);
            if (FirmwareFrom("3.67"))
                requests << WriteRequest(0x102C, {w.ratedLoad, c("LoadPercentage")}) << Read(0x102C, 2);
        }
        return requests;
    };

    int energyType = 0;
    try {
        // Built once before the question, so that an empty choice is refused before anything is asked.
        build(*meterEnergyType);
        energyType = int(s.CheckedChoice(QStringLiteral("EnergyReadingType")));
        EntryCheck::Unsigned16(energyType, QStringLiteral("EnergyReadingType"));
    } catch (const ConversionError& error) {
        return ReportConversionError(*this, error);
    }
    // Another energy type resets the meter's energies; No writes the present type back.
    const bool resetEnergy =
        *meterEnergyType != energyType && Prompt().confirm(QStringLiteral("Are you sure you want to reset energy?"));
    // During an address-change pause the writes join the held requests, behind them; the
    // read-back of the general block brings the type the meter then holds.
    QueueWrites(*this, build(resetEnergy ? energyType : *meterEnergyType));
    // The groups queued after this one scale their setpoints by the ratios it writes.
    TakeRatios(w.pt1.high.bits(), w.pt1.low.bits(), w.pt2.bits(), w.ct1.bits(), w.ct2.bits(), true);
    // A channel this program does not talk through keeps the present address.
    PendingAddress = followAddress    ? static_cast<uint8_t>(address)
                     : followChannel2 ? static_cast<uint8_t>(address2)
                                      : DeviceAddress;
    FollowsChannel2 = followChannel2;
    return true;
}

// --- I/O modules -------------------------------------------------------------------------------

QStringList TFormDornixVIForm::IOModuleRequests(int group) const
{
    const DornixVISettings& s = Settings;
    const int position = group + 1;
    const QString m1 = QStringLiteral("M1%1_").arg(position);
    const QString m2 = QStringLiteral("M2%1_").arg(position);
    const QString m3 = QStringLiteral("M3%1_").arg(position);
    auto choice = [&s](const QString& key) { return s.ChoiceWord(key); };
    auto integer = [&s](const QString& key) { return s.Unsigned16(key); };
    // Bit n - 1 for a counter input; an input without a type is refused, not sent as a state input.
    // The bits no input stands for go back as the meter held them.
    auto typeMask = [&s](const QString& module, int inputs) {
        qint64 mask = 0;
        QStringList keys;
        for (int n = 1; n <= inputs; ++n) {
            keys << module + QStringLiteral("DI%1Type").arg(n);
            if (s.CheckedChoice(keys.last()) == 1)
                mask |= qint64(1) << (n - 1);
        }
        return s.BitsWord(keys, ProgramWord(mask));
    };

    // The eighteen registers of the group, in register order (0x109E or 0x10B0 on).
    const QList<WireWord> words = {
        typeMask(m1, 6),          integer(m1 + QLatin1String("DIPulseConst")), choice(m1 + QLatin1String("ROType")),
        choice(m1 + QLatin1String("ROOutput")), integer(m1 + QLatin1String("ROMomentaryOnTime")),
        typeMask(m2, 4),          integer(m2 + QLatin1String("DIPulseConst")), choice(m2 + QLatin1String("DOType")),
        integer(m2 + QLatin1String("DOPulseWidth")), choice(m2 + QLatin1String("DO1Output")), choice(m2 + QLatin1String("DO2Output")),
        choice(m2 + QLatin1String("AOType")),
        typeMask(m3, 4),          integer(m3 + QLatin1String("DIPulseConst")), choice(m3 + QLatin1String("ROType")),
        choice(m3 + QLatin1String("ROOutput")), integer(m3 + QLatin1String("ROMomentaryOnTime")), choice(m3 + QLatin1String("AIType")),
    };
    const QList<WireWord> objects = {choice(m2 + QLatin1String("AO1Object")), choice(m2 + QLatin1String("AO2Object"))};
    const uint16_t base = 0x109E + 0x12 * group;
    const uint16_t objectsAt = 0x10C2 + 2 * group;
    const QString readBack = Read(0x109E, 40);

    QStringList requests;
    if (FirmwareBelow("1.40")) {
        // The first firmware has no AO and AI types and no curves.
        requests << WriteRequest(base, words.mid(0, 11)) << WriteRequest(base + 12, words.mid(12, 5))
                 << WriteRequest(objectsAt, objects) << readBack;
        return requests;
    }
    if (FirmwareBelow("3.01")) {
        requests << WriteRequest(base, words) << WriteRequest(objectsAt, objects) << readBack;
        return requests;
    }

    // Curves never read would go out as whatever the model holds: refused until they are known.
    if (!AnalogOutputCurvesKnown)
        throw ConversionError(tr("The analog output curves have not been read yet."));
    // Each output's curve: slope, input points in its parameter's units, output points by the AO type.
    const DornixVIParse parse = Parser();
    const int aoType = int(s.CheckedChoice(m2 + QLatin1String("AOType")));
    QList<WireWord> curves;
    for (int output = 1; output <= 2; ++output) {
        const QString ao = m2 + QStringLiteral("AO%1").arg(output);
        const int object = int(s.CheckedChoice(ao + QLatin1String("Object")));
        curves << s.ChoiceWord(ao + QLatin1String("Slope"), 1);
        for (int point = 1; point <= 4; ++point) {
            const QString key = ao + QStringLiteral("InputPoint%1").arg(point);
            curves << s.HeldWord(key, [&] { return parse.ParameterWord(object, s.Text(key), key); },
                                 SetpointContext(object));
        }
        for (int point = 1; point <= 4; ++point) {
            const QString key = ao + QStringLiteral("OutputPoint%1").arg(point);
            curves << s.HeldWord(key, [&] { return DornixVIParse::AnalogOutputWord(aoType, s.Text(key), key); },
                                 {aoType});
        }
    }
    requests << WriteRequest(base, words.mid(0, 2)) << WriteRequest(base + 2, words.mid(2, 3))
             << WriteRequest(base + 5, words.mid(5, 2)) << WriteRequest(base + 7, words.mid(7, 4))
             << WriteRequest(base + 11, words.mid(11, 1)) << WriteRequest(base + 12, words.mid(12, 2))
             << WriteRequest(base + 14, words.mid(14, 4)) << WriteRequest(objectsAt, objects)
             << WriteRequest(0x10D0 + 0x12 * group, curves) << readBack << Read(0x10D0, 36);
    return requests;
}

bool TFormDornixVIForm::SendIOModule1Settings()
{
    // The analog outputs' input points (from "3.01") are converted by the meter's ratios.
    if (FirmwareFrom("3.01") && !SetpointsReadyFor(tr("I/O Module Settings"), IOModuleSetpoints(0)))
        return false;
    return QueueGroupRequests([this] { return IOModuleRequests(0); });
}

bool TFormDornixVIForm::SendIOModule2Settings()
{
    if (FirmwareFrom("3.01") && !SetpointsReadyFor(tr("I/O Module Settings"), IOModuleSetpoints(1)))
        return false;
    return QueueGroupRequests([this] { return IOModuleRequests(1); });
}

QList<std::pair<QString, int>> TFormDornixVIForm::IOModuleSetpoints(int group) const
{
    const QString m2 = QStringLiteral("M2%1_").arg(group + 1);
    QList<std::pair<QString, int>> points;
    for (int output = 1; output <= 2; ++output) {
        const QString ao = m2 + QStringLiteral("AO%1").arg(output);
        const int object = Settings.Value(ao + QLatin1String("Object")).toInt();
        for (int point = 1; point <= 4; ++point)
            points.append({ao + QStringLiteral("InputPoint%1").arg(point), object});
    }
    return points;
}

QList<std::pair<QString, int>> TFormDornixVIForm::AlarmSetpoints() const
{
    QList<std::pair<QString, int>> setpoints;
    for (int n = 1; n <= 16; ++n) {
        const QString rule = QStringLiteral("AlarmRule%1").arg(n);
        setpoints.append({rule + QLatin1String("TargetValue"), Settings.Value(rule + QLatin1String("Items")).toInt()});
    }
    return setpoints;
}

bool TFormDornixVIForm::SetpointsReadyFor(const QString& command, const QList<std::pair<QString, int>>& setpoints)
{
    if (!RatiosReportedFor(command, TypedSetpointRatios(setpoints)))
        return false;
    // One that goes back as the meter held it converts by nothing.
    const bool typedFrequency = std::any_of(setpoints.begin(), setpoints.end(), [this](const auto& setpoint) {
        const auto& [key, code] = setpoint;
        return ReadByFrequencyOption(code) && !Settings.Words.Held(key, Settings.Value(key), SetpointContext(code));
    });
    return !typedFrequency || Meter.FrequencyOption
           || ReportedWordsFor(command, FrequencyOptionBlock, 1, tr("frequency option"));
}

// --- alarms --------------------------------------------------------------------------------------

QStringList TFormDornixVIForm::AlarmRequests() const
{
    const DornixVISettings& s = Settings;
    const DornixVIParse parse = Parser();
    qint64 enabled = 0;
    qint64 paired = 0;
    qint64 outputs[4] = {};  // DO211, DO212, DO221, DO222
    QList<WireWord> rules;
    for (int n = 1; n <= 16; ++n) {
        const QString rule = QStringLiteral("AlarmRule%1").arg(n);
        const qint64 bit = qint64(1) << (n - 1);
        if (s.Flag(rule + QLatin1String("Enabled")))
            enabled |= bit;
        for (int output = 0; output < 4; ++output)
            if (s.Flag(rule + QStringLiteral("ToDO%1").arg(output + 1)))
                outputs[output] |= bit;
        const QString items = rule + QLatin1String("Items");
        const QString target = rule + QLatin1String("TargetValue");
        const QString delay = rule + QLatin1String("Delay");
        const int code = int(s.CheckedChoice(items));
        rules << s.ChoiceWord(items) << s.ChoiceWord(rule + QLatin1String("Operator"), 1)
              << s.HeldWord(target, [&] { return parse.ParameterWord(code, s.Text(target), target); },
                            SetpointContext(code))
              << s.HeldWord(delay, [&] { return DornixVIParse::AlarmDelayWord(s.Text(delay), delay); })
              << s.ChoiceWord(rule + QLatin1String("ToRO"));
    }
    for (int k = 1; k <= 8; ++k)
        if (s.Flag(QStringLiteral("AlarmRule%1And%2").arg(2 * k - 1).arg(2 * k)))
            paired |= qint64(1) << (k - 1);
    // Every bit of the enable and output masks is a rule's; the AND mask's bits 8-15 are written 0.
    QList<WireWord> head = {s.FlagWord(QStringLiteral("AlarmEnabled")),
                            s.FlagWord(QStringLiteral("BacklightFlickerEnabled")), ProgramWord(enabled),
                            ProgramWord(paired)};
    for (const qint64 mask : outputs)
        head << ProgramWord(mask);
    return {WriteRequest(0x104E, rules), WriteRequest(0x1046, head), Read(0x1046, 88)};
}

bool TFormDornixVIForm::SendAlarmSettings()
{
    // The setpoints are converted by the ratios the meter holds (those a General write of the
    // same Send All queued before them, else the ones it reported).
    if (!SetpointsReadyFor(tr("Alarm Settings"), AlarmSetpoints()))
        return false;
    return QueueGroupRequests([this] { return AlarmRequests(); });
}

// --- all groups ----------------------------------------------------------------------------------

namespace {

// The settings groups in the settings tree's order, each with the models and firmwares that have it.
struct SettingsGroup {
    const char* caption;
    bool (*present)(const F&);
    bool (F::*send)();
    bool dataLog = false;              // writing it erases the meter's data logs
    QList<const char*> secrets = {};   // passwords it writes
    bool (*sendsHere)(const F&) = nullptr;  // whether it goes over this connection, as its page's
    // The first firmware that has it (none: every firmware): offered before the meter names its
    // firmware, written by Send All only once it did.
    const char* fromFirmware = nullptr;
};

bool Always(const F&) { return true; }

const SettingsGroup kSettingsGroups[] = {
    {"General", Always, &F::SendGeneralSettings},
    {"I/O Modules *1", Always, &F::SendIOModule1Settings},
    {"I/O Modules *2", Always, &F::SendIOModule2Settings},
    {"Alarm", Always, &F::SendAlarmSettings},
    {"Net Module", Always, &F::SendNetModuleSettings},
    {"Net Module 2", Always, &F::SendNetModule2Settings, false, {"MNet2_Password", "MNet2_SMTPUserPassword"},
     [](const F& f) { return f.NetModule2SendsHere(); }, "2.01"},
    {"BACnet Module", Always, &F::SendBACnetModuleSettings, false, {}, nullptr, "3.01"},
    {"Custom Read", Always, &F::SendCustomReadSettings, false, {}, nullptr, "3.53"},
    {"Data Log 1", [](const F& f) { return f.ModelIndex >= 1 && f.ModelIndex <= 3; }, &F::SendDataLog1Settings, true},
    {"Data Log 2", [](const F& f) { return f.ModelIndex >= 1 && f.ModelIndex <= 3; }, &F::SendDataLog2Settings, true},
    {"Data Log 3", [](const F& f) { return f.ModelIndex >= 1 && f.ModelIndex <= 3; }, &F::SendDataLog3Settings, true},
    {"TOU", [](const F& f) { return f.ModelIndex == 2; }, &F::SendTOUSettings},
    {"Ten Years Holiday", [](const F& f) { return f.ModelIndex == 2; }, &F::SendTOUHolidaySettings},
    {"Waveform", [](const F& f) { return f.ModelIndex == 3; }, &F::SendWaveformSettings},
};

// A password the group writes is neither read from the meter the window talks to nor typed.
bool PasswordsUnknown(const SettingsGroup& group, const F& form)
{
    return std::any_of(group.secrets.begin(), group.secrets.end(), [&form](const char* key) {
        return !form.Meter.Secrets.Known(QLatin1String(key), form.Settings.Text(QLatin1String(key)), form.Settings.Words);
    });
}

}  // namespace

QStringList TFormDornixVIForm::GroupsOfUnknownPasswords() const
{
    QStringList groups;
    for (const SettingsGroup& group : kSettingsGroups)
        if (GroupSent(group, *this) && (!group.sendsHere || group.sendsHere(*this)) && PasswordsUnknown(group, *this))
            groups << QLatin1String(group.caption);
    return groups;
}

QStringList TFormDornixVIForm::SendAllGroups() const
{
    return PresentGroupCaptions(kSettingsGroups, *this);
}

QList<TFormDeviceLogic::SettingsGroupOffer> TFormDornixVIForm::SettingsGroups() const
{
    return GroupOffers(kSettingsGroups, *this);
}

void TFormDornixVIForm::SendAllSettings()
{
    // Asked and told once, before anything is queued.
    QList<const SettingsGroup*> groups;
    QStringList leftOut;
    QStringList serialOnly;
    bool dataLogs = false;
    for (const SettingsGroup& group : kSettingsGroups) {
        if (!GroupSent(group, *this))
            continue;
        if (group.sendsHere && !group.sendsHere(*this)) {
            serialOnly << QLatin1String(group.caption);
            continue;
        }
        if (PasswordsUnknown(group, *this))
            leftOut << QLatin1String(group.caption);
        else
            groups << &group;
        dataLogs = dataLogs || group.dataLog;
    }
    if (dataLogs && !ConfirmDataLogErase())
        groups.removeIf([](const SettingsGroup* group) { return group->dataLog; });
    ReportGroupsLeftOut(leftOut);
    ReportGroupsOfUnknownFirmware(GroupsOfUnknownFirmware(kSettingsGroups, *this));
    if (!serialOnly.isEmpty())
        Prompt().warning(tr("These settings were not sent to the device: %1.\nThe firmware of this meter takes them "
                            "over a serial connection only: send them from their page on such a connection.")
                             .arg(serialOnly.join(QStringLiteral(", "))));

    std::optional<WritingCommand> command;
    for (const SettingsGroup* entry : groups) {
        const SettingsGroup& group = *entry;
        if (!SendGroup(command, tr("Power Meter") + QStringLiteral(" > ") + QLatin1String(group.caption), [&] {
                RatioRefused = false;
                return (this->*group.send)();
            })) {
            // Refused for a ratio that forms none, or waiting for a block the meter has not
            // reported (the frequency option, the current input), said: the groups after it go.
            if (std::exchange(RatioRefused, false) || GroupWaits())
                continue;
            // The failed group's page is shown; the groups after it are not written.
            TFormDeviceLogic::SendAllSettings();
            return;
        }
    }
}
