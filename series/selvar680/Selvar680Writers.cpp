#include "series/selvar680/Selvar680Writers.h"
#include "device/SettingsWrite.h"

#include "app/glbMain.h"
#include "device/EntryCheck.h"
#include "device/SeriesRequests.h"
#include "series/selvar680/Selvar680Alarm.h"
#include "series/selvar680/Selvar680DecodeSettings.h"
#include "series/selvar680/Selvar680Format.h"
#include "series/selvar680/frmSelvar680Form.h"

#include "app/UserPrompt.h"

#include <cmath>
#include <functional>

namespace {

using S = TSelvar680Settings;
using F = Selvar680Format;

// A mask of flags, one bit each: a word of the program's own.
template <size_t N>
WireWord BitWord(const std::array<bool, N>& flags)
{
    qint64 word = 0;
    for (size_t i = 0; i < N; ++i)
        if (flags[i])
            word |= qint64(1) << i;
    return ProgramWord(word & 0xFFFF);
}

// The settings-file key of the n-th (from 0) of a row of fields: "DI%1Type" -> "DI3Type".
QString KeyOf(const char* pattern, size_t n) { return QString::fromLatin1(pattern).arg(n + 1); }

// One bit per two-item choice; an empty choice is refused, not sent as the first item.
template <size_t N>
WireWord BitWord(const std::array<int, N>& choices, const char* keyPattern)
{
    qint64 word = 0;
    for (size_t i = 0; i < N; ++i)
        if (EntryCheck::Choice(choices[i], KeyOf(keyPattern, i), 1) == 1)
            word |= qint64(1) << i;
    return ProgramWord(word);
}

// An entry of one register: a strict integer of 0..65535.
WireWord Unsigned(const QString& text, const QString& field) { return EntryCheck::Unsigned16(text, field); }
WireWord Unsigned(const QString& text, const char* field) { return Unsigned(text, QString::fromLatin1(field)); }

// A setpoint as shown: a whole number, with the " %" of a percentage parameter after it. Any other
// text after the number ("12x") is no setpoint, not 12.
qint64 SetpointOf(const QString& text, const QString& field)
{
    QString number = text.trimmed();
    if (number.endsWith(u'%'))
        number.chop(1);
    bool ok = false;
    const qint64 value = number.trimmed().toLongLong(&ok, 10);
    if (!ok)
        throw ConversionError(EntryCheck::NotANumberMessage(text, field));
    return value;
}

// The general rows from first to last register, in register order.
QList<WireWord> GeneralWords(const S& s, uint16_t first, uint16_t last)
{
    QList<WireWord> words;
    for (const Selvar680GeneralRegister& row : Selvar680GeneralRegisters())
        if (row.reg >= first && row.reg <= last)
            words << (row.text ? Unsigned(s.*row.text, row.key)
                               : EntryCheck::OffsetChoiceWord(s.*row.position, row.offset, QLatin1String(row.key)));
    return words;
}

// Two event relays per bit pair; an empty choice is refused, not sent as relay 1.
WireWord EventRelayWord(const S& s, int first, int count)
{
    qint64 word = 0;
    for (int e = 0; e < count; ++e)
        word |= EntryCheck::Choice(s.EventAlarmRelays[first + e], KeyOf("EventAlarmOutputRO_%1", first + e), 3) << (2 * e);
    return ProgramWord(word);
}

// Two characters a register: a longer text (from a settings file) or one outside Latin-1 is
// refused, not cut.
QString TextBytes(const QString& text, int registers, const QString& field)
{
    return EntryCheck::TextBytes(text, registers, field);
}
QString TextBytes(const QString& text, int registers, const char* field)
{
    return TextBytes(text, registers, QString::fromLatin1(field));
}

}  // namespace

bool Selvar680FirmwareFrom(const QString& firmware, const char* version)
{
    return QString::compare(firmware, QLatin1String(version), Qt::CaseSensitive) >= 0;
}

int Selvar680SmtpPasswordCapacity(const QString& firmware)
{
    return Selvar680FirmwareFrom(firmware, "2.20") ? 32 : 12;
}

QString Selvar680ReadRequest(uint16_t start, uint16_t count)
{
    return QStringLiteral("01,03") + WordToQueryBytes(ProgramWord(start)) + WordToQueryBytes(ProgramWord(count));
}

