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
// 32 bits go through the kit's one reader of steps, taken over the same way. A number in exponent
// form is judged as the number written out: each text in drawn exponent forms ("6.554e3", "7e3",
// "65535e-1") goes, held and typed, exactly as the text it writes out, also whole numbers ending in
// zeros next to an end, whose forms leave those zeros to the exponent ("7e3" V is 7000 V, past the
// 6553.5 V of a register of tenths at PT 1 by far more than half a unit of its last digit).
//
// The seed (NORVEXA_SEED, NORVEXA_PROPERTY_RUNS) draws the other meter's ratios, how far past an
// end a text lies, the round numbers next to an end and the exponent forms.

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

#include "foundation/glbMain.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/PropertySeed.h"
#include "tests/support/RegisterWords.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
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

// The same number in exponent form, drawn: forms whose number written out is text itself ("6554"
// as "6.554e3", "6554e0", "0.6554E+4"; "7000" as "7e3" or "70e2"; "6553.5" as "65535e-1"), with
// 'e' or 'E', a sign or a leading zero in the exponent. None for a text of another form.
QStringList ExponentForms(const QString& text, std::mt19937& random, int count)
{
    static const QRegularExpression plain(QStringLiteral("^(-?)(\\d+)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = plain.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    const QString sign = m.captured(1);
    const QString fraction = m.captured(3);
    QString digits = m.captured(2) + fraction;
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    const int decimals = int(fraction.size());
    // A whole number may leave its trailing zeros to the exponent; a fraction keeps every digit.
    int zeros = 0;
    if (decimals == 0)
        while (zeros + 1 < digits.size() && digits.at(digits.size() - 1 - zeros) == u'0')
            ++zeros;
    QStringList forms;
    for (int n = 0; n < count; ++n) {
        const int stripped = zeros == 0 ? 0 : int(random() % (zeros + 1));
        const QString mantissaDigits = digits.left(digits.size() - stripped);
        // The exponent moves the point by at most the decimals to the right (one further would
        // write a digit more), and past the stripped zeros to the left.
        const int lowest = std::max(-decimals, stripped);
        const int exponent = lowest + int(random() % (mantissaDigits.size() + 3));
        const int mantissaDecimals = decimals + exponent - stripped;
        QString mantissa;
        if (mantissaDecimals == 0)
            mantissa = mantissaDigits + (random() % 4 == 0 ? QStringLiteral(".") : QString());
        else if (mantissaDecimals >= mantissaDigits.size())
            mantissa = QStringLiteral("0.") + QString(mantissaDecimals - mantissaDigits.size(), u'0') + mantissaDigits;
        else
            mantissa = mantissaDigits.left(mantissaDigits.size() - mantissaDecimals) + u'.'
                       + mantissaDigits.right(mantissaDecimals);
        QString power = QString::number(std::abs(exponent));
        if (random() % 4 == 0)
            power.prepend(u'0');
        power.prepend(exponent < 0 ? QStringLiteral("-") : random() % 3 == 0 ? QStringLiteral("+") : QString());
        forms << sign + mantissa + (random() % 2 ? u'e' : u'E') + power;
    }
    return forms;
}

// What a register did with a text: the word it went as, or the refusal.
struct Outcome {
    std::optional<qint64> word;
    QString refusal;
    bool operator==(const Outcome& o) const
    {
        return word == o.word && (word || refusal.contains(QStringLiteral("out of range")) == o.refusal.contains(QStringLiteral("out of range")));
    }
};

Outcome Send(const Register& r, const QString& text, Origin origin)
{
    Outcome outcome;
    outcome.word = r.send(text, origin, &outcome.refusal);
    return outcome;
}

std::string Told(const Outcome& o)
{
    return o.word ? "went as " + std::to_string(*o.word) : "refused: " + o.refusal.toStdString();
}

// Sends text held (as filed) and checks it against the rule; an edit of a shown text is never out
// of range. Then the same number in a drawn exponent form, held and typed: it goes exactly as the
// text it writes out does (inExponentForm: always, else for one text in four).
void Check(const Register& r, const QString& text, const QString& from, bool shownHere, std::mt19937& random,
           bool inExponentForm = false)
{
    const Expected e = Judge(r, text);
    QString refusal;
    const std::optional<qint64> sent = r.send(text, Origin::Held, &refusal);
    const Outcome held{sent, refusal};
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
    // The same number in an exponent form: always for a text drawn to be written so, else one
    // text in four (each form is two more writes).
    if (!inExponentForm && random() % 4 != 0)
        return;
    const QStringList forms = ExponentForms(text, random, 1);
    if (forms.isEmpty())
        return;
    const Outcome typed = Send(r, text, Origin::Edit);
    for (const QString& form : forms) {
        const Outcome formHeld = Send(r, form, Origin::Held);
        const Outcome formTyped = Send(r, form, Origin::Edit);
        // A field of whole numbers, read as an integer, may take no other form of one (sound: no
        // word goes); it never takes one as another number.
        if (!text.contains(u'.') && !formHeld.word && !formTyped.word
            && formHeld.refusal.contains(QStringLiteral("not a valid"))
            && formTyped.refusal.contains(QStringLiteral("not a valid")))
            continue;
        ASSERT_TRUE(formHeld == held) << where.toStdString() << " as '" << form.toStdString() << "' held " << Told(formHeld)
                                      << ", as written out " << Told(held);
        ASSERT_TRUE(formTyped == typed) << where.toStdString() << " as '" << form.toStdString() << "' typed "
                                        << Told(formTyped) << ", as written out " << Told(typed);
    }
}

// Whole numbers that end in zeros (multiples of ten, a hundred, ...) next to an end: the first
// past it and the last before it, whose exponent forms leave those zeros to the exponent ("7e3"
// past 6553.5, "6.5e3" before it).
QStringList RoundTextsAt(double end, bool low)
{
    QStringList texts;
    for (double unit = 10; unit <= std::max(10.0, std::fabs(end) * 10); unit *= 10) {
        const double past = low ? std::floor(end / unit) * unit : std::ceil(end / unit) * unit;
        const double outside = past == end ? past + (low ? -unit : unit) : past;
        const double inside = outside + (low ? unit : -unit);
        for (const double number : {outside, inside})
            if (const QString text = QString::number(number, 'f', 0); !texts.contains(text))
                texts << text;
    }
    return texts;
}

// Every end word at every ratio pair, shown as the page shows it; texts another meter of drawn
// ratios showed near the ends; texts past the ends by more than their precision and half a step.
void CheckEnds(const Register& r, const std::vector<Ratios>& table, std::mt19937& random)
{
    for (const Ratios& ratios : table) {
        r.setRatios(ratios);
        const std::vector<qint64> ends = EndValues(r.min < 0);
        for (const qint64 word : ends) {
            Check(r, r.shown(word), QStringLiteral("shown at ") + ratios.name, true, random);
            if (::testing::Test::HasFatalFailure())
                return;
        }
        // Past each end by 2-4 times the larger of a step and the unit of the end's text; whole numbers
        // ending in zeros next to it.
        QStringList past;
        QStringList roundTexts;
        for (const qint64 end : {r.min, r.max}) {
            const QString shown = r.shown(end);
            const double step = std::fabs(r.value(r.min + 1) - r.value(r.min));
            const double by = double(2 + random() % 3) * std::max(step, LastDigitUnit(shown));
            const double number = r.value(end) + (end == r.min ? -by : by);
            past << QString::number(number, 'f', Decimals(shown));
            // Two whole numbers ending in zeros next to the end, drawn.
            const QStringList round = RoundTextsAt(r.value(end), end == r.min);
            for (int n = 0; n < 2; ++n)
                roundTexts << round.at(int(random() % round.size()));
        }
        for (const QString& text : roundTexts) {
            Check(r, text, QStringLiteral("a round number next to an end at ") + ratios.name, false, random, true);
            if (::testing::Test::HasFatalFailure())
                return;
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
            Check(r, text, QStringLiteral("past an end at ") + ratios.name, false, random);
            if (::testing::Test::HasFatalFailure())
                return;
        }
        for (const QString& text : shownThere) {
            Check(r, text, QStringLiteral("shown at ") + other.name + QStringLiteral(", sent at ") + ratios.name, false, random);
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

// A table of texts at both ends of a register, plain and in exponent form, each typed and held:
// word is the register value it goes as, or refused. A number in exponent form goes as the number
// written out does.
constexpr qint64 kRefused = std::numeric_limits<qint64>::min();
struct EndRow {
    const char* text;
    qint64 word;
};

void CheckRows(const Register& r, std::initializer_list<EndRow> rows)
{
    for (const EndRow& row : rows)
        for (const Origin origin : {Origin::Edit, Origin::Held}) {
            const Outcome o = Send(r, QLatin1String(row.text), origin);
            const std::string where =
                r.what.toStdString() + ": '" + row.text + (origin == Origin::Edit ? "' typed " : "' held ") + Told(o);
            if (row.word == kRefused)
                EXPECT_TRUE(!o.word && o.refusal.contains(QStringLiteral("out of range"))) << where;
            else
                EXPECT_EQ(o.word, std::optional<qint64>(row.word)) << where;
        }
}

// A voltage at PT 1 in tenths ends at 6553.5 V: "6554" goes as its end, "6555", "10000" and "1e4"
// are refused, as "7e3" is. Its start is 0 V.
void CheckVoltageAtPT1(const Register& r)
{
    r.setRatios({1, 1, QStringLiteral("PT direct, CT 5/5")});
    ASSERT_DOUBLE_EQ(r.value(r.max), 6553.5) << r.what.toStdString();
    ASSERT_EQ(r.min, 0) << r.what.toStdString();
    CheckRows(r, {{"6553.5", 0xFFFF}, {"6554", 0xFFFF}, {"6.5535e3", 0xFFFF}, {"65535e-1", 0xFFFF}, {"6.554e3", 0xFFFF},
                  {"0.6554E+4", 0xFFFF}, {"6555", kRefused}, {"6.555e3", kRefused}, {"6.5540e3", kRefused},
                  {"7000", kRefused}, {"7e3", kRefused}, {"10000", kRefused}, {"1e4", kRefused}, {"1E4", kRefused},
                  {"1.0e4", kRefused}, {"0", 0}, {"0e0", 0}, {"0.0E2", 0}, {"-1", kRefused}, {"-1e0", kRefused},
                  {"-1e1", kRefused}});
}

class EndWords : public ::testing::Test {
protected:
    // The long walks are split in shares of their quantities, each a test of its own that ends in
    // good time on a slow machine.
    static constexpr size_t kShares = 3;
    void DornixNSetpoints(size_t share);
    void DornixSetpoints(size_t share);

    PinnedLocale locale;
    ScriptedPrompt prompt;
    const std::vector<Ratios> table = RatioTable();
};

// Dornix-N through its I/O writer: the alarm limit of DO 1, filed (a settings file gave it) or typed.
void EndWords::DornixNSetpoints(size_t share)
{
    auto form = std::make_unique<TFormDornixTNForm>(nullptr, 2);
    form->FormCreate();
    form->FirmwareVersion = QStringLiteral("3.12");
    form->DeviceAddress = 5;
    // The meter reported its ratios: each case sets them.
    form->RatiosReported = true;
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
    // The text of one field of the I/O group, held or typed, sent: the word at index of the group's
    // write from 0x1909 (the alarm delay, then the limits).
    const auto sendIO = [&](const char* key, const QString& text, Origin origin, QString* refusal, int index) {
        s.SetText(QLatin1String(key), text);
        s.Words = FieldWords();
        if (origin == Origin::Held)
            s.Words.NoteFiled(QLatin1String(key), s.Value(QLatin1String(key)));
        form->PageQueue.clear();
        return Sent(refusal, [&]() -> qint64 {
            form->SendIOSettings();
            const QStringList limits = form->PageQueue.filter(QStringLiteral("01,10,19,09"));
            if (limits.size() != 1)
                throw ConversionError(QStringLiteral("%1 limit writes").arg(limits.size()));
            return WordsOf(limits[0])[index];
        });
    };
    for (const unsigned seed : PropertySeeds(1, 1)) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        for (size_t i = share; i < quantities.size(); i += kShares) {
            const auto& [code, quantity] = quantities[i];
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
                    std::optional<qint64> word = sendIO("DO1AlarmSetpoint", text, origin, refusal, 3);
                    if (word && isSigned)
                        word = qint64(qint16(quint16(*word)));
                    return word;
                }};
            CheckEnds(r, table, random);
            if (HasFatalFailure())
                return;
            if (quantity == DornixTNQuantity::Voltage) {
                CheckVoltageAtPT1(r);
                if (HasFatalFailure())
                    return;
            }
        }
    }
    if (share != 0)
        return;
    // The alarm delay, typed in ms, counts 300 ms: it ends at 19660500 ms (19660.5 s), past which
    // "2e7" ms lies by 339500 ms, as "20000000" does.
    const Register delay{
        QStringLiteral("Dornix-N alarm delay"), 0, 0xFFFF, [](const Ratios&) {},
        [](qint64 word) { return DornixTNFormat::FormatAlarmDelay(int(word)); }, [](qint64 word) { return double(word) * 300; },
        [&](const QString& text, Origin origin, QString* refusal) {
            s.SetInteger("DO1AlarmItems", 0);
            s.SetText("DO1AlarmSetpoint", "0");
            return sendIO("DOAlarmDelay", text, origin, refusal, 0);
        }};
    CheckRows(delay, {{"19660500", 0xFFFF}, {"1.96605e7", 0xFFFF}, {"196605E2", 0xFFFF}, {"19660800", kRefused},
                      {"20000000", kRefused}, {"2e7", kRefused}, {"2E+7", kRefused}, {"1.9661e7", kRefused},
                      {"0", 0}, {"0e3", 0}, {"3e2", 1}, {"-3e2", kRefused}});
}
TEST_F(EndWords, DornixNSetpointsFiledWithTheirDigitsGoAsTheirNearestWord_share1of3) { DornixNSetpoints(0); }
TEST_F(EndWords, DornixNSetpointsFiledWithTheirDigitsGoAsTheirNearestWord_share2of3) { DornixNSetpoints(1); }
TEST_F(EndWords, DornixNSetpointsFiledWithTheirDigitsGoAsTheirNearestWord_share3of3) { DornixNSetpoints(2); }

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
            if (conversion == DornixVIConversion::Voltage) {
                CheckVoltageAtPT1(r);
                if (HasFatalFailure())
                    return;
            }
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
void EndWords::DornixSetpoints(size_t share)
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
        for (size_t i = share; i < quantities.size(); i += kShares) {
            const auto& [type, conversion] = quantities[i];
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
            if (conversion == DornixConversion::Voltage) {
                CheckVoltageAtPT1(r);
                if (HasFatalFailure())
                    return;
            }
        }
    }
}
TEST_F(EndWords, DornixSetpointsFiledWithTheirDigitsGoAsTheirNearestWord_share1of3) { DornixSetpoints(0); }
TEST_F(EndWords, DornixSetpointsFiledWithTheirDigitsGoAsTheirNearestWord_share2of3) { DornixSetpoints(1); }
TEST_F(EndWords, DornixSetpointsFiledWithTheirDigitsGoAsTheirNearestWord_share3of3) { DornixSetpoints(2); }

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
        CheckVoltageAtPT1(r);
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
                            Check(r, r.shown(word), QStringLiteral("shown"), shownDecimals >= decimals, random);
                            ASSERT_FALSE(HasFatalFailure());
                        }
                    for (const qint64 end : {min, max}) {
                        const double by = double(2 + random() % 3) * std::max(step, std::pow(10.0, -shownDecimals));
                        const double number = double(end) * step + (end == min ? -by : by);
                        Check(r, QString::number(number, 'f', shownDecimals), QStringLiteral("past an end"), false, random);
                        ASSERT_FALSE(HasFatalFailure());
                        for (const QString& text : RoundTextsAt(double(end) * step, end == min)) {
                            Check(r, text, QStringLiteral("a round number next to an end"), false, random, true);
                            ASSERT_FALSE(HasFatalFailure());
                        }
                        // A finer meter's texts within a step of the end, either side.
                        for (int k = -2; k <= 2; ++k) {
                            const double finer = double(end) * step + double(k) * step / 4;
                            Check(r, QString::number(finer, 'f', decimals + 2), QStringLiteral("filed by a finer meter"), false, random);
                            ASSERT_FALSE(HasFatalFailure());
                        }
                    }
                }
            }
    }
}

}  // namespace
