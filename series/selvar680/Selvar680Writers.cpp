#include "series/selvar680/Selvar680Writers.h"
#include "device/SettingsWrite.h"

#include "foundation/glbMain.h"
#include "device/EntryCheck.h"
#include "device/SeriesRequests.h"
#include "series/selvar680/Selvar680Alarm.h"
#include "series/selvar680/Selvar680DecodeSettings.h"
#include "series/selvar680/Selvar680Format.h"
#include "series/selvar680/frmSelvar680Form.h"

#include "foundation/UserPrompt.h"
#include "device/FieldWords.h"

#include <cmath>
#include <functional>
#include <type_traits>

namespace {

using S = TSelvar680Settings;
using F = Selvar680Format;

QString KeyOf(const char* pattern, size_t n) { return Selvar680Key(pattern, n); }

// A field of one register: the word it was read from while its value (and context) is as read,
// else encode's.
template <typename Encode>
WireWord Held(const S& s, const QString& key, const QVariant& value, Encode encode, const QVariantList& context = {})
{
    return WordOf(s.Record, key, value, context, encode);
}
template <typename Encode>
WireWord Held(const S& s, const char* key, const QVariant& value, Encode encode)
{
    return Held(s, QString::fromLatin1(key), value, encode);
}

// A text field of registers: the words it was read from while the text is as read (the bytes
// behind its end included), else its characters padded with zero bytes (a longer text or one
// outside Latin-1 is refused, not cut).
QString TextData(const S& s, const QString& key, const QString& text, int registers)
{
    if (const auto held = s.Record.Held(key, text); held && held->size() == registers)
        return WordsToQueryBytes(FieldWordsDetail::Wire(*held));
    return EntryCheck::TextBytes(text, registers, key);
}
QString TextData(const S& s, const char* key, const QString& text, int registers)
{
    return TextData(s, QString::fromLatin1(key), text, registers);
}

// Fields of one word, each its bits (bitOf(i) places field i's value): each as read while
// untouched, the bits no field takes as the meter held them.
template <size_t N, typename Value>
WireWord SharedWord(const S& s, const std::array<Value, N>& values, const std::function<QString(size_t)>& keyOf,
                    const std::function<quint16(size_t)>& maskOf, const std::function<quint16(size_t)>& bitsOf)
{
    QList<SharedBits> fields;
    for (size_t i = 0; i < N; ++i)
        fields.append({keyOf(i), QVariant(values[i]), maskOf(i), [&bitsOf, i] { return bitsOf(i); }});
    return SharedWordOf(s.Record, fields);
}

// One flag or two-item choice per bit (bit i for field i unless bitOf says otherwise); an empty
// choice is refused, not sent as the first item.
template <size_t N, typename Value>
WireWord BitFields(const S& s, const std::array<Value, N>& values, const std::function<QString(size_t)>& keyOf,
                   const std::function<int(size_t)>& bitOf = [](size_t i) { return int(i); })
{
    return SharedWord(
        s, values, keyOf, [&](size_t i) { return quint16(1u << bitOf(i)); },
        [&](size_t i) {
            bool set = false;
            if constexpr (std::is_same_v<Value, bool>)
                set = values[i];
            else
                set = EntryCheck::Choice(values[i], keyOf(i), 1) == 1;
            return quint16(set ? 1u << bitOf(i) : 0u);
        });
}
WireWord BitFields(const S& s, const auto& values, const char* pattern)
{
    return BitFields(s, values, std::function<QString(size_t)>([pattern](size_t i) { return KeyOf(pattern, i); }));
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
            words << Held(s, row.key, row.text ? QVariant(s.*row.text) : QVariant(s.*row.position), [&] {
                return row.text ? Unsigned(s.*row.text, row.key)
                                : EntryCheck::OffsetChoiceWord(s.*row.position, row.offset, QLatin1String(row.key));
            });
    return words;
}

// Two event relays per bit pair; an empty choice is refused, not sent as relay 1. Bits no event
// takes are written 0.
WireWord EventRelayWord(const S& s, int first, int count)
{
    std::array<int, 8> relays{};
    for (int e = 0; e < count; ++e)
        relays[e] = s.EventAlarmRelays[first + e];
    const auto keyOf = [first](size_t e) { return KeyOf("EventAlarmOutputRO_%1", first + e); };
    const WireWord word = SharedWord(
        s, relays, keyOf, [](size_t e) { return quint16(3u << (2 * e)); },
        [&](size_t e) { return quint16(e < size_t(count) ? EntryCheck::Choice(relays[e], keyOf(e), 3) << (2 * e) : 0); });
    return ProgramWord(word.bits() & ((1u << (2 * count)) - 1));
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
    const qint64 address =
        EntryCheck::ForField(QStringLiteral("Address"), [&] { return F::IntegerOf(settings.DeviceAddressText); });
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
        Selvar680WriteRequest(0x0887, {Held(s, "RatingU", s.RatedVoltageText, [&] { return Unsigned(s.RatedVoltageText, "RatingU"); })}),
    };
    if (Selvar680FirmwareFrom(context.FirmwareVersion, "2.10"))
        requests << Selvar680WriteRequest(0x08AF, {BitFields(s, s.SealOptions, [](size_t i) {
                        return QString::fromLatin1(Selvar680SealKeys[i]);
                    })})
                 << Selvar680ReadRequest(0x08AF, 1);
    if (Selvar680FirmwareFrom(context.FirmwareVersion, "2.60"))
        requests << Selvar680WriteRequest(0x083A, {Held(s, "NetModuleType", s.NetModuleKind,
                                                        [&] { return ProgramWord(s.NetModuleKind == 1 ? 3 : 0); })})
                 << Selvar680ReadRequest(0x083A, 1);
    return requests << Selvar680ReadRequest(0x0800, 15) << Selvar680ReadRequest(0x0831, 6)
                    << Selvar680ReadRequest(0x0887, 1);
}