QString Selvar680WriteRequest(uint16_t start, const QList<WireWord>& words)
{
    return DataWriteRequestText(0x10, start, int(words.size()), WordsToQueryBytes(words));
}

QString Selvar680DataWriteRequest(uint8_t function, uint16_t start, int registers, const QString& data)
{
    return DataWriteRequestText(function, start, registers, data);
}

int Selvar680GeneralAddress(const TSelvar680Settings& settings)
{
    const qint64 address = F::IntegerOf(settings.DeviceAddressText);
    return address >= 1 && address <= 247 ? int(address) : 0;
}

QStringList Selvar680GeneralRequests(const TSelvar680Settings& s, const Selvar680WriteContext& context)
{
    // Over the network the password field is not shown: the meter's own password is written back.
    const WireWord password = EntryCheck::PasswordWord(context.NetworkConnection ? context.MeterPassword : s.PasswordText,
                                                       context.MeterPassword, QStringLiteral("Password"));
    QStringList requests{
        Selvar680WriteRequest(0x0800, GeneralWords(s, 0x0800, 0x0804)),
        Selvar680WriteRequest(0x0805, {password}),
        Selvar680WriteRequest(0x0806, GeneralWords(s, 0x0806, 0x080E)),
        Selvar680WriteRequest(0x0831, GeneralWords(s, 0x0831, 0x0834)),
        Selvar680WriteRequest(0x0835, GeneralWords(s, 0x0835, 0x0836)),
        Selvar680WriteRequest(0x0887, {Unsigned(s.RatedVoltageText, "RatingU")}),
    };
    if (Selvar680FirmwareFrom(context.FirmwareVersion, "2.10"))
        requests << Selvar680WriteRequest(0x08AF, {BitWord(s.SealOptions)}) << Selvar680ReadRequest(0x08AF, 1);
    if (Selvar680FirmwareFrom(context.FirmwareVersion, "2.60"))
        requests << Selvar680WriteRequest(0x083A, {ProgramWord(s.NetModuleKind == 1 ? 3 : 0)}) << Selvar680ReadRequest(0x083A, 1);
    return requests << Selvar680ReadRequest(0x0800, 15) << Selvar680ReadRequest(0x0831, 6)
                    << Selvar680ReadRequest(0x0887, 1);
}

QStringList Selvar680UserAndCTRequests(const TSelvar680Settings& s)
{
    QStringList requests;
    for (int n = 0; n < 18; ++n) {
        const uint16_t name = uint16_t(0x083F + 4 * n);
        // The channel is the low byte: an empty one would clear the display flag above it.
        const qint64 channel = EntryCheck::Choice(s.UserChannels[n], KeyOf("User%1Ch", n), 0xFF);
        requests << Selvar680DataWriteRequest(0x10, name, 3, TextBytes(s.UserNames[n], 3, KeyOf("UserName%1", n)))
                 << Selvar680WriteRequest(name + 3, {ProgramWord(256 * (s.UserEnabled[n] ? 1 : 0) + channel)});
    }
    requests << Selvar680WriteRequest(0x0888, {EntryCheck::ChoiceWord(s.ThreePhaseWiring, QStringLiteral("Phase3Wiring"))});
    QList<WireWord> cts;
    for (size_t n = 0; n < s.CtFullScaleTexts.size(); ++n)
        cts << Unsigned(s.CtFullScaleTexts[n], QStringLiteral("Ch%1CCT").arg(n + 101));
    return requests << Selvar680WriteRequest(0x0889, cts) << Selvar680ReadRequest(0x083F, 74)
                    << Selvar680ReadRequest(0x0889, 18);
}

