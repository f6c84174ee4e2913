// A register's end words, as the meter shows and files them, go back to the meter as those words.
//
// A meter's page and the older program's files show a word of a register scaled by ratios with the
// digits of its quantity's magnitude: 65535 of a voltage in tenths at PT 1 (6553.5 V) shows "6554".
// Over every scaled quantity of the series that scale setpoints by ratios, at every ratio pair of
// the settings properties' table, each end word (0, 1, 0x7FFE-0x8001, 0xFFFE, 0xFFFF) is filed
// with those digits and sent back through the series' own encoder; so are texts another meter's
// ratios showed near an end, and texts past an end. One rule judges each held (filed) text:
// within the register it goes as its nearest word; past an end it goes as that end where it lies
// within half a step of it (the end is its nearest word) or within the precision it is written
// to, and is refused as out of range further past, never cut to the end. An edit of a text the
// page shows is never refused as out of range. Fixed steps (tenths, thousandths, 20 ms) of 16 and
// 32 bits go through the kit's one reader of steps, taken over the same way.
//
// The seed (NORVEXA_SEED, NORVEXA_PROPERTY_RUNS) draws the other meter's ratios and how far past an
// end a text lies.

#include "device/EntryCheck.h"
#include "device/ScaledReading.h"
#include "series/dornix/DornixFormat.h"
#include "series/dornix/DornixSettings.h"
#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/frmDornixTNForm.h"
#include "series/dornix_vi/DornixVICatalogue.h"
#include "series/dornix_vi/DornixVIFormat.h"
#include "series/dornix_vi/DornixVIParse.h"
#include "series/dornix_z/DornixZFormat.h"
#include "series/dornix_z/DornixZSettings.h"

#include "app/foundation/glbMain.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/PropertySeed.h"
#include "tests/support/RegisterWords.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>