QStringList Selvar680UserAndCTRequests(const TSelvar680Settings& s)
{
    QStringList requests;
    for (int n = 0; n < 18; ++n) {
        const uint16_t name = uint16_t(0x083F + 4 * n);
        // The channel is the low byte, the enable flag the high byte (the meter's nonzero byte
        // kept while the flag is untouched); an empty channel would clear the flag above it.
        const QString channelKey = KeyOf("User%1Ch", n);
        const WireWord channel = SharedWordOf(
            s.Record, {{channelKey, s.UserChannels[n], 0x00FF,
                        [&] { return quint16(EntryCheck::Choice(s.UserChannels[n], channelKey, 0xFF)); }},
                       {KeyOf("EnableUser%1", n), s.UserEnabled[n], 0xFF00,
                        [&] { return quint16(s.UserEnabled[n] ? 0x0100 : 0); }}});
        requests << Selvar680DataWriteRequest(0x10, name, 3, TextData(s, KeyOf("UserName%1", n), s.UserNames[n], 3))
                 << Selvar680WriteRequest(name + 3, {channel});
    }
    requests << Selvar680WriteRequest(0x0888, {Held(s, "Phase3Wiring", s.ThreePhaseWiring, [&] {
                                          return EntryCheck::ChoiceWord(s.ThreePhaseWiring, QStringLiteral("Phase3Wiring"));
                                      })});
    QList<WireWord> cts;
    for (size_t n = 0; n < s.CtFullScaleTexts.size(); ++n) {
        const QString key = QStringLiteral("Ch%1CCT").arg(n + 101);
        cts << Held(s, key, s.CtFullScaleTexts[n], [&] { return Unsigned(s.CtFullScaleTexts[n], key); });
    }
    return requests << Selvar680WriteRequest(0x0889, cts) << Selvar680ReadRequest(0x083F, 74)
                    << Selvar680ReadRequest(0x0889, 18);
}