QStringList Selvar680DIROEventRequests(const TSelvar680Settings& s)
{
    QList<WireWord> inputs{BitWord(s.DiTypes, "DI%1Type")};
    for (size_t n = 0; n < s.DiPulseTexts.size(); ++n)
        inputs << Unsigned(s.DiPulseTexts[n], KeyOf("DI%1Pulse", n));
    for (size_t n = 0; n < s.DiUnitValueTexts.size(); ++n) {
        const QString field = KeyOf("DI%1dimension", n);
        const QString& text = s.DiUnitValueTexts[n];
        inputs << EntryCheck::Unsigned16(EntryCheck::Scaled(text, 100, EntryCheck::Rounding::Nearest, field), text, field);
    }
    // The meter's unit register 0 has no item: held as -1, it goes back as 0.
    for (size_t n = 0; n < s.DiUnits.size(); ++n)
        inputs << EntryCheck::OffsetChoiceWord(s.DiUnits[n], 1, KeyOf("DI%1Units", n));
    return {
        Selvar680WriteRequest(0x080F, inputs),
        Selvar680WriteRequest(0x0828, {BitWord(s.RoTypes, "RO%1Type"), BitWord(s.RoOutputModes, "RO%1OutMode"),
                                       Unsigned(s.RoPulseWidthText, "ROPulseWidth")}),
        Selvar680WriteRequest(0x082D, {BitWord(s.EventAlarmEnabled), EventRelayWord(s, 0, 8), EventRelayWord(s, 8, 4),
                                       Unsigned(s.RoAlarmOutputTimeText, "ROOutPutTime")}),
        Selvar680ReadRequest(0x080F, 28),
        Selvar680ReadRequest(0x082D, 4),
    };
}

QStringList Selvar680AlarmRequests(TSelvar680Settings& settings, int builtModelIndex)
{
    QList<WireWord> rules;
    std::array<int, Selvar680Alarm::ChannelCount> indexes{};
    for (int k = 0; k < Selvar680Alarm::ChannelCount; ++k) {
        const QString& name = settings.AlarmParameterNames[k];
        if (name.isEmpty()) {
            // A parameter the catalogue does not name (the meter's own, or none of this model's
            // list) goes back as the meter reported it.
            indexes[k] = settings.AlarmParameterIndexes[k];
        } else {
            const int group = int(EntryCheck::Choice(settings.AlarmGroups[k], KeyOf("AlarmVar%1", k)));
            // A name the group does not have is refused, not written as its first index ("Frequency").
            EntryCheck::Item(name, Selvar680Alarm::GroupParameterNames(group, builtModelIndex),
                             KeyOf("AlarmVar%1DataType", k));
            indexes[k] = Selvar680Alarm::AlarmParameterIndex(group, name, builtModelIndex);
        }
        const QString target = KeyOf("AlarmTarget%1", k);
        rules << EntryCheck::Unsigned16(indexes[k], KeyOf("AlarmVar%1DataType", k))
              // The meter's condition register 0 has no item: held as -1, it goes back as 0.
              << EntryCheck::OffsetChoiceWord(settings.AlarmConditions[k], 1, KeyOf("AlarmCondition%1", k))
              << EntryCheck::Signed16(SetpointOf(settings.AlarmSetpointTexts[k], target), settings.AlarmSetpointTexts[k], target)
              << Unsigned(settings.AlarmDelayTexts[k], KeyOf("AlarmDelay%1", k))
              << EntryCheck::ChoiceWord(settings.AlarmOutputs[k], KeyOf("AlarmOutputRO_%1", k));
    }
    // Every text converted: the looked-up indexes go into the model with the requests.
    for (int k = 0; k < Selvar680Alarm::ChannelCount; ++k)
        settings.AlarmParameterIndexes[k] = indexes[k];
    return {
        Selvar680WriteRequest(0x105B, rules),
        Selvar680WriteRequest(0x082B, {ProgramWord(settings.AlarmEnabled ? 1 : 0), BitWord(settings.AlarmChannelEnabled)}),
        Selvar680ReadRequest(0x082B, 2),
        Selvar680ReadRequest(0x105B, 50),
    };
}


QStringList Selvar680NetModuleRequests(const TSelvar680Settings& s)
{
    QStringList requests;
    if (s.NetDhcp) {
        requests << Selvar680WriteRequest(0x0102, {ProgramWord(1)});
    } else {
        QList<WireWord> words{ProgramWord(0)};
        for (const QString& ip : s.NetIpTexts)
            words << WireWord::Bits(EntryCheck::IpTextHighWord(ip)) << WireWord::Bits(EntryCheck::IpTextLowWord(ip));
        requests << Selvar680WriteRequest(0x0102, words);
    }
    // A port is one register: a larger number would be cut to another port.
    const WireWord modbusPort = Unsigned(s.NetModbusPortText, "MNet_ModbusPort");
    const WireWord webPort = Unsigned(s.NetWebPortText, "MNet_WebPort");
    return requests << Selvar680WriteRequest(0x010D, {modbusPort, webPort})
                    << Selvar680ReadRequest(0x0102, 13);
}