namespace {

using EntryCheck::Origin;

// The ratios meters are set to (the settings properties' table): CT primary over a 5 A or 1 A
// secondary; PT primary over 100, 110 or 400 V, or 1 for a meter wired direct.
struct Ratios {
    double pt, ct;
    QString name;
};

std::vector<Ratios> RatioTable()
{
    std::vector<double> pts{1};
    QStringList ptNames{QStringLiteral("PT direct")};
    for (const int primary : {100, 380, 400, 690, 10000, 35000})
        for (const int secondary : {100, 110, 400}) {
            pts.push_back(double(primary) / secondary);
            ptNames << QStringLiteral("PT %1/%2").arg(primary).arg(secondary);
        }
    std::vector<Ratios> table;
    for (const int primary : {5, 50, 150, 200, 600, 1000, 2000, 5000})
        for (const int secondary : {5, 1})
            for (size_t p = 0; p < pts.size(); ++p)
                table.push_back({pts[p], double(primary) / secondary,
                                 QStringLiteral("CT %1/%2, %3").arg(primary).arg(secondary).arg(ptNames[p])});
    return table;
}

// The end words of a register of one word, as register values.
std::vector<qint64> EndValues(bool isSigned)
{
    std::vector<qint64> values;
    for (const int bits : {0, 1, 0x7FFE, 0x7FFF, 0x8000, 0x8001, 0xFFFE, 0xFFFF})
        values.push_back(isSigned ? qint64(qint16(quint16(bits))) : qint64(bits));
    return values;
}

// The unit of a text's last digit (a plain fixed-point text: "6554" 1, "1966.05" 0.01).
double LastDigitUnit(const QString& text)
{
    const QString number = text.trimmed();
    const qsizetype point = number.indexOf(u'.');
    return std::pow(10.0, point < 0 ? 0.0 : -double(number.size() - point - 1));
}

int Decimals(const QString& text)
{
    const qsizetype point = text.indexOf(u'.');
    return point < 0 ? 0 : int(text.size() - point - 1);
}

// A register of one quantity at the ratios set: what a word shows, the number it stands for, and
// the word a text goes as (nullopt with the refusal).
struct Register {
    QString what;
    qint64 min, max;
    std::function<void(const Ratios&)> setRatios;
    std::function<QString(qint64)> shown;
    std::function<double(qint64)> value;
    std::function<std::optional<qint64>(const QString& text, Origin origin, QString* refusal)> send;
};

// What a text must go as under the rule, judged from the register's words alone: the word, or
// nullopt where it is out of range; either of two words at a tie; "either" where it lies at the
// edge of its precision past an end (both are sound).
struct Expected {
    std::set<qint64> words;
    bool refused = false;
    bool either = false;
};

Expected Judge(const Register& r, const QString& text)
{
    const double number = text.toDouble();
    // Linear from the word 0, which every register holds.
    const double step = r.value(1) - r.value(0);
    const double steps = (number - r.value(0)) / step;
    const double below = std::floor(steps);
    Expected e;
    const auto add = [&](double w) {
        if (w >= double(r.min) && w <= double(r.max))
            e.words.insert(qint64(w));
    };
    const double fraction = steps - below;
    if (std::fabs(fraction - 0.5) < 1e-6) {
        add(below), add(below + 1);
    } else {
        add(fraction < 0.5 ? below : below + 1);
    }
    const double nearest = std::nearbyint(steps);
    if (nearest >= double(r.min) && nearest <= double(r.max) && std::fabs(fraction - 0.5) >= 1e-6)
        return e;
    // Half a step past an end the end and the word past it are equally near: it goes as the end or
    // is out of range, as the parser's rounding of halves to even falls.
    if (std::fabs(fraction - 0.5) < 1e-6 && below + 1 >= double(r.min) && below <= double(r.max)) {
        e.either = below < double(r.min) || below + 1 > double(r.max);
        return e;
    }
    // Past an end by more than half a step: the end within the precision written, else refused.
    const bool low = nearest < double(r.min);
    const qint64 end = low ? r.min : r.max;
    const double past = low ? r.value(end) - number : number - r.value(end);
    // "By no more than" holds at half a unit exactly ("6554" for 6553.5); past that by more than
    // the last bits of the numbers' binary forms it is refused, in between either is sound.
    const double half = 0.5 * LastDigitUnit(text);
    e.words = {end};
    if (past > half + 1e-9 * std::max(1.0, std::fabs(number)))
        e.refused = true;
    else if (past > half + 1e-11 * std::max(1.0, std::fabs(number)))
        e.either = true;
    return e;
}

// Sends text held (as filed) and checks it against the rule; an edit of a shown text is never out
// of range. Returns whether it went.
void Check(const Register& r, const QString& text, const QString& from, bool shownHere)
{
    const Expected e = Judge(r, text);
    QString refusal;
    const std::optional<qint64> sent = r.send(text, Origin::Held, &refusal);
    const QString where = r.what + QStringLiteral(": '") + text + QStringLiteral("' ") + from;
    if (e.either)
        ASSERT_TRUE(!sent || e.words.count(*sent)) << where.toStdString() << " went as " << *sent;
    else if (e.refused)
        ASSERT_FALSE(sent) << where.toStdString() << " went as " << *sent << ", past the end by more than its precision";
    else
        ASSERT_TRUE(sent && e.words.count(*sent))
            << where.toStdString() << (sent ? " went as " + std::to_string(*sent) : " refused: " + refusal.toStdString())
            << ", its nearest word " << *e.words.begin();
    if (!sent && !e.either)
        ASSERT_TRUE(refusal.contains(QStringLiteral("out of range"))) << where.toStdString() << ": " << refusal.toStdString();
    if (shownHere) {
        const std::optional<qint64> edited = r.send(text, Origin::Edit, &refusal);
        ASSERT_TRUE(edited || !refusal.contains(QStringLiteral("out of range")))
            << where.toStdString() << " typed: " << refusal.toStdString();
    }
    if (e.refused) {
        ASSERT_FALSE(r.send(text, Origin::Edit, &refusal)) << where.toStdString() << " typed went";
        ASSERT_TRUE(refusal.contains(QStringLiteral("out of range"))) << where.toStdString() << ": " << refusal.toStdString();
    }
}

// Every end word at every ratio pair, shown as the page shows it; texts another meter of drawn
// ratios showed near the ends; texts past the ends by more than their precision and half a step.
void CheckEnds(const Register& r, const std::vector<Ratios>& table, std::mt19937& random)
{
    for (const Ratios& ratios : table) {
        r.setRatios(ratios);
        const std::vector<qint64> ends = EndValues(r.min < 0);
        for (const qint64 word : ends) {
            Check(r, r.shown(word), QStringLiteral("shown at ") + ratios.name, true);
            if (::testing::Test::HasFatalFailure())
                return;
        }
        // Past each end by 2-4 times the larger of a step and the unit of the end's text.
        QStringList past;
        for (const qint64 end : {r.min, r.max}) {
            const QString shown = r.shown(end);
            const double step = std::fabs(r.value(r.min + 1) - r.value(r.min));
            const double by = double(2 + random() % 3) * std::max(step, LastDigitUnit(shown));
            const double number = r.value(end) + (end == r.min ? -by : by);
            past << QString::number(number, 'f', Decimals(shown));
        }
        // Another meter's ratios: the words it shows next to where this register ends.
        const Ratios& other = table[random() % table.size()];
        QStringList shownThere;
        r.setRatios(other);
        const double otherStep = r.value(r.min + 1) - r.value(r.min);
        r.setRatios(ratios);
        const double ends2[] = {r.value(r.min), r.value(r.max)};
        r.setRatios(other);
        for (const double end : ends2) {
            const double at = std::nearbyint(end / otherStep);
            for (const double w : {at - 1, at, at + 1, at + 2})
                if (w >= double(r.min) && w <= double(r.max))
                    shownThere << r.shown(qint64(w));
        }
        r.setRatios(ratios);
        for (const QString& text : past) {
            Check(r, text, QStringLiteral("past an end at ") + ratios.name, false);
            if (::testing::Test::HasFatalFailure())
                return;
        }
        for (const QString& text : shownThere) {
            Check(r, text, QStringLiteral("shown at ") + other.name + QStringLiteral(", sent at ") + ratios.name, false);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

// The refusal of a conversion, or the word it gave.
template <class Send>
std::optional<qint64> Sent(QString* refusal, Send&& send)
{
    try {
        return send();
    } catch (const ConversionError& error) {
        *refusal = error.message();
        return std::nullopt;
    }
}

// The quantity codes of a series, the first code of each quantity.
template <class Quantity>
std::vector<std::pair<int, Quantity>> FirstCodes(int first, int last, const std::function<std::optional<Quantity>(int)>& of)
{
    std::vector<std::pair<int, Quantity>> codes;
    for (int code = first; code <= last; ++code)
        if (const std::optional<Quantity> q = of(code);
            q && std::none_of(codes.begin(), codes.end(), [&](const auto& c) { return c.second == *q; }))
            codes.emplace_back(code, *q);
    return codes;
}

class EndWords : public ::testing::Test {
protected:
    PinnedLocale locale;
    ScriptedPrompt prompt;
    const std::vector<Ratios> table = RatioTable();
};

// Dornix-N through its I/O writer: the alarm limit of DO 1, filed (a settings file gave it) or typed.
TEST_F(EndWords, DornixNSetpointsFiledWithTheirDigitsGoAsTheirNearestWord)
{
    auto form = std::make_unique<TFormDornixTNForm>(nullptr, 2);
    form->FormCreate();
    form->FirmwareVersion = QStringLiteral("3.12");
    form->DeviceAddress = 5;
    TDornixTNSettings& s = form->Settings;
    // The other fields of the I/O group hold what their registers take.
    for (const char* key : {"DO2AlarmSetpoint", "DOPulseConst", "DIPulseConst"})
        s.SetText(key, "1");
    s.SetText("DOAlarmDelay", "300");
    s.SetText("DOPulseWidth", "20");
    const DornixTNFormat codes = form->Format();
    const auto quantities = FirstCodes<DornixTNQuantity>(1, 51, [&](int code) -> std::optional<DornixTNQuantity> {
        const DornixTNQuantity q = codes.CodeQuantity(code);
        return q == DornixTNQuantity::None ? std::nullopt : std::optional(q);
    });
    ASSERT_GE(quantities.size(), 9u);
    for (const unsigned seed : PropertySeeds(1, 1)) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        for (const auto& [code, quantity] : quantities) {
            const bool isSigned = codes.ParameterIsSigned(code);
            const Register r{
                QStringLiteral("Dornix-N code %1").arg(code), isSigned ? -32768 : 0, isSigned ? 32767 : 0xFFFF,
                [&](const Ratios& ratios) {
                    form->PTRatio = ratios.pt;
                    form->CTRatio = ratios.ct;
                    form->NeutralCTRatio = ratios.ct;
                },
                [&](qint64 word) { return form->Format().FormatParameter(code, int(word)); },
                [&](qint64 word) { return form->Format().ParameterValue(code, int(word)); },
                [&](const QString& text, Origin origin, QString* refusal) {
                    s.SetInteger("DO1AlarmItems", code);
                    s.SetText("DO1AlarmSetpoint", text);
                    s.Words = FieldWords();
                    if (origin == Origin::Held)
                        s.Words.NoteFiled(QStringLiteral("DO1AlarmSetpoint"), s.Value(QStringLiteral("DO1AlarmSetpoint")));
                    form->PageQueue.clear();
                    return Sent(refusal, [&]() -> qint64 {
                        form->SendIOSettings();
                        const QStringList limits = form->PageQueue.filter(QStringLiteral("01,10,19,09"));
                        if (limits.size() != 1)
                            throw ConversionError(QStringLiteral("%1 limit writes").arg(limits.size()));
                        const int bits = WordsOf(limits[0])[3];
                        return isSigned ? qint64(qint16(quint16(bits))) : qint64(bits);
                    });
                }};
            CheckEnds(r, table, random);
            if (HasFatalFailure())
                return;
        }
    }
}

// Dornix VI through the encoder its alarm and output-curve writers send each setpoint with, within
// the origin the writers give it; and the analog output points, counts of 1/204.8 mA or 1/819.2 V.
TEST_F(EndWords, DornixVISetpointsFiledWithTheirDigitsGoAsTheirNearestWord)
{
    DornixVIParse parse;
    parse.FirmwareVersion = QStringLiteral("9.99");
    const auto quantities = FirstCodes<DornixVIConversion>(0, 255, [&](int code) -> std::optional<DornixVIConversion> {
        const DornixVIParameterCode* row = DornixVICatalogue::ParameterCode(code);
        if (!row || row->conversion == DornixVIConversion::Tenths || row->conversion == DornixVIConversion::Thousandths)
            return std::nullopt;
        return row->conversion;
    });
    ASSERT_GE(quantities.size(), 9u);
    const auto format = [&] {
        DornixVIFormat f;
        f.PtRatio = parse.PtRatio;
        f.CtRatio = parse.CtRatio;
        f.FirmwareVersion = parse.FirmwareVersion;
        return f;
    };
    for (const unsigned seed : PropertySeeds(1, 1)) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        for (const auto& [code, conversion] : quantities) {
            const bool isSigned = IsSignedQuantity(conversion);
            const Register r{
                QStringLiteral("Dornix VI code %1").arg(code), isSigned ? -32768 : 0, isSigned ? 32767 : 0xFFFF,
                [&](const Ratios& ratios) {
                    parse.PtRatio = ratios.pt;
                    parse.CtRatio = ratios.ct;
                },
                [&](qint64 word) { return format().FormatParameter(code, int(quint16(word))); },
                [&](qint64 word) {
                    const int raw = int(quint16(word));
                    return conversion == DornixVIConversion::Angle || conversion == DornixVIConversion::OnOff
                                   || conversion == DornixVIConversion::Integer || conversion == DornixVIConversion::CharCode
                               ? double(word)
                               : ScaledReading(conversion, raw, parse.PtRatio, parse.CtRatio);
                },
                [&](const QString& text, Origin origin, QString* refusal) {
                    const EntryCheck::OriginScope scope(origin);
                    return Sent(refusal, [&]() -> qint64 {
                        const quint16 bits = parse.ParameterWord(code, text, QStringLiteral("Setpoint")).bits();
                        return isSigned ? qint64(qint16(bits)) : qint64(bits);
                    });
                }};
            CheckEnds(r, table, random);
            if (HasFatalFailure())
                return;
        }
        for (const int type : {0, 1, 2, 3}) {
            const Register r{
                QStringLiteral("Dornix VI analog output type %1").arg(type), 0, 0xFFFF, [](const Ratios&) {},
                [&](qint64 count) { return DornixVIFormat().FormatAnalogOutputValue(type, int(count)); },
                [&](qint64 count) { return double(count) / (type <= 1 ? 204.8 : 819.2); },
                [&](const QString& text, Origin origin, QString* refusal) {
                    const EntryCheck::OriginScope scope(origin);
                    return Sent(refusal, [&]() -> qint64 {
                        return DornixVIParse::AnalogOutputWord(type, text, QStringLiteral("Point")).bits();
                    });
                }};
            CheckEnds(r, {table.front()}, random);
            if (HasFatalFailure())
                return;
        }
    }
}

// Classic Dornix through its alarm writer: rule 1's setpoint, filed or typed.
TEST_F(EndWords, DornixSetpointsFiledWithTheirDigitsGoAsTheirNearestWord)
{
    DornixSettings settings;
    DornixFormat format;
    for (DornixAlarmRule& rule : settings.AlarmRule)
        rule.TargetValue = QStringLiteral("0");
    const auto quantities = FirstCodes<DornixConversion>(0, DornixFormat::ParameterTypeCount - 1,
                                                         [&](int type) -> std::optional<DornixConversion> {
                                                             if (!DornixFormat::ParsesParameter(type))
                                                                 return std::nullopt;
                                                             return DornixFormat::ParameterType(type)->conversion;
                                                         });
    ASSERT_GE(quantities.size(), 6u);
    for (const unsigned seed : PropertySeeds(1, 1)) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        for (const auto& [type, conversion] : quantities) {
            const bool isSigned = DornixFormat::IsSignedConversion(conversion);
            const Register r{
                QStringLiteral("Dornix type %1").arg(type), isSigned ? -32768 : 0, isSigned ? 32767 : 0xFFFF,
                [&](const Ratios& ratios) {
                    format.PtRatio = ratios.pt;
                    format.CtRatio = ratios.ct;
                },
                [&](qint64 word) { return format.FormatParameter(type, quint16(word)); },
                [&](qint64 word) { return ScaledReading(conversion, int(quint16(word)), format.PtRatio, format.CtRatio); },
                [&](const QString& text, Origin origin, QString* refusal) {
                    settings.AlarmRule[0].Items = type;
                    settings.AlarmRule[0].TargetValue = text;
                    settings.AsRead = FieldWords();
                    if (origin == Origin::Held)
                        settings.AsRead.NoteFiled(QStringLiteral("AlarmRule1TargetValue"), text);
                    const DornixWrite write = BuildAlarmSettingsWrite(settings, format);
                    if (!write.ok()) {
                        *refusal = write.error;
                        return std::optional<qint64>();
                    }
                    const int bits = WordsOf(write.requests.value(0))[6];
                    return std::optional<qint64>(isSigned ? qint64(qint16(quint16(bits))) : qint64(bits));
                }};
            CheckEnds(r, table, random);
            if (HasFatalFailure())
                return;
        }
    }
}

// Dornix-Z through its voltage-eligibility writer (its alarm setpoints take the same scaled word):
// the upper limit of Ua, filed or typed.
TEST_F(EndWords, DornixZLimitsFiledWithTheirDigitsGoAsTheirNearestWord)
{
    DornixZSettings settings;
    DornixZFormat format;
    const QString key = QStringLiteral("UaEligibleUpperLimit");
    for (const char* limit : {"UaEligibleLowerLimit", "UbEligibleUpperLimit", "UbEligibleLowerLimit",
                              "UcEligibleUpperLimit", "UcEligibleLowerLimit"})
        settings.SetText(QLatin1String(limit), QStringLiteral("0"));
    for (const unsigned seed : PropertySeeds(1, 1)) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const Register r{
            QStringLiteral("Dornix-Z voltage limit"), 0, 0xFFFF,
            [&](const Ratios& ratios) {
                format.PTRatio = ratios.pt;
                format.CTRatio = ratios.ct;
            },
            [&](qint64 word) { return format.FormatQuantitySetpoint(ZQuantity::Voltage, quint16(word)); },
            [&](qint64 word) { return format.QuantityValue(ZQuantity::Voltage, quint16(word)); },
            [&](const QString& text, Origin origin, QString* refusal) {
                settings.SetText(key, text);
                settings.Record = FieldWords();
                if (origin == Origin::Held)
                    settings.Record.NoteFiled(key, settings.Value(key));
                return Sent(refusal, [&]() -> qint64 {
                    return WordsOf(settings.WriteRequests(ZSettingsGroup::VoltageEligibility, format, QString()).value(0))[0];
                });
            }};
        CheckEnds(r, table, random);
        if (HasFatalFailure())
            return;
    }
}

