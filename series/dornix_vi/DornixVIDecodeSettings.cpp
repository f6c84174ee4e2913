#include "series/dornix_vi/DornixVICatalogue.h"
#include "series/dornix_vi/DornixVISettingsFile.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include "device/UnreportedFields.h"

#include <QByteArray>
#include <QLocale>
#include <QSet>

#include <initializer_list>
#include <utility>

namespace {

using F = TFormDornixVIForm;
using Words = QList<uint16_t>;
using K = DornixVIFieldKind;

// How a settings field takes its value from one word of a block.
enum class From {
    Word,       // the word as it is
    WordLess1,  // the word minus 1 (choices the meter counts from 1)
    IsOne,      // 1 when the word equals 1, else 0
    Bit,        // one bit of the word
};

struct WordField {
    QString key;
    int word;
    From from = From::Word;
    int bit = 0;
};

int ValueOf(const WordField& field, const Words& words)
{
    const int word = words[field.word];
    switch (field.from) {
    case From::Word: return word;
    case From::WordLess1: return word - 1;
    case From::IsOne: return word == 1 ? 1 : 0;
    case From::Bit: return (word >> field.bit) & 1;
    }
    return word;
}

// The value lands in the field as its kind holds it: a text field gets the decimal text.
void Store(DornixVISettings& settings, const QString& key, int value)
{
    switch (DornixVISettings::Field(key).kind) {
    case K::Text:
        settings.SetText(key, QString::number(value));
        break;
    case K::Flag:
        settings.SetFlag(key, value != 0);
        break;
    default:
        settings.SetChoice(key, value);
        break;
    }
}

// Each field keeps the word it came from (one bit of it for a bit field), so that it goes back so.
void Apply(DornixVISettings& settings, const Words& words, const QList<WordField>& fields)
{
    for (const WordField& field : fields) {
        Store(settings, field.key, ValueOf(field, words));
        settings.Decoded(field.key, {words[field.word]}, {},
                         field.from == From::Bit ? quint16(1u << field.bit) : quint16(0xFFFF));
    }
}

QList<WordField> Bits(std::initializer_list<const char*> keys, int word, int firstBit = 0)
{
    QList<WordField> fields;
    int bit = firstBit;
    for (const char* key : keys)
        fields.append({QLatin1String(key), word, From::Bit, bit++});
    return fields;
}

// Characters of the words of each range (inclusive), high byte first, cut before the first NUL.
// Bytes outside printable ASCII are kept as the meter sent them (Latin-1).
QString ByteText(const Words& words, std::initializer_list<std::pair<int, int>> ranges)
{
    QByteArray bytes;
    for (const auto& [first, last] : ranges)
        for (int i = first; i <= last; ++i)
            bytes.append(char(words[i] >> 8)).append(char(words[i] & 0xFF));
    const qsizetype nul = bytes.indexOf('\0');
    return QString::fromLatin1(nul >= 0 ? bytes.left(nul) : bytes);
}

// Four octets from the high and low bytes of two words, each right-aligned in three places.
QString IPText(const Words& words, int first)
{
    return QString::asprintf("%3d.%3d.%3d.%3d", words[first] >> 8, words[first] & 0xFF, words[first + 1] >> 8,
                             words[first + 1] & 0xFF);
}

// Three words as twelve upper-case hexadecimal digits in pairs joined by "-".
QString MacText(const Words& words, int first)
{
    QStringList pairs;
    for (int i = first; i < first + 3; ++i) {
        pairs << QStringLiteral("%1").arg(words[i] >> 8, 2, 16, QLatin1Char('0')).toUpper();
        pairs << QStringLiteral("%1").arg(words[i] & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    }
    return pairs.join(QLatin1Char('-'));
}

// The five addresses of a network module from its word 1 on: address, mask, gateway, two DNS.
void ApplyIPGroup(DornixVISettings& settings, const Words& words, const QString& prefix)
{
    static const char* const names[] = {"IPAddr", "SubnetMask", "Gateway", "DNS1", "DNS2"};
    for (int i = 0; i < 5; ++i) {
        const QString key = prefix + QLatin1String(names[i]);
        settings.SetText(key, IPText(words, 1 + 2 * i));
        settings.Decoded(key, words.mid(1 + 2 * i, 2));
    }
}

// A text of the words of each range, as ByteText makes it, kept with those words.
void SetByteText(DornixVISettings& settings, const QString& key, const Words& words,
                 std::initializer_list<std::pair<int, int>> ranges)
{
    settings.SetText(key, ByteText(words, ranges));
    Words held;
    for (const auto& [first, last] : ranges)
        held += words.mid(first, last - first + 1);
    settings.Decoded(key, held);
}

// One decimal place with the user's decimal separator and no grouping, as the pages edit it.
QString OneDecimal(double value)
{
    return QString::asprintf("%.1f", value).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// --- option words and module MAC -----------------------------------------------------------------


void DecodeSetpointsAgain(F& form);

// The option came: the setpoints on a frequency are decoded again by it.
void DecodeFrequencyOption(F& form, const Words& words)
{
    form.Meter.FrequencyOption = words[0];
    DecodeSetpointsAgain(form);
}

void DecodeNetModuleMac(F& form, const Words& words)
{
    form.Meter.NetModuleMac = MacText(words, 0);
    form.Meter.NetModuleMacVisible.fill(true);
}

// --- meter status and I/O modules ------------------------------------------------------------------

void DecodeMeterStatus(F& form, const Words& words)
{
    for (int module = 0; module < int(form.Meter.IOModulePresent.size()); ++module)
        form.Meter.IOModulePresent[module] = (words[8] >> module) & 1;
    form.Meter.IOModulesReported = true;
    form.RefreshInputColumnNames();
}

// An I/O module's place in the block: the mask of its input types, then its pulse constant and
// the fields of its kind in consecutive words.
struct ModuleLayout {
    const char* name;
    int kind;  // 1 ZRQ-IO1x, 2 ZRQ-IO2x, 3 ZRQ-IO3x
    int maskWord;
    DornixVIModule module;
};

constexpr ModuleLayout kModules[] = {
    {"M11", 1, 0, ModuleM11},  {"M21", 2, 5, ModuleM21},  {"M31", 3, 12, ModuleM31},
    {"M12", 1, 18, ModuleM12}, {"M22", 2, 23, ModuleM22}, {"M32", 3, 30, ModuleM32},
};

const QList<WordField>& IOModuleFields()
{
    static const QList<WordField> fields = [] {
        QList<WordField> t;
        for (const ModuleLayout& m : kModules) {
            const QString prefix = QLatin1String(m.name) + QLatin1Char('_');
            const int inputs = m.kind == 1 ? 6 : 4;
            for (int i = 0; i < inputs; ++i)
                t.append({prefix + QStringLiteral("DI%1Type").arg(i + 1), m.maskWord, From::Bit, i});
            QList<const char*> tail = {"DIPulseConst"};
            if (m.kind == 2)
                tail += {"DOType", "DOPulseWidth", "DO1Output", "DO2Output", "AOType"};
            else
                tail += {"ROType", "ROOutput", "ROMomentaryOnTime"};
            if (m.kind == 3)
                tail += "AIType";
            for (int i = 0; i < tail.size(); ++i)
                t.append({prefix + QLatin1String(tail[i]), m.maskWord + 1 + i});
        }
        t += {{QStringLiteral("M21_AO1Object"), 36}, {QStringLiteral("M21_AO2Object"), 37},
              {QStringLiteral("M22_AO1Object"), 38}, {QStringLiteral("M22_AO2Object"), 39}};
        return t;
    }();
    return fields;
}

// The raw words the pages and the logging names read, from the block's words.
DornixVIIOModuleWords IOModuleWordsOf(const Words& words)
{
    DornixVIIOModuleWords raw;
    for (const ModuleLayout& m : kModules)
        raw.DITypeMask[m.module] = words[m.maskWord];
    raw.AOType = {words[11], words[29]};
    raw.AOObject = {{{words[36], words[37]}, {words[38], words[39]}}};
    raw.AIType = {words[17], words[35]};
    return raw;
}

void DecodeIOModules(F& form, const Words& words)
{
    Apply(form.Settings, words, IOModuleFields());
    form.RefreshInputColumnNames();

    const QList<DornixVIPulseChannel>& channels = DornixVIPulseChannels();
    form.LogCounterIsCounter.resize(channels.size());
    for (qsizetype i = 0; i < channels.size(); ++i)
        form.LogCounterIsCounter[i] = form.Settings.Choice(channels[i].typeKey) != 0;
}

// Four analog outputs of nine words each: slope, four input points in the unit of the output's
// parameter, four output points in mA or V by the module's output type. The parameter and type are
// the I/O-module block's (0x109E): until the meter reported it (or refused it as lacking: its
// default, no module), the points show blank and convert nothing; they are decoded again from
// their words when it comes (DecodeAnalogOutputPointsAgain).
constexpr uint16_t kIOModuleBlock = 0x109E;
constexpr int kIOModuleCount = 40;
constexpr uint16_t kAnalogOutputBlock = 0x10D0;
const char* const kAnalogOutputs[] = {"M21_AO1", "M21_AO2", "M22_AO1", "M22_AO2"};

QString AnalogOutputPointKey(int o, int p, bool input)
{
    return QLatin1String(kAnalogOutputs[o])
        + (input ? QStringLiteral("InputPoint%1").arg(p) : QStringLiteral("OutputPoint%1").arg(p));
}

// Output o's (0-3) point p (1-4), input or output, from its word, as the I/O-module block the
// meter reported gives its parameter or type; blank while it has not.
void DecodeAnalogOutputPoint(F& form, int o, int p, bool input, quint16 word)
{
    DornixVISettings& s = form.Settings;
    const QString key = AnalogOutputPointKey(o, p, input);
    const bool known = form.KnownWords(kIOModuleBlock, kIOModuleCount).has_value();
    const DornixVIIOModuleWords raw = form.IOModuleWords();
    if (input) {
        const int object = raw.AOObject[o / 2][o % 2];
        s.SetText(key, known ? form.Parser().HeldParameterText(object, word) : QString());
        s.Decoded(key, {word}, form.SetpointContext(object));
    } else {
        const int type = raw.AOType[o / 2];
        s.SetText(key, known ? form.Format().FormatAnalogOutputValue(type, word) : QString());
        s.Decoded(key, {word}, {type});
    }
}

// The register of the word output o's point p is read from.
uint16_t AnalogOutputPointRegister(int o, int p, bool input)
{
    return uint16_t(kAnalogOutputBlock + 9 * o + (input ? 0 : 4) + p);
}

void DecodeAnalogOutputScaling(F& form, const Words& words)
{
    DornixVISettings& s = form.Settings;
    for (int o = 0; o < 4; ++o) {
        const int g = 9 * o;
        const QString prefix = QLatin1String(kAnalogOutputs[o]);
        s.SetChoice(prefix + QStringLiteral("Slope"), words[g] - 1);
        s.Decoded(prefix + QStringLiteral("Slope"), {words[g]});
        for (int p = 1; p <= 4; ++p) {
            DecodeAnalogOutputPoint(form, o, p, true, words[g + p]);
            DecodeAnalogOutputPoint(form, o, p, false, words[g + 4 + p]);
        }
    }
    if (form.KnownWords(kIOModuleBlock, kIOModuleCount))
        form.AnalogOutputCurvesKnown = true;
}

// The I/O-module block came: the analog outputs' points the meter behind the window reported
// (block 0x10D0) are decoded again by its parameters and types, each while it still holds what its
// word decoded to; those the user or a file changed since keep theirs.
void DecodeAnalogOutputPointsAgain(F& form)
{
    DornixVISettings& s = form.Settings;
    bool again = false;
    for (int o = 0; o < 4; ++o)
        for (int p = 1; p <= 4; ++p)
            for (const bool input : {true, false}) {
                const QString key = AnalogOutputPointKey(o, p, input);
                const std::optional<QList<quint16>> words =
                    s.Words.ReadByCame(key, s.Value(key), form.ReportedWord(AnalogOutputPointRegister(o, p, input)));
                if (!words)
                    continue;
                DecodeAnalogOutputPoint(form, o, p, input, words->first());
                again = true;
            }
    if (again)
        form.AnalogOutputCurvesKnown = true;
}

// --- general settings --------------------------------------------------------------------------------

const QList<WordField>& GeneralFields()
{
    static const QList<WordField> fields = {
        {QStringLiteral("Address"), 1},
        {QStringLiteral("Baudrate"), 2},
        {QStringLiteral("CurrentWiring"), 4},
        {QStringLiteral("DOPulseConstP"), 10},
        {QStringLiteral("DOPulseConstQ"), 11},
        {QStringLiteral("BacklightTime"), 12},
        {QStringLiteral("DemandPeriod"), 13},
        {QStringLiteral("DemandCalculationMethod"), 14, From::WordLess1},
        {QStringLiteral("DemandAlgorithmic"), 14},
        {QStringLiteral("IaDirection"), 18},
        {QStringLiteral("IbDirection"), 19},
        {QStringLiteral("IcDirection"), 20},
        {QStringLiteral("VARPFConvention"), 21},
        {QStringLiteral("EnergyMode"), 23},
        {QStringLiteral("PowerQCalculationMethod"), 24},
        {QStringLiteral("EnergyReadingType"), 25},
        {QStringLiteral("ModuleSOEEnabled"), 27},
    };
    return fields;
}

void DecodeGeneral(F& form, const Words& words)
{
    DornixVISettings& s = form.Settings;

    // The write gate compares with the meter's password; a network peer is not shown it.
    const QString password = QString::number(words[0]).rightJustified(4, QLatin1Char('0'));
    form.MeterPassword = password;
    form.Meter.MeterAddress = words[1];
    s.SetText(QStringLiteral("Password"), form.IsNetworkConnection() ? QString() : password);
    s.Decoded(QStringLiteral("Password"), {words[0]});

    Apply(s, words, GeneralFields());

    const int wiring = words[3];
    s.SetChoice(QStringLiteral("VoltageWiring"), wiring);
    s.Decoded(QStringLiteral("VoltageWiring"), {words[3]});
    form.Meter.LineToLineWiring = wiring == 2 || wiring == 3;

    const double ptPrimary = ((quint32(words[5]) << 16) | words[6]) / 10.0;
    const double ptSecondary = words[7] / 10.0;
    s.SetText(QStringLiteral("PT1"), OneDecimal(ptPrimary));
    s.SetText(QStringLiteral("PT2"), OneDecimal(ptSecondary));
    s.Decoded(QStringLiteral("PT1"), {words[5], words[6]});
    s.Decoded(QStringLiteral("PT2"), {words[7]});
    form.TakeRatios(words[5], words[6], words[7], words[8], words[9]);
    s.SetText(QStringLiteral("CT1"), QString::number(words[8]));
    s.SetText(QStringLiteral("CT2"), QString::number(words[9]));
    s.Decoded(QStringLiteral("CT1"), {words[8]});
    s.Decoded(QStringLiteral("CT2"), {words[9]});
    form.Meter.CT2Word = words[9];
}

void DecodeRealTimeFlag(F& form, const Words& words)
{
    form.Settings.SetChoice(QStringLiteral("RTReadingFlag"), words[0]);
    form.Settings.Decoded(QStringLiteral("RTReadingFlag"), {words[0]});
    form.Meter.RealTimeIsPrimary = words[0] == 1;
}

const QList<WordField>& SealFields()
{
    static const QList<WordField> fields =
        Bits({"SealsCommCh1", "SealsCommCh2", "SealsDeviceRunTime", "SealsDICounters", "SealsClockandTOU"}, 1);
    return fields;
}

void DecodeRealTimeFlagAndSeals(F& form, const Words& words)
{
    DecodeRealTimeFlag(form, words);
    Apply(form.Settings, words, SealFields());
}

// --- alarm rules ---------------------------------------------------------------------------------------

constexpr int kAlarmRules = 16;

int AlarmRuleWord(int rule) { return 8 + 5 * (rule - 1); }

const QList<WordField>& AlarmFields()
{
    static const QList<WordField> fields = [] {
        QList<WordField> t = {{QStringLiteral("AlarmEnabled"), 0, From::IsOne},
                              {QStringLiteral("BacklightFlickerEnabled"), 1, From::IsOne}};
        for (int n = 1; n <= kAlarmRules; ++n) {
            const QString rule = QStringLiteral("AlarmRule%1").arg(n);
            const int b = AlarmRuleWord(n);
            t.append({rule + QStringLiteral("Enabled"), 2, From::Bit, n - 1});
            for (int d = 1; d <= 4; ++d)
                t.append({rule + QStringLiteral("ToDO%1").arg(d), 3 + d, From::Bit, n - 1});
            t.append({rule + QStringLiteral("Items"), b});
            t.append({rule + QStringLiteral("Operator"), b + 1, From::WordLess1});
            t.append({rule + QStringLiteral("ToRO"), b + 4});
        }
        for (int pair = 0; pair < kAlarmRules / 2; ++pair)
            t.append({QStringLiteral("AlarmRule%1And%2").arg(2 * pair + 1).arg(2 * pair + 2), 3, From::Bit, pair});
        return t;
    }();
    return fields;
}

void DecodeAlarms(F& form, const Words& words)
{
    Apply(form.Settings, words, AlarmFields());
    const DornixVIFormat& format = form.Format();
    const DornixVIParse parse = form.Parser();
    for (int n = 1; n <= kAlarmRules; ++n) {
        const QString rule = QStringLiteral("AlarmRule%1").arg(n);
        const int b = AlarmRuleWord(n);
        DornixVISettings& s = form.Settings;
        s.SetText(rule + QStringLiteral("TargetValue"), parse.HeldParameterText(words[b], words[b + 2]));
        s.Decoded(rule + QStringLiteral("TargetValue"), {words[b + 2]}, form.SetpointContext(words[b]));
        s.SetText(rule + QStringLiteral("Delay"), format.FormatAlarmDelay(words[b + 3]));
        s.Decoded(rule + QStringLiteral("Delay"), {words[b + 3]});
    }
}

// The setpoints (alarm rules' and analog outputs' input points) a block brought before the ratios
// that scale them were known, decoded again now they are; those the user changed since keep theirs.
// A setpoint on a frequency is decoded again by the frequency option as it is now (a block that
// names no ratio), while it holds what the meter's word decoded to.
void DecodeSetpointsAgain(F& form)
{
    DornixVISettings& s = form.Settings;
    const DornixVIParse parse = form.Parser();
    const auto again = [&](const QString& key, int code, uint16_t reg) {
        const QVariantList context = form.SetpointContext(code);
        const std::optional<quint16> reported = form.ReportedWord(reg);
        const std::optional<QList<quint16>> words = form.ReadByFrequencyOption(code)
                                                        ? s.Words.ReadByCame(key, s.Value(key), reported)
                                                        : s.Words.CameSince(key, s.Value(key), context, reported);
        if (!words)
            return;
        s.SetText(key, parse.HeldParameterText(code, words->first()));
        s.Decoded(key, *words, context);
    };
    for (int n = 1; n <= kAlarmRules; ++n) {
        const QString rule = QStringLiteral("AlarmRule%1").arg(n);
        again(rule + QStringLiteral("TargetValue"), s.Choice(rule + QStringLiteral("Items")),
              uint16_t(0x1046 + AlarmRuleWord(n) + 2));
    }
    // An analog output's points wait for the I/O-module block that names their parameters.
    if (!form.KnownWords(kIOModuleBlock, kIOModuleCount))
        return;
    for (int o = 0; o < 4; ++o) {
        const QString prefix = QLatin1String(kAnalogOutputs[o]);
        for (int p = 1; p <= 4; ++p)
            again(AnalogOutputPointKey(o, p, true), s.Choice(prefix + QStringLiteral("Object")),
                  AnalogOutputPointRegister(o, p, true));
    }
}

// --- network modules ------------------------------------------------------------------------------------

const QList<WordField>& NetModuleFields()
{
    static const QList<WordField> fields = {{QStringLiteral("MNet_AutoIP"), 0, From::IsOne},
                                            {QStringLiteral("MNet_ModbusPort"), 11},
                                            {QStringLiteral("MNet_WebPort"), 12}};
    return fields;
}

void DecodeNetModule(F& form, const Words& words)
{
    Apply(form.Settings, words, NetModuleFields());
    ApplyIPGroup(form.Settings, words, QStringLiteral("MNet_"));
}

void DecodeDescription(F& form, const Words& words)
{
    SetByteText(form.Settings, QStringLiteral("MNet2_DeviceDescription"), words, {{0, 14}});
}

void DecodeWebAccess(F& form, const Words& words)
{
    form.Settings.SetChoice(QStringLiteral("MNet2_Language"), words[0]);
    form.Settings.Decoded(QStringLiteral("MNet2_Language"), {words[0]});
    SetByteText(form.Settings, QStringLiteral("MNet2_Password"), words, {{1, 6}});
    form.Meter.Secrets.MarkRead(QStringLiteral("MNet2_Password"));
}

void DecodeMailAddresses(F& form, const Words& words)
{
    DornixVISettings& s = form.Settings;
    SetByteText(s, QStringLiteral("MNet2_MailFrom"), words, {{0, 14}});
    SetByteText(s, QStringLiteral("MNet2_MailTo1"), words, {{15, 34}});
    SetByteText(s, QStringLiteral("MNet2_MailTo2"), words, {{35, 54}});
    SetByteText(s, QStringLiteral("MNet2_MailTo3"), words, {{55, 74}});
}

const QList<WordField>& MailFields()
{
    static const QList<WordField> fields = [] {
        QList<WordField> t = {{QStringLiteral("MNet2_MailInterval"), 61}};
        t += Bits({"MNet2_Mail_TOUBillEvent", "MNet2_Mail_SOEEvent", "MNet2_Mail_AlarmEvent"}, 62, 0);
        t += Bits({"MNet2_Mail_TOUCurrMonth", "MNet2_Mail_SOERecord", "MNet2_Mail_AlarmRecord",
                   "MNet2_Mail_MaxandMin", "MNet2_Mail_Sequence", "MNet2_Mail_Harmonics", "MNet2_Mail_Energy",
                   "MNet2_Mail_RealTimeMetering"},
                  62, 8);
        return t;
    }();
    return fields;
}

void DecodeMail(F& form, const Words& words)
{
    DornixVISettings& s = form.Settings;
    SetByteText(s, QStringLiteral("MNet2_MailSubject"), words, {{0, 14}});
    SetByteText(s, QStringLiteral("MNet2_MailServer"), words, {{15, 34}});
    SetByteText(s, QStringLiteral("MNet2_SMTPUserName"), words, {{35, 54}});
    Apply(s, words, MailFields());
    // The long layout continues the SMTP password in words 63-72.
    const QString smtpPassword = QStringLiteral("MNet2_SMTPUserPassword");
    if (words.size() > 63)
        SetByteText(s, smtpPassword, words, {{55, 60}, {63, 72}});
    else
        SetByteText(s, smtpPassword, words, {{55, 60}});
    form.Meter.Secrets.MarkRead(QStringLiteral("MNet2_SMTPUserPassword"));
}

const QList<WordField>& BACnetFields()
{
    static const QList<WordField> fields = {{QStringLiteral("MBACnet_AutoIP"), 0, From::IsOne},
                                            {QStringLiteral("MBACnet_BACnetPort"), 11},
                                            {QStringLiteral("MBACnet_NodeAddr"), 12},
                                            {QStringLiteral("MBACnet_MaxInfoFrames"), 14}};
    return fields;
}

void DecodeBACnetModule(F& form, const Words& words)
{
    Apply(form.Settings, words, BACnetFields());
    ApplyIPGroup(form.Settings, words, QStringLiteral("MBACnet_"));
    // A code no rate names shows and goes back as the meter's number.
    form.Settings.SetText(QStringLiteral("MBACnet_Baudrate"),
                          kDornixVIBACnetBaudrates.value(words[13], QString::number(words[13])));
    form.Settings.Decoded(QStringLiteral("MBACnet_Baudrate"), {words[13]});
    form.Meter.BACnetModuleMac = MacText(words, 17);
}

}  // namespace

void TFormDornixVIForm::TakeRatios(quint16 pt1High, quint16 pt1Low, quint16 pt2, quint16 ct1, quint16 ct2,
                                   bool written)
{
    // The meter's own states before the first general write queued since its block came.
    if (!written)
        Meter.RatiosBeforeWrite.reset();
    else if (!Meter.RatiosBeforeWrite) {
        const bool reported = ReportedWords(GeneralBlock, GeneralBlockCount).has_value();
        const auto state = [reported](const std::optional<double>& ratio, double secondary) {
            return StateOfRatio(reported, ratio.value_or(std::numeric_limits<double>::quiet_NaN()), secondary);
        };
        const RatioState ct = Meter.InputCodeReported ? state(Meter.CtRatio, Meter.CtSecondary) : RatioState::NotReported;
        Meter.RatiosBeforeWrite = std::pair(state(Meter.PtRatio, Meter.PtSecondary), ct);
    }
    Meter.RatioWords = std::array<quint16, 5>{pt1High, pt1Low, pt2, ct1, ct2};
    DeriveRatios();
}

std::optional<int> TFormDornixVIForm::ReportedInputCode(std::optional<int> code) const
{
    // Below "3.01" the meters have no current-input option.
    if (code || !FirmwareFrom("3.01"))
        return code.value_or(0);
    // A block refused as lacking counts as reported with its default (code 0, a 5 A input).
    const std::optional<QList<uint16_t>> words = KnownWords(CurrentInputBlock, 1);
    return words ? std::optional<int>(words->first()) : std::nullopt;
}

void TFormDornixVIForm::DeriveRatios(std::optional<int> reported)
{
    const std::optional<int> known = ReportedInputCode(reported);
    const int code = known.value_or(0);
    Meter.InputCodeReported = known.has_value();
    Meter.CurrentInputCode = code;
    Meter.CurrentInput333 = code == 333;
    Meter.CurrentInput100 = code == 100;
    Meter.PtRatio.reset();
    Meter.CtRatio.reset();
    if (!Meter.RatioWords)
        return;
    const auto [pt1High, pt1Low, pt2, ct1, ct2] = *Meter.RatioWords;
    const double ptPrimary = ((quint32(pt1High) << 16) | pt1Low) / 10.0;
    Meter.PtSecondary = pt2 / 10.0;
    // A secondary of 0 forms no ratio: none is known, not the one a block before formed.
    const auto ratioOf = [](double ratio) { return RatioKnown(ratio) ? std::optional<double>(ratio) : std::nullopt; };
    Meter.PtRatio = ratioOf(ReportedRatio(ptPrimary, Meter.PtSecondary));
    // Current inputs of 333 mV, 100 mA and 200 mA have no CT secondary of their own.
    const bool fixedSecondary = code == 333 || code == 100 || code == 200;
    Meter.CtSecondary = fixedSecondary ? 1.0 : double(ct2);
    // The CT ratio waits for the current input: which divisor counts is not known before it.
    Meter.CtRatio = Meter.InputCodeReported ? ratioOf(ReportedRatio(ct1, Meter.CtSecondary)) : std::nullopt;
}

QVariantList TFormDornixVIForm::SetpointContext(int code) const
{
    const auto of = [this](uint16_t block, const QVariant& value) {
        if (!FirmwareFrom("3.01") || ReportedWords(block, 1))
            return value;
        return KnownWords(block, 1) ? FieldWords::MadeByDefault(value) : FieldWords::NotKnown();
    };
    const QVariant ct = Meter.CtRatio ? of(CurrentInputBlock, *Meter.CtRatio) : FieldWords::NotKnown();
    QVariant option = 0;
    if (ReadByFrequencyOption(code))
        option = Meter.FrequencyOption ? of(FrequencyOptionBlock, *Meter.FrequencyOption) : FieldWords::NotKnown();
    return {code, FieldWords::KnownOr(Meter.PtRatio), ct, option};
}

bool TFormDornixVIForm::ReadByFrequencyOption(int code) const
{
    const DornixVIParameterCode* row = DornixVICatalogue::ParameterCode(code);
    return row && FirmwareFrom(row->fromFirmware) && row->conversion == DornixVIConversion::Frequency;
}

void TFormDornixVIForm::DeriveFrequencyOption()
{
    // Below "3.01" the meters have no frequency option.
    if (!FirmwareFrom("3.01")) {
        Meter.FrequencyOption = 0;
        return;
    }
    const std::optional<QList<uint16_t>> words = KnownWords(FrequencyOptionBlock, 1);
    Meter.FrequencyOption = words ? std::optional<qint32>(words->first()) : std::nullopt;
}

DornixVIIOModuleWords TFormDornixVIForm::IOModuleWords() const
{
    return IOModuleWordsOf(KnownWords(kIOModuleBlock, kIOModuleCount).value_or(Words(kIOModuleCount, 0)));
}

void TFormDornixVIForm::ReadRefusedAsLacking(uint16_t first, int count)
{
    const auto covers = [&](uint16_t block) { return first <= block && block < first + count; };
    if (FirmwareFrom("3.01") && covers(CurrentInputBlock)) {
        DeriveRatios();
        DecodeSetpointsAgain(*this);
    }
    if (FirmwareFrom("3.01") && covers(FrequencyOptionBlock)) {
        DeriveFrequencyOption();
        DecodeSetpointsAgain(*this);
    }
    // No I/O module (unless the meter reported the block since the moment: its words stand): the
    // module fields are those of a meter without the block, never a former meter's, and the analog
    // outputs' points read by the parameters and types of the meter's record.
    if (covers(kIOModuleBlock)) {
        const std::optional<Words> modules = KnownWords(kIOModuleBlock, kIOModuleCount);
        if (modules && !ReportedWords(kIOModuleBlock, kIOModuleCount))
            DecodeIOModules(*this, *modules);
        DecodeAnalogOutputPointsAgain(*this);
    }
    RefusedDataLogHeaders(*this, first, count);
}

namespace {

// The fields of the meter's blocks, found from their decoders; passwords go to no file as words.
const DecodedFields& BlockFields()
{
    static const DecodedFields found = FindKeyedDecodedFields<F>(
        DornixVIBlocks(), [](const QString& key) { return DornixVIKeyIsSecret(key) || DornixVIKeyIsWrittenOnly(key); });
    return found;
}

}  // namespace

bool DornixVIFieldOfBlockWords(const QString& key) { return BlockFields().NeverBlankFromTheMeter(key); }

bool DornixVITextMayBeBlankFromTheMeter(const QString& key) { return BlockFields().mayBeBlank.contains(key); }

QStringList TFormDornixVIForm::SettingsFieldsNotReported() const
{
    return ::FieldsOfBlocksNotReported(*this, BlockFields().fields, Settings.Words,
                                       [this](const QString& key) { return HoldsTheWindowsDefault(Settings, key); });
}

QList<DornixVIBlock> DornixVISettingsBlocks()
{
    return {
        // The ratios are made again by the code from the general block's words they came from.
        {F::CurrentInputBlock, 2,
         [](F& f, const Words& w) {
             f.DeriveRatios(w[0]);
             DecodeSetpointsAgain(f);
         }},
        {F::FrequencyOptionBlock, 1, DecodeFrequencyOption},
        {0xF060, 3, DecodeNetModuleMac},
        {0x102E, 10, DecodeMeterStatus},
        {0x1000, 29,
         [](F& f, const Words& w) {
             DecodeGeneral(f, w);
             DecodeSetpointsAgain(f);
         }},
        // Communication channels and the general extras copy their words into fields.
        {0x0FFD, 3, [](F& f, const Words& w) { Apply(f.Settings, w, {{"Protocol", 1}, {"Parity1", 2}}); }},
        {0x0FFF, 1, [](F& f, const Words& w) { Apply(f.Settings, w, {{"Parity1", 0}}); }},
        {0x1030, 1, [](F& f, const Words& w) { Apply(f.Settings, w, {{"Parity2", 0}}); }},
        {0x1038, 1, [](F& f, const Words& w) { Apply(f.Settings, w, {{"Protocol2", 0}}); }},
        {0x102F, 1, [](F& f, const Words& w) { Apply(f.Settings, w, {{"Baudrate2", 0}}); }},
        {0x102F, 4,
         [](F& f, const Words& w) {
             f.Meter.MeterAddress2 = w[2];
             Apply(f.Settings, w, {{"Baudrate2", 0}, {"Parity2", 1}, {"Address2", 2}});
         }},
        {0x101D, 1, DecodeRealTimeFlag},
        {0x101D, 3, DecodeRealTimeFlagAndSeals},
        {0x1020, 1, [](F& f, const Words& w) { Apply(f.Settings, w, {{"DemandSubCycle", 0}}); }},
        {0x102C, 2, [](F& f, const Words& w) { Apply(f.Settings, w, {{"RatedLoadWatt", 0}, {"LoadPercentage", 1}}); }},
        {0x109E, 40,
         [](F& f, const Words& w) {
             DecodeIOModules(f, w);
             DecodeAnalogOutputPointsAgain(f);
         }},
        {0x10D0, 36, DecodeAnalogOutputScaling},
        {0x1046, 88, DecodeAlarms},
        {0x0102, 13, DecodeNetModule},
        {0x0200, 15, DecodeDescription},
        {0x020F, 7, DecodeWebAccess},
        {0x0216, 75, DecodeMailAddresses},
        {0x0261, 63, DecodeMail},
        {0x0261, 73, DecodeMail},
        {0x0400, 20, DecodeBACnetModule},
    };
}

QString TFormDornixVIForm::MeterPasswordRead() const { return ReadRequest(GeneralBlock, GeneralBlockCount); }