QStringList Selvar680NetModule2Requests(const TSelvar680Settings& s, const QString& firmwareVersion)
{
    QString mail = TextBytes(s.MailFrom, 15, "MNet_MailFrom");
    for (int n = 0; n < int(s.MailTo.size()); ++n)
        mail += TextBytes(s.MailTo[n], 20, QStringLiteral("MNet_MailTo%1").arg(n + 1));
    const WireWord language = EntryCheck::ChoiceWord(s.NetLanguage, QStringLiteral("MNet_Language"));
    QStringList requests{
        Selvar680DataWriteRequest(0x10, 0x0200, 15, TextBytes(s.NetDescription, 15, "MNet_DeviceDescription")),
        Selvar680DataWriteRequest(0x10, 0x020F, 7, WordToQueryBytes(language) + TextBytes(s.NetPassword, 6, "MNet_Password")),
        Selvar680DataWriteRequest(0x10, 0x0216, 75, mail),
        Selvar680ReadRequest(0x0200, 15),
        Selvar680ReadRequest(0x020F, 7),
        Selvar680ReadRequest(0x0216, 75),
    };

    qint64 contentBits = 0;
    for (int i = 0; i < 11; ++i)
        if (s.MailContents[i])
            contentBits |= qint64(1) << Selvar680MailContentBits[i];
    const WireWord contents = ProgramWord(contentBits);
    const QString smtpPassword = EntryCheck::Text(s.SmtpPassword, Selvar680SmtpPasswordCapacity(firmwareVersion),
                                                  QStringLiteral("MNet_SMTPUserPassword"));
    QString server = TextBytes(s.MailSubject, 15, "MNet_MailSubject") + TextBytes(s.MailServer, 20, "MNet_MailServer")
        + TextBytes(s.SmtpUserName, 20, "MNet_SMTPUserName") + TextToQueryBytes(smtpPassword, 6)
        + WordToQueryBytes(Unsigned(s.MailIntervalText, "MNet_MailInterval")) + WordToQueryBytes(contents);
    // From firmware "2.20" the password goes on to 32 characters past the interval and contents.
    const int registers = Selvar680SmtpPasswordCapacity(firmwareVersion) == 32 ? 73 : 63;
    if (registers == 73)
        server += TextToQueryBytes(smtpPassword.mid(12), 10);
    return requests << Selvar680DataWriteRequest(0x10, 0x0261, registers, server)
                    << Selvar680ReadRequest(0x0261, uint16_t(registers));
}

QString Selvar680NetModuleRestartRequest() { return Selvar680WriteRequest(0x00FF, {ProgramWord(1)}); }

QString Selvar680NetModuleRestartQuestion()
{
    return QStringLiteral("Are you sure you want to restart ZRQ-Net module?");
}

// --- the logic form's writers --------------------------------------------------------------------

namespace {

using Form = TFormSelvar680Form;

bool ReportConversionError(const ConversionError& error)
{
    Prompt().error(error.message());
    return false;
}

// Appends what build returns to the write queue; a text without a number leaves it as it was.
template <typename Build>
bool QueueGroup(Form& form, Build build)
{
    try {
        QueueWrites(form, build());
    } catch (const ConversionError& error) {
        return ReportConversionError(error);
    }
    return true;
}

Selvar680WriteContext WriteContext(const Form& form)
{
    return {form.FirmwareVersion, form.IsNetworkConnection(), form.MeterPassword, form.ModelIndex};
}

// The network-module writers end with the question; the restart follows only on Yes.
void OfferModuleRestart(Form& form)
{
    if (Prompt().confirm(Selvar680NetModuleRestartQuestion()))
        form.WriteQueue() << Selvar680NetModuleRestartRequest();
}

}  // namespace