QStringList Selvar680DIROEventRequests(const TSelvar680Settings& s)
{
    QList<WireWord> inputs{BitFields(s, s.DiTypes, "DI%1Type")};
    for (size_t n = 0; n < s.DiPulseTexts.size(); ++n) {
        const QString key = KeyOf("DI%1Pulse", n);
        inputs << Held(s, key, s.DiPulseTexts[n], [&] { return Unsigned(s.DiPulseTexts[n], key); });
    }
    for (size_t n = 0; n < s.DiUnitValueTexts.size(); ++n) {
        const QString field = KeyOf("DI%1dimension", n);
        const QString& text = s.DiUnitValueTexts[n];
        inputs << Held(s, field, text, [&] {
            // Hundredths of a unit: only a hundredth goes, "1.005" is refused naming 1.00.
            return EntryCheck::StepWords(EntryCheck::RegisterType::Unsigned16, text, 0.01, field, EntryCheck::Typed::Plain).value(0);
        });
    }
    // The meter's unit register 0 has no item: held as -1, it goes back as 0.
    for (size_t n = 0; n < s.DiUnits.size(); ++n) {
        const QString key = KeyOf("DI%1Units", n);
        inputs << Held(s, key, s.DiUnits[n], [&] { return EntryCheck::OffsetChoiceWord(s.DiUnits[n], 1, key); });
    }
    // The event enables take bits 0..11; bits 12..15 are written 0.
    const WireWord events = ProgramWord(
        BitFields(s, s.EventAlarmEnabled, "EventAlarmCh%1").bits() & 0x0FFF);
    return {
        Selvar680WriteRequest(0x080F, inputs),
        Selvar680WriteRequest(0x0828, {BitFields(s, s.RoTypes, "RO%1Type"), BitFields(s, s.RoOutputModes, "RO%1OutMode"),
                                       Held(s, "ROPulseWidth", s.RoPulseWidthText,
                                            [&] { return Unsigned(s.RoPulseWidthText, "ROPulseWidth"); })}),
        Selvar680WriteRequest(0x082D, {events, EventRelayWord(s, 0, 8), EventRelayWord(s, 8, 4),
                                       Held(s, "ROOutPutTime", s.RoAlarmOutputTimeText,
                                            [&] { return Unsigned(s.RoAlarmOutputTimeText, "ROOutPutTime"); })}),
        Selvar680ReadRequest(0x080F, 28),
        Selvar680ReadRequest(0x082D, 4),
    };
}

QStringList Selvar680AlarmRequests(TSelvar680Settings& settings, int builtModelIndex)
{
    const S& s = settings;
    QList<WireWord> rules;
    std::array<int, Selvar680Alarm::ChannelCount> indexes{};
    for (int k = 0; k < Selvar680Alarm::ChannelCount; ++k) {
        const QString& name = s.AlarmParameterNames[k];
        const QString parameterKey = KeyOf("AlarmVar%1DataType", k);
        // The parameter as read while its group and name are; a parameter the catalogue does not
        // name (the meter's own, or none of this model's list) goes back as the meter reported it.
        const WireWord parameter = Held(s, parameterKey, Selvar680AlarmParameter(s, k), [&] {
            if (name.isEmpty())
                return EntryCheck::Unsigned16(s.AlarmParameterIndexes[k], parameterKey);
            const int group = int(EntryCheck::Choice(s.AlarmGroups[k], KeyOf("AlarmVar%1", k)));
            // A name the group does not have is refused, not written as its first index ("Frequency").
            EntryCheck::Item(name, Selvar680Alarm::GroupParameterNames(group, builtModelIndex), parameterKey);
            return EntryCheck::Unsigned16(Selvar680Alarm::AlarmParameterIndex(group, name, builtModelIndex), parameterKey);
        });
        indexes[k] = parameter.bits();
        const QString target = KeyOf("AlarmTarget%1", k);
        const QString condition = KeyOf("AlarmCondition%1", k);
        const QString delay = KeyOf("AlarmDelay%1", k);
        const QString output = KeyOf("AlarmOutputRO_%1", k);
        const QString& setpoint = s.AlarmSetpointTexts[k];
        rules << parameter
              // The meter's condition register 0 has no item: held as -1, it goes back as 0.
              << Held(s, condition, s.AlarmConditions[k],
                      [&] { return EntryCheck::OffsetChoiceWord(s.AlarmConditions[k], 1, condition); })
              // The setpoint as read while the parameter it was read with is the one written.
              << Held(s, target, setpoint, [&] { return EntryCheck::Signed16(SetpointOf(setpoint, target), setpoint, target); },
                      {indexes[k]})
              << Held(s, delay, s.AlarmDelayTexts[k], [&] { return Unsigned(s.AlarmDelayTexts[k], delay); })
              << Held(s, output, s.AlarmOutputs[k], [&] { return EntryCheck::ChoiceWord(s.AlarmOutputs[k], output); });
    }
    // The channel enables take bits 0..9; bits 10..15 are written 0.
    const WireWord enables = ProgramWord(BitFields(s, s.AlarmChannelEnabled, "EnabledAlarmCh%1").bits() & 0x03FF);
    const WireWord enabled = Held(s, "AlarmEnabled", s.AlarmEnabled, [&] { return ProgramWord(s.AlarmEnabled ? 1 : 0); });
    // Every text converted: the indexes written go into the model with the requests.
    for (int k = 0; k < Selvar680Alarm::ChannelCount; ++k)
        settings.AlarmParameterIndexes[k] = indexes[k];
    return {
        Selvar680WriteRequest(0x105B, rules),
        Selvar680WriteRequest(0x082B, {enabled, enables}),
        Selvar680ReadRequest(0x082B, 2),
        Selvar680ReadRequest(0x105B, 50),
    };
}

