/*
 * Turns blocks of register words into the fields of the settings and, for many of them, records
 * the raw words beside the decoded value under a key, with a mask where several fields share a
 * register. Selvar680SettingsBlocks pairs a start register and a word count with the decoder that
 * takes that block. Decoders index words from the start of their block and mostly do so unchecked,
 * so a list must have the length given in its row. Decoding users and digital inputs also reaches
 * into the logging state of the device, through AdoptSelvar680Users and
 * UpdateSelvar680PulseInputNames, once the settings they depend on are filled.
 */
#include "series/selvar680/Selvar680DecodeSettings.h"

#include "foundation/ShellHooks.h"
#include "device/frmDeviceLogic.h"
#include "series/selvar680/Selvar680Alarm.h"
#include "series/selvar680/Selvar680Format.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <functional>

namespace {

using S = TSelvar680Settings;
using T = TFormSelvar680Form;
using Words = QList<uint16_t>;

QString Number(uint16_t word) { return QString::number(word); }
bool Bit(uint16_t word, int bit) { return (word >> bit) & 1; }

template <size_t N>
void Bits(uint16_t word, std::array<bool, N>& flags)
{
    for (size_t i = 0; i < N; ++i)
        flags[i] = Bit(word, int(i));
}

// The record of a field of one register, or of the bits of mask of one it shares.
void Keep(S& s, const QString& key, uint16_t word, const QVariant& value, const QVariantList& context = {},
          quint16 mask = 0xFFFF)
{
    s.Record.Record(key, {word}, value, context, mask);
}
void Keep(S& s, const char* key, uint16_t word, const QVariant& value) { Keep(s, QString::fromLatin1(key), word, value); }

// The record of a field of several registers: words first .. first + count - 1.
void KeepRun(S& s, const QString& key, const Words& w, qsizetype first, qsizetype count, const QVariant& value)
{
    // The recorded words are cut from the block by mid, which stops at the end of the list, so a
    // short block would give a record of fewer than count words.
    s.Record.Record(key, w.mid(first, count), value);
}

// Flags of one word, each its bit, recorded under the keys of pattern ("DI%1Type") or of keys.
template <size_t N, typename Value>
void KeepBits(S& s, uint16_t word, const std::array<Value, N>& values, const std::function<QString(size_t)>& keyOf,
              const std::function<int(size_t)>& bitOf = [](size_t i) { return int(i); })
{
    // Each flag is recorded with the whole word and a mask of its single bit: flag 3 gets mask
    // 0x0008. When flags don't lie in bit order, bitOf must name the same bits the values were
    // decoded from.
    for (size_t i = 0; i < N; ++i)
        Keep(s, keyOf(i), word, values[i], {}, quint16(1u << bitOf(i)));
}

// The general rows of the block that starts at start.
void DecodeGeneralRows(S& s, uint16_t start, const Words& w)
{
    // One table serves two blocks, and the offset picks the rows of this one. With start 0x0831,
    // row 0x0834 gives offset 3, while row 0x0800 gives -49 and is skipped.
    for (const Selvar680GeneralRegister& row : Selvar680GeneralRegisters()) {
        const int offset = row.reg - start;
        if (offset < 0 || offset >= w.size())
            continue;
        // A row sets either a text or a position. Positions subtract the row's offset, so with
        // offset 1 a word of 1 becomes position 0 and a word of 0 becomes -1.
        if (row.text)
            s.*row.text = Number(w[offset]);
        else
            s.*row.position = w[offset] - row.offset;
        Keep(s, row.key, w[offset], row.text ? QVariant(s.*row.text) : QVariant(s.*row.position));
    }
}

void DecodeGeneral(T& t, const Words& w)
{
    DecodeGeneralRows(t.Settings, 0x0800, w);
    // Word 5 is register 0x0805, which has no row in the general table. Leading zeros are restored
    // to four digits, so 42 becomes "0042". MeterPassword takes its copy before the network case
    // clears the field, so the password stays known there.
    t.Settings.PasswordText = Number(w[5]).rightJustified(4, QLatin1Char('0'));
    t.MeterPassword = t.Settings.PasswordText;
    // Over the network the General page offers "Change Password" instead of the password field.
    if (t.IsNetworkConnection())
        t.Settings.PasswordText.clear();
}

void DecodeDisplay(T& t, const Words& w)
{
    DecodeGeneralRows(t.Settings, 0x0831, w);
    // The same word, register 0x0834, was already decoded as PowerDecimalText by the general rows;
    // here it is kept as a number, in the settings and in Meter alike.
    t.Settings.PowerDecimals = w[3];
    t.Meter.PowerDecimals = w[3];
}

void DecodeNetModuleKind(T& t, const Words& w)
{
    // A word of 3 gives 1 and all others give 0. The record holds the raw word, so the values
    // folded into 0 can still be told apart there.
    t.Settings.NetModuleKind = w[0] == 3 ? 1 : 0;
    Keep(t.Settings, "NetModuleType", w[0], t.Settings.NetModuleKind);
}

void DecodeRatedVoltage(T& t, const Words& w)
{
    t.Settings.RatedVoltageText = Number(w[0]);
    Keep(t.Settings, "RatingU", w[0], t.Settings.RatedVoltageText);
}

void DecodeSeals(T& t, const Words& w)
{
    Bits(w[0], t.Settings.SealOptions);
    KeepBits(t.Settings, w[0], t.Settings.SealOptions, [](size_t i) { return QLatin1String(Selvar680SealKeys[i]); });
}

void DecodeUsers(T& t, const Words& w)
{
    S& s = t.Settings;
    // A user takes four words: three of name, up to six characters, then one with the channel in
    // the low byte and the enabled state in the high byte. A fourth word of 0x0105 means channel
    // 5, enabled. The two masks keep the records of that shared word apart.
    for (qsizetype n = 0; n < 18; ++n) {
        s.UserNames[n] = Selvar680RegisterText(w, 4 * n, 3);
        s.UserChannels[n] = w[4 * n + 3] & 0xFF;
        s.UserEnabled[n] = (w[4 * n + 3] >> 8) != 0;
        KeepRun(s, Selvar680Key("UserName%1", n), w, 4 * n, 3, s.UserNames[n]);
        Keep(s, Selvar680Key("User%1Ch", n), w[4 * n + 3], s.UserChannels[n], {}, 0x00FF);
        Keep(s, Selvar680Key("EnableUser%1", n), w[4 * n + 3], s.UserEnabled[n], {}, 0xFF00);
    }
    s.ThreePhaseWiring = w[73];
    Keep(s, "Phase3Wiring", w[73], s.ThreePhaseWiring);
    // The entries are built from the settings, so this must follow the loop and the wiring word.
    t.UserChannelList = Selvar680UserEntries(s, &t.UserChannelCodes);
    AdoptSelvar680Users(t, t.UserChannelList);
}

void DecodeCts(T& t, const Words& w)
{
    for (qsizetype i = 0; i < 18; ++i) {
        t.Settings.CtFullScaleTexts[i] = Number(w[i]);
        // Keys count from 101, so the 18 channels are recorded as Ch101CCT to Ch118CCT.
        Keep(t.Settings, QStringLiteral("Ch%1CCT").arg(i + 101), w[i], t.Settings.CtFullScaleTexts[i]);
    }
}

void DecodeInputsAndRelays(T& t, const Words& w)
{
    S& s = t.Settings;
    std::array<Selvar680MeterReports::DiKind, 8> kinds;
    // The block is laid out by kind, not by input: word 0 holds the type bits, words 1-8 the
    // pulses, 9-16 the unit values and 17-24 the units. Words 25-27 belong to the relays.
    for (qsizetype n = 0; n < 8; ++n) {
        // A cleared bit means a state input. DiTypes therefore equals the raw bit, which is why
        // it, and not DiIsState, is recorded for the type.
        s.DiIsState[n] = !Bit(w[0], int(n));
        s.DiTypes[n] = s.DiIsState[n] ? 0 : 1;
        const int unit = w[17 + n];
        // Units count from 1. A word outside 1 to 5 leaves the text empty, while DiUnits still
        // becomes the word less one, so 0 gives -1.
        s.DiUnitTexts[n] = unit >= 1 && unit <= 5 ? Selvar680DiUnitNames()[unit - 1] : QString();
        kinds[size_t(n)] = {s.DiIsState[n], s.DiUnitTexts[n]};
        s.DiPulseTexts[n] = Number(w[1 + n]);
        // The word counts hundredths: 250 is formatted as 2.5.
        s.DiUnitValueTexts[n] = Selvar680Format::FrequencyDigits(w[9 + n] / 100.0);  // 100.00 is no percentage
        s.DiUnits[n] = unit - 1;
        Keep(s, Selvar680Key("DI%1Pulse", n), w[1 + n], s.DiPulseTexts[n]);
        Keep(s, Selvar680Key("DI%1dimension", n), w[9 + n], s.DiUnitValueTexts[n]);
        Keep(s, Selvar680Key("DI%1Units", n), w[17 + n], s.DiUnits[n]);
    }
    KeepBits(s, w[0], s.DiTypes, [](size_t n) { return Selvar680Key("DI%1Type", n); });
    for (int r = 0; r < 4; ++r) {
        s.RoTypes[r] = Bit(w[25], r);
        s.RoOutputModes[r] = Bit(w[26], r);
    }
    KeepBits(s, w[25], s.RoTypes, [](size_t r) { return Selvar680Key("RO%1Type", r); });
    KeepBits(s, w[26], s.RoOutputModes, [](size_t r) { return Selvar680Key("RO%1OutMode", r); });
    s.RoPulseWidthText = Number(w[27]);
    Keep(s, "ROPulseWidth", w[27], s.RoPulseWidthText);
    // The kinds are stored as a complete set after the loop, and before the pulse input names are
    // worked out again.
    t.Meter.DiKinds = kinds;
    UpdateSelvar680PulseInputNames(t);
}

void DecodeEvents(T& t, const Words& w)
{
    S& s = t.Settings;
    Bits(w[0], s.EventAlarmEnabled);
    // Each event has two bits, giving 0 to 3. Events 0-7 lie in word 1 and events 8-11 in word 2,
    // so event 9 is read from bits 2 and 3 of word 2.
    for (int e = 0; e < 12; ++e)
        s.EventAlarmRelays[e] = e < 8 ? (w[1] >> (2 * e)) & 3 : (w[2] >> (2 * (e - 8))) & 3;
    s.RoAlarmOutputTimeText = Number(w[3]);
    KeepBits(s, w[0], s.EventAlarmEnabled, [](size_t e) { return Selvar680Key("EventAlarmCh%1", e); });
    // The word and mask must follow the same layout as the decoding above: event 9 is recorded
    // with word 2 and mask 0x000C.
    for (size_t e = 0; e < 12; ++e)
        Keep(s, Selvar680Key("EventAlarmOutputRO_%1", e), e < 8 ? w[1] : w[2], s.EventAlarmRelays[e], {},
             quint16(3u << (2 * (e % 8))));
    Keep(s, "ROOutPutTime", w[3], s.RoAlarmOutputTimeText);
}

void DecodeAlarmSwitches(T& t, const Words& w)
{
    t.Settings.AlarmEnabled = w[0] != 0;
    Bits(w[1], t.Settings.AlarmChannelEnabled);
    Keep(t.Settings, "AlarmEnabled", w[0], t.Settings.AlarmEnabled);
    KeepBits(t.Settings, w[1], t.Settings.AlarmChannelEnabled, [](size_t k) { return Selvar680Key("EnabledAlarmCh%1", k); });
}

void DecodeAlarmRules(T& t, const Words& w)
{
    S& s = t.Settings;
    // A channel takes five words: parameter, condition, setpoint, delay and output. The block of
    // 50 words has room for ten channels, so a larger ChannelCount would need a longer block.
    for (int k = 0; k < Selvar680Alarm::ChannelCount; ++k) {
        const int index = w[5 * k];
        s.AlarmParameterIndexes[k] = index;
        // The group is found by way of its name: the parameter index gives the group name, and
        // that name gives the position in the list of groups.
        s.AlarmGroups[k] = Selvar680Alarm::AlarmGroupIndex(Selvar680Alarm::AlarmGroupName(index));
        s.AlarmParameterNames[k] = Selvar680Alarm::AlarmParameterName(index, false, t.ModelIndex);
        // Conditions count from 1 in the register and from 0 here, so a word of 0 becomes -1.
        s.AlarmConditions[k] = w[5 * k + 1] - 1;
        s.AlarmSetpointTexts[k] = Selvar680Alarm::FormatAlarmSetpoint(index, w[5 * k + 2], t.ModelIndex);
        s.AlarmDelayTexts[k] = Number(w[5 * k + 3]);
        s.AlarmOutputs[k] = w[5 * k + 4];
        // Selvar680AlarmParameter reads the group, name and index of channel k back from the
        // settings, so those three must be set before this record.
        Keep(s, Selvar680Key("AlarmVar%1DataType", k), w[5 * k], Selvar680AlarmParameter(s, k));
        Keep(s, Selvar680Key("AlarmCondition%1", k), w[5 * k + 1], s.AlarmConditions[k]);
        // The setpoint's text (a percentage or not) follows the parameter it was read with.
        Keep(s, Selvar680Key("AlarmTarget%1", k), w[5 * k + 2], s.AlarmSetpointTexts[k], {index});
        Keep(s, Selvar680Key("AlarmDelay%1", k), w[5 * k + 3], s.AlarmDelayTexts[k]);
        Keep(s, Selvar680Key("AlarmOutputRO_%1", k), w[5 * k + 4], s.AlarmOutputs[k]);
    }
}

void DecodeNetModule(T& t, const Words& w)
{
    S& s = t.Settings;
    s.NetDhcp = w[0] == 1;
    // Five addresses of two words each fill words 1 to 10; address m = 2 is read from words 5 and
    // 6. The same offsets are used for the records below.
    for (qsizetype m = 0; m < 5; ++m)
        s.NetIpTexts[m] = Selvar680IPText(w[2 * m + 1], w[2 * m + 2]);
    s.NetModbusPortText = Number(w[11]);
    s.NetWebPortText = Number(w[12]);
    Keep(s, "MNet_AutoIP", w[0], s.NetDhcp);
    for (qsizetype m = 0; m < 5; ++m)
        KeepRun(s, QLatin1String(Selvar680NetIpKeys[m]), w, 2 * m + 1, 2, s.NetIpTexts[m]);
    Keep(s, "MNet_ModbusPort", w[11], s.NetModbusPortText);
    Keep(s, "MNet_WebPort", w[12], s.NetWebPortText);
}

void DecodeMac(T& t, const Words& w)
{
    QStringList pairs;
    // Each word gives two hex pairs, high byte first and padded with zeros: 0x00A1 becomes "00"
    // and "A1". Three words make the six pairs of the address. No record is kept of it.
    for (const uint16_t word : w)
        pairs << QStringLiteral("%1").arg(word >> 8, 2, 16, QLatin1Char('0')).toUpper()
              << QStringLiteral("%1").arg(word & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    t.Settings.NetMacText = pairs.join(QLatin1Char('-'));
    t.MacLabelVisible = true;
    t.MacValueVisible = true;
}

void DecodeWifiIp(T& t, const Words& w) { t.Settings.NetWifiIpText = Selvar680IPText(w[0], w[1]); }
void DecodeDescription(T& t, const Words& w)
{
    t.Settings.NetDescription = Selvar680RegisterText(w, 0, 15);
    KeepRun(t.Settings, QStringLiteral("MNet_DeviceDescription"), w, 0, 15, t.Settings.NetDescription);
}

void DecodeLanguage(T& t, const Words& w)
{
    t.Settings.NetLanguage = w[0];
    t.Settings.NetPassword = Selvar680RegisterText(w, 1, 6);
    Keep(t.Settings, "MNet_Language", w[0], t.Settings.NetLanguage);
    KeepRun(t.Settings, QStringLiteral("MNet_Password"), w, 1, 6, t.Settings.NetPassword);
    t.Meter.Secrets.MarkRead(QStringLiteral("MNet_Password"));
}

void DecodeMailAddresses(T& t, const Words& w)
{
    t.Settings.MailFrom = Selvar680RegisterText(w, 0, 15);
    KeepRun(t.Settings, QStringLiteral("MNet_MailFrom"), w, 0, 15, t.Settings.MailFrom);
    // The sender takes words 0-14, and the three recipients follow with 20 words each, from words
    // 15, 35 and 55, which fills the block of 75.
    for (qsizetype i = 0; i < 3; ++i) {
        t.Settings.MailTo[i] = Selvar680RegisterText(w, 15 + 20 * i, 20);
        KeepRun(t.Settings, Selvar680Key("MNet_MailTo%1", size_t(i)), w, 15 + 20 * i, 20, t.Settings.MailTo[i]);
    }
}

void DecodeMailServer(T& t, const Words& w)
{
    S& s = t.Settings;
    s.MailSubject = Selvar680RegisterText(w, 0, 15);
    s.MailServer = Selvar680RegisterText(w, 15, 20);
    s.SmtpUserName = Selvar680RegisterText(w, 35, 20);
    // From firmware "2.20" the password goes on past the interval and contents words.
    Words password = w.mid(55, 6);
    // The 73-word block adds words 63-72, making 16 password words instead of 6. They are joined
    // before decoding so that the text can run across the gap; a zero byte in the first part still
    // ends it.
    if (w.size() == 73)
        password += w.mid(63, 10);
    s.SmtpPassword = Selvar680RegisterText(password, 0, password.size());
    // The joined words need not be one unbroken run of the block, so KeepRun can't record them.
    s.Record.Record(QStringLiteral("MNet_SMTPUserPassword"), password, s.SmtpPassword);
    KeepRun(s, QStringLiteral("MNet_MailSubject"), w, 0, 15, s.MailSubject);
    KeepRun(s, QStringLiteral("MNet_MailServer"), w, 15, 20, s.MailServer);
    KeepRun(s, QStringLiteral("MNet_SMTPUserName"), w, 35, 20, s.SmtpUserName);
    t.Meter.Secrets.MarkRead(QStringLiteral("MNet_SMTPUserPassword"));
    s.MailIntervalText = Number(w[61]);
    Keep(s, "MNet_MailInterval", w[61], s.MailIntervalText);
    // Contents don't lie in bit order. Value and mask both take their bit from
    // Selvar680MailContentBits, so the record covers the bit that was decoded.
    for (int i = 0; i < 11; ++i)
        s.MailContents[i] = Bit(w[62], Selvar680MailContentBits[i]);
    KeepBits(s, w[62], s.MailContents, [](size_t i) { return QLatin1String(Selvar680MailContentKeys[i]); },
             [](size_t i) { return Selvar680MailContentBits[i]; });
}

}  // namespace

const QList<Selvar680GeneralRegister>& Selvar680GeneralRegisters()
{
    // The columns are register, text field, position field, offset and record key. One of the two
    // fields must be null, since DecodeGeneralRows looks at the text field first and otherwise
    // uses the position field.
    static const QList<Selvar680GeneralRegister> rows = {
        {0x0800, &S::DeviceAddressText, nullptr, 0, "Address"},
        {0x0801, nullptr, &S::Rs485Parity, 0, "Parity1"},
        {0x0802, nullptr, &S::ExtParity, 0, "Parity2"},
        {0x0803, &S::Rs485BaudText, nullptr, 0, "Baudrate1"},
        {0x0804, &S::ExtBaudText, nullptr, 0, "Baudrate2"},
        {0x0806, &S::PulseConstText, nullptr, 0, "EnergyPulseConst"},
        {0x0807, &S::PulseWidthText, nullptr, 0, "EnergyPulseWidth"},
        {0x0808, nullptr, &S::Do1PulseSource, 0, "DO1PulseUser"},
        {0x0809, nullptr, &S::Do2PulseSource, 0, "DO2PulseUser"},
        {0x080A, nullptr, &S::DemandType, 0, "DemandAlgorithmic"},
        {0x080B, &S::DemandCycleText, nullptr, 0, "DemandCycle"},
        {0x080C, &S::DemandSubCycleText, nullptr, 0, "DemandSubCycle"},
        {0x080D, nullptr, &S::DiSyncSource, 1, "DI_Syn_Sourse"},
        {0x080E, nullptr, &S::DiTriggerCondition, 0, "DI_TriggerContion"},
        {0x0831, &S::BacklightTimeText, nullptr, 0, "BackLightTime"},
        {0x0832, &S::CycleStartTimeText, nullptr, 0, "CycleStartTime"},
        {0x0833, &S::CycleShowTimeText, nullptr, 0, "CycleShowTime"},
        {0x0834, &S::PowerDecimalText, nullptr, 0, "PowerDecimal"},
        {0x0835, nullptr, &S::VarCalcMethod, 0, "QCalcMethod"},
        {0x0836, nullptr, &S::VarPfConvention, 0, "VARPFConvention"},
    };
    return rows;
}

QList<Selvar680Block> Selvar680SettingsBlocks()
{
    // A count must reach the highest word its decoder reads: DecodeUsers reads word 73 and so
    // needs 74. Register 0x0261 is listed with two lengths for one decoder, which tells them apart
    // by the size of the list.
    return {
        {0x0800, 15, DecodeGeneral},         {0x0831, 6, DecodeDisplay},        {0x083A, 1, DecodeNetModuleKind},
        {0x0887, 1, DecodeRatedVoltage},     {0x08AF, 1, DecodeSeals},          {0x083F, 74, DecodeUsers},
        {0x0889, 18, DecodeCts},             {0x080F, 28, DecodeInputsAndRelays}, {0x082D, 4, DecodeEvents},
        {0x082B, 2, DecodeAlarmSwitches},    {0x105B, 50, DecodeAlarmRules},    {0x0102, 13, DecodeNetModule},
        {0xF060, 3, DecodeMac},              {0x02B0, 2, DecodeWifiIp},         {0x0200, 15, DecodeDescription},
        {0x020F, 7, DecodeLanguage},         {0x0216, 75, DecodeMailAddresses}, {0x0261, 63, DecodeMailServer},
        {0x0261, 73, DecodeMailServer},
    };
}

QVariant Selvar680AlarmParameter(const TSelvar680Settings& s, int k)
{
    const QString& name = s.AlarmParameterNames[k];
    // The raw index is included just when the parameter has no name, so that two unnamed
    // parameters still compare as different. With a name the last element is -1.
    return QVariantList{s.AlarmGroups[k], name, name.isEmpty() ? s.AlarmParameterIndexes[k] : -1};
}

void AdoptSelvar680Users(TFormDeviceLogic& device, const QStringList& userEntries)
{
    // An unchanged list returns early and so keeps the values gathered so far. While logging is
    // active, the old users and their tables stay as they are.
    if (Shell().LoggingActive() || device.Users == userEntries)
        return;
    device.Users = userEntries;
    static constexpr struct {
        TLogCategory category;
        int values;
    } kTables[] = {{lcRealTime, 29}, {lcDemand, 30}, {lcEnergy, 12}, {lcEnergyTOU, 20}};
    // Each table is replaced by one row per user, filled with LogNoValue: three users give
    // lcEnergy three rows of 12. Old values are dropped, since a row is tied to a user by its
    // position alone.
    for (const auto& table : kTables)
        device.UserLogValues[table.category] = QList<QList<double>>(userEntries.size(), QList<double>(table.values, LogNoValue));
}

void UpdateSelvar680PulseInputNames(TFormSelvar680Form& device)
{
    const TSelvar680Settings& settings = device.Settings;
    const qsizetype inputs = qsizetype(settings.DiTypes.size());
    // Columns are added but not removed here, and existing ones keep their other fields. Both
    // lists must reach the number of inputs before the loop below indexes them.
    while (device.PulseInputColumns.size() < inputs)
        device.PulseInputColumns.append(TInputColumn{{}, {}, QStringLiteral("1"), {}, {}});
    device.LogCounterIsCounter.resize(inputs);
    for (qsizetype n = 0; n < inputs; ++n) {
        const Selvar680MeterReports::DiKind* kind = device.ReportedDiKind(int(n));
        // An input that does not log a count gets an empty name, but its column stays, so column n
        // still belongs to input n.
        device.PulseInputColumns[n].Name = device.DiLogsCount(int(n)) ? settings.PulseInputNames[n] : QString();
        // A DI whose kind is not reported logs an empty count (DecodeCounters), never a state.
        device.LogCounterIsCounter[n] = !kind || !kind->IsState;
    }
}

QString Selvar680IPText(uint16_t high, uint16_t low)
{
    // Each part is padded with spaces to three places: 0xC0A8 and 0x010A give "192.168.  1. 10".
    // Code that compares or parses the text must allow for those spaces.
    return QString::asprintf("%3d.%3d.%3d.%3d", high >> 8, high & 0xFF, low >> 8, low & 0xFF);
}

QString Selvar680RegisterText(const QList<uint16_t>& words, qsizetype first, qsizetype count)
{
    QString text;
    // Words hold two characters, high byte first. Reading ends at the first zero byte, after count
    // words or at the end of the list: 0x4142, 0x4300 gives "ABC".
    for (qsizetype i = first; i < first + count && i < words.size(); ++i) {
        for (const int byte : {words[i] >> 8, words[i] & 0xFF}) {
            if (byte == 0)
                return text;
            // The byte is taken as the character code itself, so values above 127 come out as
            // Latin-1.
            text += QChar(byte);
        }
    }
    return text;
}

// Start and count match the row of DecodeGeneral, whose word 5 is the password, so the request
// covers the whole general block and not just that register.
QString TFormSelvar680Form::MeterPasswordRead() const { return ReadRequest(0x0800, 15); }