bool Form::SendGeneralSettings()
{
    int address = 0;
    try {
        address = Selvar680GeneralAddress(Settings);
    } catch (const ConversionError& error) {
        return ReportConversionError(error);
    }
    if (address == 0) {
        Prompt().info(QStringLiteral("Invalid device address"));
        return true;
    }
    if (!QueueGroup(*this, [&] { return Selvar680GeneralRequests(Settings, WriteContext(*this)); }))
        return false;
    PendingAddress = uint8_t(address);
    return true;
}

bool Form::SendUserAndCTSettings()
{
    return QueueGroup(*this, [&] { return Selvar680UserAndCTRequests(Settings); });
}

bool Form::SendDIROEventSettings()
{
    return QueueGroup(*this, [&] { return Selvar680DIROEventRequests(Settings); });
}

bool Form::SendAlarmSettings()
{
    return QueueGroup(*this, [&] { return Selvar680AlarmRequests(Settings, ModelIndex); });
}

bool Form::SendNetModuleSettings()
{
    if (!QueueGroup(*this, [&] { return Selvar680NetModuleRequests(Settings); }))
        return false;
    OfferModuleRestart(*this);
    return true;
}

bool Form::SendNetModule2Settings()
{
    if (!QueueGroup(*this, [&] { return Selvar680NetModule2Requests(Settings, FirmwareVersion); }))
        return false;
    OfferModuleRestart(*this);
    return true;
}

bool Form::SendTOUSettings()
{
    return QueueGroup(*this, [&] { return Selvar680TOURequests(Settings); });
}

bool Form::SendTOUHolidaySettings()
{
    QString refusal;
    try {
        refusal = Selvar680HolidaySpanValid(Settings) ? Selvar680HolidayDefinitionsRefusal(Settings)
                                                      : Selvar680HolidaySpanMessage();
    } catch (const ConversionError& error) {
        return ReportConversionError(error);
    }
    if (!refusal.isEmpty()) {
        Prompt().message(QStringLiteral("Confirm"), refusal, UserPrompt::Icon::Information, UserPrompt::Buttons::Ok);
        return true;
    }
    return QueueGroup(*this, [&] { return Selvar680TOUHolidayRequests(Settings); });
}

void Form::SendAllSettings()
{
    static const struct {
        const char* caption;
        std::function<bool(Form&)> send;
        bool dataLog = false;  // writing it erases the meter's data logs
    } kGroups[] = {
        {"General", &Form::SendGeneralSettings},
        {"User and CT", &Form::SendUserAndCTSettings},
        {"DI, RO and Event", &Form::SendDIROEventSettings},
        {"Alarm", &Form::SendAlarmSettings},
        {"Net Module", &Form::SendNetModuleSettings},
        {"Net Module 2", &Form::SendNetModule2Settings},
        {"Data Log 1", [](Form& f) { f.SendDataLog1Settings(); return true; }, true},
        {"Data Log 2", [](Form& f) { f.SendDataLog2Settings(); return true; }, true},
        {"Data Log 3", [](Form& f) { f.SendDataLog3Settings(); return true; }, true},
        {"TOU", &Form::SendTOUSettings},
        {"Ten Years Holiday", &Form::SendTOUHolidaySettings},
    };
    // Asked and told once, before anything is queued. The module's web and mail passwords go
    // out with "Net Module 2".
    const bool secretsKnown = Secrets.Known(QStringLiteral("MNet_Password"), Settings.NetPassword)
        && Secrets.Known(QStringLiteral("MNet_SMTPUserPassword"), Settings.SmtpPassword);
    const bool sendDataLogs = ConfirmDataLogErase();
    ReportGroupsLeftOut(secretsKnown ? QStringList() : QStringList{QStringLiteral("Net Module 2")});
    for (const auto& group : kGroups) {
        if ((group.dataLog && !sendDataLogs) || (!secretsKnown && QLatin1String(group.caption) == "Net Module 2"))
            continue;
        SettingsPath = QStringLiteral("Power Meter > ") + QLatin1String(group.caption);
        bool sent = false;
        try {
            sent = group.send(*this);
        } catch (const ConversionError& error) {
            sent = ReportConversionError(error);
        }
        // The group that failed is shown; the groups after it are not sent.
        if (!sent) {
            TFormDeviceLogic::SendAllSettings();
            return;
        }
    }
}