// The captions of the address fields of the Net Module page, in register order.
const char* const kNetIpCaptions[5] = {"IP Address", "Subnet Mask", "Default Gateway", "Preferred DNS Server",
                                        "Alternate DNS Server"};

QStringList Selvar680NetModuleRequests(const TSelvar680Settings& s)
{
    QStringList requests;
    const WireWord dhcp = Held(s, "MNet_AutoIP", s.NetDhcp, [&] { return ProgramWord(s.NetDhcp ? 1 : 0); });
    if (s.NetDhcp) {
        requests << Selvar680WriteRequest(0x0102, {dhcp});
    } else {
        QList<WireWord> words{dhcp};
        for (size_t m = 0; m < s.NetIpTexts.size(); ++m)
            words << WordsOf(s.Record, QLatin1String(Selvar680NetIpKeys[m]), s.NetIpTexts[m],
                             [&] { return EntryCheck::IpTextWords(s.NetIpTexts[m], QLatin1String(kNetIpCaptions[m])); });
        requests << Selvar680WriteRequest(0x0102, words);
    }
    // A port is one register: a larger number would be cut to another port.
    const WireWord modbusPort = Held(s, "MNet_ModbusPort", s.NetModbusPortText,
                                     [&] { return Unsigned(s.NetModbusPortText, "MNet_ModbusPort"); });
    const WireWord webPort = Held(s, "MNet_WebPort", s.NetWebPortText, [&] { return Unsigned(s.NetWebPortText, "MNet_WebPort"); });
    return requests << Selvar680WriteRequest(0x010D, {modbusPort, webPort})
                    << Selvar680ReadRequest(0x0102, 13);
}