// The kit's reader of fixed steps, which every series' field of tenths, hundredths, thousandths,
// 20 ms or 300 ms goes through, over registers of 16 and 32 bits, signed and not: each end step
// shown with its decimals and with one fewer, a finer meter's texts near the ends, texts past them.
TEST_F(EndWords, FixedStepsTakeTheirEndsAsTheScaledRegistersDo)
{
    const std::vector<Ratios> one{{1, 1, QStringLiteral("fixed steps")}};
    for (const unsigned seed : PropertySeeds(1, 1)) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        for (const double step : {0.1, 0.01, 0.001, 1.0, 10.0, 20.0, 300.0})
            for (const auto& [min, max] : {std::pair<qint64, qint64>{0, 0xFFFF}, {-32768, 32767},
                                           {0, std::numeric_limits<quint32>::max()},
                                           {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()}}) {
                const auto send = [&, min = min, max = max](const QString& text, Origin origin, QString* refusal) {
                    return Sent(refusal, [&] {
                        return EntryCheck::StepValue(text, step, min, max, QStringLiteral("F"), EntryCheck::Typed::Plain,
                                                     origin);
                    });
                };
                const int decimals = step < 1 ? int(std::lround(-std::log10(step))) : 0;
                for (const int shownDecimals : {decimals, std::max(0, decimals - 1), decimals + 1}) {
                    const Register r{QStringLiteral("steps of %1 in %2..%3, shown to %4 decimals")
                                         .arg(step)
                                         .arg(min)
                                         .arg(max)
                                         .arg(shownDecimals),
                                     min, max, [](const Ratios&) {},
                                     [&](qint64 value) { return QString::number(double(value) * step, 'f', shownDecimals); },
                                     [&](qint64 value) { return double(value) * step; }, send};
                    // The 32-bit ends and the 16-bit ones inside them.
                    for (const qint64 word : {min, min + 1, qint64(-32769), qint64(-32768), qint64(0xFFFE), qint64(0xFFFF),
                                              qint64(0x10000), max - 1, max})
                        if (word >= min && word <= max) {
                            Check(r, r.shown(word), QStringLiteral("shown"), shownDecimals >= decimals);
                            ASSERT_FALSE(HasFatalFailure());
                        }
                    for (const qint64 end : {min, max}) {
                        const double by = double(2 + random() % 3) * std::max(step, std::pow(10.0, -shownDecimals));
                        const double number = double(end) * step + (end == min ? -by : by);
                        Check(r, QString::number(number, 'f', shownDecimals), QStringLiteral("past an end"), false);
                        ASSERT_FALSE(HasFatalFailure());
                        // A finer meter's texts within a step of the end, either side.
                        for (int k = -2; k <= 2; ++k) {
                            const double finer = double(end) * step + double(k) * step / 4;
                            Check(r, QString::number(finer, 'f', decimals + 2), QStringLiteral("filed by a finer meter"), false);
                            ASSERT_FALSE(HasFatalFailure());
                        }
                    }
                }
            }
    }
}

}  // namespace