QStringList Selvar680NetModule2Requests(const TSelvar680Settings& s, const QString& firmwareVersion)
{
    QString mail = TextData(s, "MNet_MailFrom", s.MailFrom, 15);
    for (size_t n = 0; n < s.MailTo.size(); ++n)
        mail += TextData(s, KeyOf("MNet_MailTo%1", n), s.MailTo[n], 20);
    const WireWord language = Held(s, "MNet_Language", s.NetLanguage,
                                   [&] { return EntryCheck::ChoiceWord(s.NetLanguage, QStringLiteral("MNet_Language")); });
    QStringList requests{
        Selvar680DataWriteRequest(0x10, 0x0200, 15, TextData(s, "MNet_DeviceDescription", s.NetDescription, 15)),
        Selvar680DataWriteRequest(0x10, 0x020F, 7, WordToQueryBytes(language) + TextData(s, "MNet_Password", s.NetPassword, 6)),
        Selvar680DataWriteRequest(0x10, 0x0216, 75, mail),
        Selvar680ReadRequest(0x0200, 15),
        Selvar680ReadRequest(0x020F, 7),
        Selvar680ReadRequest(0x0216, 75),
    };

    // The contents take bits 15..8 and 3..1; bits 7..4 and 0 are written 0.
    const WireWord contents = ProgramWord(
        BitFields(s, s.MailContents, [](size_t i) { return QString::fromLatin1(Selvar680MailContentKeys[i]); },
                  [](size_t i) { return Selvar680MailContentBits[i]; })
            .bits()
        & 0xFF0E);
    // From firmware "2.20" the password goes on to 32 characters past the interval and contents.
    const int capacity = Selvar680SmtpPasswordCapacity(firmwareVersion);
    const int registers = capacity == 32 ? 73 : 63;
    QString passwordHead, passwordTail;
    const auto held = s.Record.Held(QStringLiteral("MNet_SMTPUserPassword"), s.SmtpPassword);
    if (held && held->size() == (capacity == 32 ? 16 : 6)) {
        passwordHead = WordsToQueryBytes(FieldWordsDetail::Wire(held->mid(0, 6)));
        passwordTail = WordsToQueryBytes(FieldWordsDetail::Wire(held->mid(6)));
    } else {
        const QString smtpPassword = EntryCheck::Text(s.SmtpPassword, capacity, QStringLiteral("MNet_SMTPUserPassword"));
        passwordHead = TextToQueryBytes(smtpPassword, 6);
        if (capacity == 32)
            passwordTail = TextToQueryBytes(smtpPassword.mid(12), 10);
    }
    const QString server = TextData(s, "MNet_MailSubject", s.MailSubject, 15) + TextData(s, "MNet_MailServer", s.MailServer, 20)
        + TextData(s, "MNet_SMTPUserName", s.SmtpUserName, 20) + passwordHead
        + WordToQueryBytes(Held(s, "MNet_MailInterval", s.MailIntervalText,
                                [&] { return Unsigned(s.MailIntervalText, "MNet_MailInterval"); }))
        + WordToQueryBytes(contents) + passwordTail;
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

// The refusal names the field as the page shown calls it.
bool ReportConversionError(const Form& form, const ConversionError& error)
{
    return ReportRefusal(form, error.message());
}

// Appends what build returns to the write queue; a text without a number leaves it as it was.
template <typename Build>
bool QueueGroup(Form& form, Build build)
{
    try {
        QueueWrites(form, build());
    } catch (const ConversionError& error) {
        return ReportConversionError(form, error);
    }
    return true;
}

Selvar680WriteContext WriteContext(const Form& form)
{
    return {form.ModelFirmware(), form.IsNetworkConnection(), form.MeterPassword, form.ModelIndex};
}

// The network-module writers end with the question; the restart follows only on Yes.
void OfferModuleRestart(Form& form)
{
    if (Prompt().confirm(Selvar680NetModuleRestartQuestion()))
        form.QueueNamed(form.CurrentCommand(), {Selvar680NetModuleRestartRequest()});
}

}  // namespace

bool Form::SendGeneralSettings()
{
    // Over the network the meter's own password is written back: until it reported it, it is read
    // and the write waits for it.
    if (IsNetworkConnection() && !MeterPasswordFor(QStringLiteral("General Settings")))
        return false;
    int address = 0;
    try {
        address = Selvar680GeneralAddress(Settings);
    } catch (const ConversionError& error) {
        return ReportConversionError(*this, error);
    }
    if (address == 0) {
        ReportInvalidAddress(*this, QStringLiteral("Communication, Address"));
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
    if (!QueueGroup(*this, [&] { return Selvar680NetModule2Requests(Settings, ModelFirmware()); }))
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
        return ReportConversionError(*this, error);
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
    const bool secretsKnown = Meter.Secrets.Known(QStringLiteral("MNet_Password"), Settings.NetPassword, Settings.Record)
        && Meter.Secrets.Known(QStringLiteral("MNet_SMTPUserPassword"), Settings.SmtpPassword, Settings.Record);
    const bool sendDataLogs = ConfirmDataLogErase();
    ReportGroupsLeftOut(secretsKnown ? QStringList() : QStringList{QStringLiteral("Net Module 2")});
    std::optional<WritingCommand> command;
    for (const auto& group : kGroups) {
        if ((group.dataLog && !sendDataLogs) || (!secretsKnown && QLatin1String(group.caption) == "Net Module 2"))
            continue;
        const bool sent = SendGroup(command, QStringLiteral("Power Meter > ") + QLatin1String(group.caption), [&] {
            try {
                return group.send(*this);
            } catch (const ConversionError& error) {
                return ReportConversionError(*this, error);
            }
        });
        // The group that failed is shown; the groups after it are not sent. One that waits for a
        // block the meter has not reported is said so, and the groups after it go.
        if (!sent && !GroupWaits()) {
            TFormDeviceLogic::SendAllSettings();
            return;
        }
    }
}
