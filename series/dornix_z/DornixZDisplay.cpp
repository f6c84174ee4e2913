/*
 * Turns the register blocks that a meter sends back into the texts shown on the TFormDornixZ
 * pages. One half is data: tables built on first use that tell, page by page, which label shows
 * which word of which block and through which formatter, and how many words a block must have. The
 * other half is control: RegistersResponse takes a reply, offers it to the trend and waveform
 * logs, drops it if its size is not the known one, then renames tree nodes, refreshes settings
 * pages, fills the record lists and last hands the words to the shown page. The formatters index
 * the words without testing the length, so they depend on that size check having come first.
 */
#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"
#include "series/dornix_z/frmDornixZPages.h"

#include "app/glbMain.h"

#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <array>

namespace {

using Form = TFormDornixZForm;
using Words = QList<uint16_t>;

// The free functions here have no tr() of their own, so the translation context is spelled out as
// the class name. Changing the string would cut these texts off from their translations.
QString Tr(const char* text) { return QCoreApplication::translate("TFormDornixZ", text); }

// --- value texts -----------------------------------------------------------------------------

QString FloatFrequency(const Form&, const Words& v, int w) { return Form::FormatFloatFrequency(v[w], v[w + 1]); }
// These small wrappers give the formatters one common signature, so that a row can store them as a
// ZFormatter. The float and energy ones read the pair v[w] and v[w + 1], so w + 1 must still lie
// inside the block.
QString FloatVoltage(const Form& f, const Words& v, int w) { return f.FormatScaledFloatVoltage(v[w], v[w + 1]); }
QString FloatCurrent(const Form& f, const Words& v, int w) { return f.FormatScaledFloatCurrent(v[w], v[w + 1]); }
QString FloatActive(const Form& f, const Words& v, int w) { return f.FormatScaledFloatActivePower(v[w], v[w + 1]); }
QString FloatReactive(const Form& f, const Words& v, int w)
{
    return f.FormatScaledFloatReactivePower(v[w], v[w + 1]);
}
QString FloatApparent(const Form& f, const Words& v, int w)
{
    return f.FormatScaledFloatApparentPower(v[w], v[w + 1]);
}
QString FloatPowerFactor(const Form&, const Words& v, int w) { return Form::FormatFloatPowerFactor(v[w], v[w + 1]); }
QString FloatPercent(const Form&, const Words& v, int w) { return Form::FormatFloatPercent(v[w], v[w + 1]); }
QString FloatCharCode(const Form&, const Words& v, int w) { return Form::FormatFloatCharCode(v[w], v[w + 1]); }
// Percent2, Thousandths and Tenths read a single word, unlike the pair formatters above, so
// neighbouring values in a table lie one word apart instead of two.
QString Percent2(const Form& f, const Words& v, int w) { return f.FormatPercent2(v[w]); }
QString Thousandths(const Form& f, const Words& v, int w) { return f.FormatThousandths(v[w]); }
QString Tenths(const Form& f, const Words& v, int w) { return f.FormatTenths(v[w]); }
// The cast makes the register signed: a raw 65526 becomes -10. Without it negative angles would
// show as large positive ones.
QString Angle(const Form&, const Words& v, int w) { return Form::FormatAngle(int16_t(v[w])); }
// For the reference phase, whose angle to itself is zero by definition. It reads no word, but the
// row still names a block like its neighbours.
QString AngleZero(const Form&, const Words&, int) { return Form::FormatAngle(0); }
QString EnergyKWh(const Form&, const Words& v, int w) { return Form::FormatEnergyKWh(v[w], v[w + 1]); }
QString EnergyKvarh(const Form&, const Words& v, int w) { return Form::FormatEnergyKvarh(v[w], v[w + 1]); }
QString EnergyKVAh(const Form&, const Words& v, int w) { return Form::FormatEnergyKVAh(v[w], v[w + 1]); }
// Differs from Duration only in the last argument. EligibilityRows picks this one for periods
// marked dayCap.
QString DurationCapped(const Form&, const Words& v, int w) { return Form::FormatDuration(v[w], v[w + 1], true); }
QString Duration(const Form&, const Words& v, int w) { return Form::FormatDuration(v[w], v[w + 1], false); }
QString Ratio(const Form&, const Words& v, int w) { return Form::FormatEligibilityRatio(v[w], v[w + 1]); }
QString DateTime6(const Form&, const Words& v, int w) { return Form::FormatMeterDateTime(v, w); }

// System status: a new-record flag (bit w), the newest record numbers (0 is shown as the log's
// capacity), the schedule check and the run time in hundredths of an hour.
QString NewRecordFlag(const Form&, const Words& v, int w) { return (v[0] >> w) & 1 ? Tr("Yes") : Tr("No"); }
// Must test the same bit as NewRecordFlag, or the colour would contradict the text: red goes with
// Yes, blue with No.
const char* NewRecordColour(const Words& v, int w) { return (v[0] >> w) & 1 ? "red" : "blue"; }
QString RecordPointer(const Form&, const Words& v, int w)
{
    // Indexed by the same w as the register, so the order has to follow words 0 to 3 of block
    // 0x1078: SOE, waveform, alarm, trending. A w outside 0 to 3 would read past the table. With w
    // = 2 and a register of 0 the label shows 16, the last alarm record.
    static constexpr int kCapacity[] = {20, 5, 16, 336};
    return QString::number(v[w] == 0 ? kCapacity[w] : v[w]);
}
QString ScheduleCheck(const Form&, const Words& v, int w) { return v[w] == 1 ? Tr("Error") : Tr("OK"); }
const char* ScheduleColour(const Words& v, int w) { return v[w] == 1 ? "red" : "blue"; }
QString RunTime(const Form&, const Words& v, int w)
{
    // The pair is joined to a 32-bit number before the division: 12345 gives "123.45 Hours".
    return DornixZFormat::Fixed(DornixZFormat::PairToInt32(v[w], v[w + 1]) / 100.0, 2) + QLatin1Char(' ')
           + Tr("Hours");
}

// Device information: the identity's characters, two per word, high byte first.
QString IdentityText(const Words& v)
{
    // The word 0x4241 yields "BA". Bytes are kept even when unprintable, so that a character's
    // position in the text still tells its place in the block.
    QString text;
    for (uint16_t word : v) {
        text += QChar(uint8_t(word >> 8));
        text += QChar(uint8_t(word & 0xFF));
    }
    return text;
}

QString Printable(const QString& text)
{
    // Characters outside 0x20 to 0x7E are dropped, not replaced, so the result can be shorter than
    // the input. Cut out substrings by position before calling this, not after.
    QString out;
    for (QChar c : text)
        if (c.unicode() >= 0x20 && c.unicode() <= 0x7E)
            out += c;
    return out;
}

QString DeviceName(const Form&, const Words& v, int)
{
    // The key is the first two characters of the identity. A code that is not listed yields an
    // empty name, which is shown as "Unknown".
    static const QHash<QString, QString> kNames = {
        {"BA", "Dornix-PZ"}, {"BB", "Dornix-MZ"}, {"BC", "Dornix-RZ"}, {"BD", "Dornix-SZ"}};
    // Stays uncleaned here because the lookups below go by position; Printable is applied only to
    // the part that is displayed.
    const QString text = IdentityText(v);
    QString name = kNames.value(text.left(2));
    if (name.isEmpty()) {
        name = Tr("Unknown");
    } else {
        // The fourth character picks the current suffix: "BB" followed by any character and then
        // '2' gives "Dornix-MZ 1A". Other values leave the name without a suffix. at(3) needs four
        // characters, that is two words, which the exact block count of 10 for 0x0400 provides.
        const QChar variant = text.at(3);
        if (variant == u'1' || variant == u'3')
            name += QStringLiteral(" 5A");
        else if (variant == u'2' || variant == u'4')
            name += QStringLiteral(" 1A");
    }
    return Printable(text.left(4)) + QStringLiteral(" (") + name + QLatin1Char(')');
}

// Three characters from the offset w, cleaned, with "." after the first one.
QString Version(const Form&, const Words& v, int w)
{
    // Here w counts characters, not words. Offset 4 takes characters 4 to 6, which lie in words 2
    // and 3, so "105" becomes "1.05".
    QString text = Printable(IdentityText(v).mid(w, 3));
    // Nothing printable leaves the text empty, and then no dot is put in either.
    if (!text.isEmpty())
        text.insert(1, QLatin1Char('.'));
    return text;
}

QString SystemFrequency(const Form&, const Words& v, int w)
{
    // Only the value 1 means 60 Hz; whatever else the register holds is shown as 50 Hz.
    return v[w] == 1 ? QStringLiteral("60 Hz") : QStringLiteral("50 Hz");
}

// --- the rows of each page -------------------------------------------------------------------

using Rows = QList<ZValueRow>;

Rows RealTimeRows()
{
    const uint16_t b = 0x4000;
    // Rows are listed in display order, not register order, which is why the word offsets jump (2,
    // 10, 18, 4, ...). The values are pairs, so the offsets are even and run from 0 to 64. To add
    // a value, find its offset in the block, not from its neighbour in this list.
    return {
        {"PanelVI", "LabelVa_float", "Volts AN", b, 2, FloatVoltage},
        {"PanelVI", "LabelVab_float", "Volts AB", b, 10, FloatVoltage},
        {"PanelVI", "LabelIa_float", "I A", b, 18, FloatCurrent},
        {"PanelVI", "LabelVb_float", "Volts BN", b, 4, FloatVoltage},
        {"PanelVI", "LabelVbc_float", "Volts BC", b, 12, FloatVoltage},
        {"PanelVI", "LabelIb_float", "I B", b, 20, FloatCurrent},
        {"PanelVI", "LabelVc_float", "Volts CN", b, 6, FloatVoltage},
        {"PanelVI", "LabelVca_float", "Volts CA", b, 14, FloatVoltage},
        {"PanelVI", "LabelIc_float", "I C", b, 22, FloatCurrent},
        {"PanelVI", "LabelVnavg_float", "Volts LN Average", b, 8, FloatVoltage},
        {"PanelVI", "LabelVlavg_float", "Volts LL Average", b, 16, FloatVoltage},
        {"PanelVI", "LabelIavg_float", "I Average", b, 24, FloatCurrent},
        {"PanelPower", "LabelPa_float", "Watt A", b, 28, FloatActive},
        {"PanelPower", "LabelQa_float", "VAR A", b, 36, FloatReactive},
        {"PanelPower", "LabelSa_float", "VA A", b, 44, FloatApparent},
        {"PanelPower", "LabelPb_float", "Watt B", b, 30, FloatActive},
        {"PanelPower", "LabelQb_float", "VAR B", b, 38, FloatReactive},
        {"PanelPower", "LabelSb_float", "VA B", b, 46, FloatApparent},
        {"PanelPower", "LabelPc_float", "Watt C", b, 32, FloatActive},
        {"PanelPower", "LabelQc_float", "VAR C", b, 40, FloatReactive},
        {"PanelPower", "LabelSc_float", "VA C", b, 48, FloatApparent},
        {"PanelPower", "LabelPsum_float", "Watt Total", b, 34, FloatActive},
        {"PanelPower", "LabelQsum_float", "VAR Total", b, 42, FloatReactive},
        {"PanelPower", "LabelSsum_float", "VA Total", b, 50, FloatApparent},
        {"PanelOther", "LabelPFa_float", "Pwr Factor A", b, 52, FloatPowerFactor},
        {"PanelOther", "LabelF_float", "Frequency", b, 0, FloatFrequency},
        {"PanelOther", "LabelPFb_float", "Pwr Factor B", b, 54, FloatPowerFactor},
        {"PanelOther", "LabelIn_float", "I N", b, 26, FloatCurrent},
        {"PanelOther", "LabelPFc_float", "Pwr Factor C", b, 56, FloatPowerFactor},
        {"PanelOther", "LabelU_unbl_float", "Unbalance V", b, 60, FloatPercent},
        {"PanelOther", "LabelPFavg_float", "Pwr Factor Total", b, 58, FloatPowerFactor},
        {"PanelOther", "LabelI_unbl_float", "Unbalance I", b, 62, FloatPercent},
        {"PanelOther", "LabelRT_float", "Load Type", b, 64, FloatCharCode},
    };
}

Rows THDRows()
{
    Rows rows;
    // The order is the register order of block 0x4042: index j is both the position here and the
    // word read, so names, captions and registers must be kept in step.
    const char* thd[] = {"Va", "Vb", "Vc", "Vavg", "Ia", "Ib", "Ic", "Iavg"};
    const char* thdCaptions[] = {"THD Volts AN/AB", "THD Volts BN/CA", "THD Volts CN/BC", "THD Volts Average",
                                 "THD I A",         "THD I B",         "THD I C",         "THD I Average"};
    // Voltages in the left column, currents in the right.
    for (int i = 0; i < 4; ++i)
        for (int j : {i, i + 4})
            rows += {"PanelTHD", QStringLiteral("LabelTHD_") + thd[j], thdCaptions[j], 0x4042, j, Percent2};
    struct Part {
        const char* suffix;
        const char* caption;
        ZFormatter format;
    };
    // The order of the parts is again register order: part i is read from word 30 + i of its
    // phase's section. The caption's %1 takes the phase in upper case, while the label name uses
    // it in lower case.
    const Part voltageParts[] = {{"odd", "Odd THD V %1", Percent2},
                                 {"even", "Even THD V %1", Percent2},
                                 {"crest", "Crest Factor V %1", Thousandths},
                                 {"thff", "THFF V %1", Percent2}};
    const Part currentParts[] = {{"odd", "Odd THD I %1", Percent2},
                                 {"even", "Even THD I %1", Percent2},
                                 {"K", "K Factor I %1", Tenths}};
    const char* phases = "abc";
    // A phase takes 34 words in block 0x404A, and the four values shown here are the last of them.
    // Crest factor (i = 2) of phase b (p = 1) is therefore word 34 + 30 + 2 = 66.
    for (int p = 0; p < 3; ++p) {
        const QString phase = QString(QLatin1Char(phases[p]));
        for (int i = 0; i < 4; ++i)
            rows += {"PanelTHD_V_part", QStringLiteral("LabelTHD_V%1_%2").arg(phase, voltageParts[i].suffix),
                     QString::fromLatin1(voltageParts[i].caption).arg(phase.toUpper()), 0x404A, 34 * p + 30 + i,
                     voltageParts[i].format};
    }
    // The current sections have one value fewer, so the stride is 33 words instead of 34. The K
    // factor of phase c is word 66 + 30 + 2 = 98, the last one these rows read from block 0x40B0.
    for (int p = 0; p < 3; ++p) {
        const QString phase = QString(QLatin1Char(phases[p]));
        for (int i = 0; i < 3; ++i)
            rows += {"PanelTHD_I_part", QStringLiteral("LabelTHD_I%1_%2").arg(phase, currentParts[i].suffix),
                     QString::fromLatin1(currentParts[i].caption).arg(phase.toUpper()), 0x40B0, 33 * p + 30 + i,
                     currentParts[i].format};
    }
    return rows;
}

Rows PhaseAngleRows()
{
    const uint16_t b = 0x44B4;
    // Words 0 to 4 hold the angles against V AN and words 5 to 8 those against V AB. The two
    // AngleZero rows name word 0 merely as a placeholder, so their label is filled when the block
    // arrives, together with the others.
    return {
        {"PanelPhaseAngleLN", "LabelPA_Va_Va", "Ph Angle V AN (V AN)", b, 0, AngleZero},
        {"PanelPhaseAngleLN", "LabelPA_Va_Vb", "Ph Angle V BN (V AN)", b, 0, Angle},
        {"PanelPhaseAngleLN", "LabelPA_Va_Vc", "Ph Angle V CN (V AN)", b, 1, Angle},
        {"PanelPhaseAngleLN", "LabelPA_Va_Ia", "Ph Angle I A (V AN)", b, 2, Angle},
        {"PanelPhaseAngleLN", "LabelPA_Va_Ib", "Ph Angle I B (V AN)", b, 3, Angle},
        {"PanelPhaseAngleLN", "LabelPA_Va_Ic", "Ph Angle I C (V AN)", b, 4, Angle},
        {"PanelPhaseAngleLL", "LabelPA_Vab_Vab", "Ph Angle V AB (V AB)", b, 0, AngleZero},
        {"PanelPhaseAngleLL", "LabelPA_Vab_Vbc", "Ph Angle V BC (V AB)", b, 5, Angle},
        {"PanelPhaseAngleLL", "LabelPA_Vab_Ia", "Ph Angle I A (V AB)", b, 6, Angle},
        {"PanelPhaseAngleLL", "LabelPA_Vab_Ib", "Ph Angle I B (V AB)", b, 7, Angle},
        {"PanelPhaseAngleLL", "LabelPA_Vab_Ic", "Ph Angle I C (V AB)", b, 8, Angle},
    };
}

// The real-time energy pages: nine energies of one block; the frozen copy's labels end "_frz".
Rows RealTimeEnergyRows(uint16_t block, const QString& suffix)
{
    struct E {
        const char* panel;
        const char* name;
        const char* caption;
        int word;
        ZFormatter format;
    };
    // Nine pairs fill words 0 to 17. They are listed in display order, so the words are not
    // ascending. The live and the frozen block share this layout, and only the block address and
    // the label suffix differ.
    const E energies[] = {
        {"PanelEnergy", "Ep_pos", "Ep_imp", 0, EnergyKWh},       {"PanelEnergy", "Eq_L", "Eq_imp", 4, EnergyKvarh},
        {"PanelEnergy", "Ep_neg", "Ep_exp", 2, EnergyKWh},       {"PanelEnergy", "Eq_C", "Eq_exp", 6, EnergyKvarh},
        {"PanelEnergy", "Es", "Es", 16, EnergyKVAh},             {"PanelTotal", "Ep_total", "Ep_total", 8, EnergyKWh},
        {"PanelTotal", "Ep_net", "Ep_net", 10, EnergyKWh},       {"PanelTotal", "Eq_total", "Eq_total", 12, EnergyKvarh},
        {"PanelTotal", "Eq_net", "Eq_net", 14, EnergyKvarh},
    };
    Rows rows;
    for (const E& e : energies)
        rows += {e.panel, QStringLiteral("Label") + e.name + suffix, e.caption, block, e.word, e.format};
    return rows;
}

// A time-of-use page, tariff-major: energy e of tariff t at word 10t + 2e (all phases) or
// 8t + 2e (one phase: no apparent energy, no total tariff).
Rows TOUEnergyRows(uint16_t block, const QString& prefix, QChar phase)
{
    struct E {
        const char* namePart;  // with the phase letter after Ep or Eq
        const char* caption;
        ZFormatter format;
    };
    // The index of an entry is e in the word formula, so the order here is fixed by the registers;
    // the display order is set apart from it in kOrder. Es has to stay last, because the one-phase
    // pages leave it out by its index.
    const E energies[] = {{"Ep%1_pos", "Ep_imp", EnergyKWh},
                          {"Ep%1_neg", "Ep_exp", EnergyKWh},
                          {"Eq%1_L", "Eq_imp", EnergyKvarh},
                          {"Eq%1_C", "Eq_exp", EnergyKvarh},
                          {"Es%1", "Es", EnergyKVAh}};
    const char* tariffs[] = {"spike", "peak", "valley", "usual", "total"};
    const char* tariffCaptions[] = {"Sharp", "Peak", "Valley", "Normal", "Total"};
    // A null QChar stands for the page of all phases. It selects five tariffs and five energies; a
    // phase letter selects four of both.
    const bool allPhases = phase.isNull();
    const int tariffCount = allPhases ? 5 : 4;
    const int energyCount = allPhases ? 5 : 4;
    // Two columns: imports over exports on the left and right, apparent energy below.
    static constexpr int kOrder[] = {0, 2, 1, 3, 4};
    Rows rows;
    // For phase B, the import reactive energy (e = 2) of the valley tariff (t = 2) is word 8 * 2 +
    // 2 * 2 = 20, in the label "Label" + prefix + "EqB_L_valley". On the page of all phases the
    // same energy is word 10 * 2 + 4 = 24.
    for (int t = 0; t < tariffCount; ++t)
        for (int e : kOrder) {
            // Skips Es on a one-phase page. Reading it there would take word 8t + 8, which is the
            // first energy of the next tariff.
            if (e >= energyCount)
                continue;
            const QString letter = allPhases ? QString() : QString(phase);
            const QString caption = QString::fromLatin1(energies[e].caption) + (allPhases ? QString() : QStringLiteral(" ") + phase)
                                    + QStringLiteral(" (") + Tr(tariffCaptions[t]) + QLatin1Char(')');
            rows += {QStringLiteral("Panel_") + tariffs[t],
                     QStringLiteral("Label") + prefix + QString::fromLatin1(energies[e].namePart).arg(letter) + QLatin1Char('_') + tariffs[t],
                     caption, block, (allPhases ? 10 : 8) * t + 2 * e, energies[e].format};
        }
    return rows;
}

// One period block of an eligibility page: the run time, the three phases' and the total's
// eligible times and ratios, and for a prior period the time it ended.
struct EligibilityPeriod {
    // Goes into both the panel name and the label names, so it must match the names the page
    // expects.
    const char* prefix;
    const char* caption;   // "Current Day"
    // Start of a block of five pairs: the run time at word 0, then the eligible times of Va, Vb,
    // Vc and the three-phase total at words 2, 4, 6 and 8.
    uint16_t times;
    // Start of a block of four pairs, the ratios in the same order. As it has no run time in
    // front, a ratio lies two words before the matching time.
    uint16_t ratios;
    // Set for the day periods; selects DurationCapped for the run time and the eligible times.
    bool dayCap;
    // Zero means that the period has no end time, and its row is then left out. When it is set,
    // ended must be set as well, since it becomes the caption.
    uint16_t recordTime = 0;  // prior periods only
    const char* ended = nullptr;
};

Rows EligibilityRows(const QList<EligibilityPeriod>& periods, const QString& suffix)
{
    Rows rows;
    for (const EligibilityPeriod& p : periods) {
        const QString panel = QStringLiteral("Panel") + p.prefix + suffix;
        const QString label = QStringLiteral("Label") + p.prefix;
        const ZFormatter time = p.dayCap ? DurationCapped : Duration;
        // The caption is put together from two translated parts, "Current Day" and ": Run-Time",
        // so both have to be known to the translation as separate texts.
        rows += {panel, label + "VRunTime" + suffix, Tr(p.caption) + Tr(": Run-Time"), p.times, 0, time};
        if (p.recordTime)
            rows += {panel, label + "VERecTime" + suffix, Tr(p.ended), p.recordTime, 0, DateTime6};
        const char* phases[][3] = {{"Va", "Volts AN/AB Elig. Time", "Volts AN/AB Elig. Ratio"},
                                   {"Vb", "Volts BN/BC Elig. Time", "Volts BN/BC Elig. Ratio"},
                                   {"Vc", "Volts CN/CA Elig. Time", "Volts CN/CA Elig. Ratio"},
                                   {"V", "Three-Phase V Elig. Time", "Three-Phase V Elig. Ratio"}};
        for (int i = 0; i < 4; ++i) {
            // For Vc (i = 2) the time is word 6 of the times block and the ratio word 4 of the
            // ratios block.
            rows += {panel, label + phases[i][0] + "ETime" + suffix, Tr(phases[i][1]), p.times, 2 + 2 * i, time};
            rows += {panel, label + phases[i][0] + "ERatio" + suffix, Tr(phases[i][2]), p.ratios, 2 * i, Ratio};
        }
    }
    return rows;
}

Rows SystemStatusRows()
{
    // For the record numbers and flags the last number picks the log in the same order: 0 SOE, 1
    // waveform, 2 alarm, 3 trending. In block 0x1078 it is a word, in 0x1046 a bit of word 0. Rows
    // without a colour function leave that field at its default.
    return {
        {"PanelAlarmWavePointer", "LabelAlarmPointer", "Newest Alarm Record No.", 0x1078, 2, RecordPointer},
        {"PanelSOEWaveTrendPointer", "LabelSOEPointer", "Newest SOE Record No.", 0x1078, 0, RecordPointer},
        {"PanelSOEWaveTrendPointer", "LabelWavePointer", "Newest Waveform Record No.", 0x1078, 1, RecordPointer},
        {"PanelSOEWaveTrendPointer", "LabelTimeRecPointer", "Newest Trending Record No.", 0x1078, 3, RecordPointer},
        {"PanelAlarmWaveFlag", "LabelNewAlarm", "New Alarm Record?", 0x1046, 2, NewRecordFlag, NewRecordColour},
        {"PanelSOEWaveTrendFlag", "LabelNewSOE", "New SOE Record?", 0x1046, 0, NewRecordFlag, NewRecordColour},
        {"PanelSOEWaveTrendFlag", "LabelNewWave", "New Waveform Record?", 0x1046, 1, NewRecordFlag, NewRecordColour},
        {"PanelSOEWaveTrendFlag", "LabelNewTimeRec", "New Trending Record?", 0x1046, 3, NewRecordFlag,
         NewRecordColour},
        {"PanelTimeZoneSettings", "LabelTimeZoneSettingsIsRight", "TOU Schedules Settings?", 0x1078, 4,
         ScheduleCheck, ScheduleColour},
        {"PanelRunTime", "LabelDevRunTime", "Device Run-Time", 0x1078, 5, RunTime},
    };
}

Rows MeterInfoRows()
{
    return {
        {"PanelClock", "LabelDevClock", "Device Clock", 0x1080, 0, DateTime6},
        {"PanelIdentity", "LabelDevName", "Device Type", 0x0400, 0, DeviceName},
        {"PanelIdentity", "LabelFirmVersion", "Hardware Version", 0x0400, 4, Version},
        {"PanelIdentity", "LabelSoftVersion", "Software Version", 0x0400, 7, Version},
        {"PanelIdentity", "LabelSysFreq", "Default Frequency", 0x052D, 0, SystemFrequency},
    };
}

QHash<int, Rows> BuildValueRows()
{
    // The keys are page ids. A page without an entry gets the empty list from DornixZValueRows.
    QHash<int, Rows> rows;
    rows[0] = RealTimeRows();
    // These rows give panel, label and caption but no block or formatter, so the table itself does
    // not tell where their values come from.
    rows[1] = {{"PanelRelay", "LabelDO1", "Relay 1:"}, {"PanelRelay", "LabelDO2", "Relay 2:"},
               {"PanelInput", "LabelDI1", "DI 1:"},     {"PanelInput", "LabelDI2", "DI 2:"},
               {"PanelInput", "LabelDI3", "DI 3:"},     {"PanelInput", "LabelDI4", "DI 4:"}};
    rows[2] = {{"PanelDemandTime", "LabelLastDemandRecTime", "Prior Period ended at", 0x411E, 0, DateTime6}};
    rows[3] = THDRows();
    rows[6] = {{"PanelUnbalance", "LabelU_unbl_seq", "Unbalance V", 0x403C, 0, FloatPercent},
               {"PanelUnbalance", "LabelI_unbl_seq", "Unbalance I", 0x403C, 2, FloatPercent}};
    rows[7] = PhaseAngleRows();
    rows[8] = RealTimeEnergyRows(0x11B2, {});
    rows[21] = RealTimeEnergyRows(0x12EE, QStringLiteral("_frz"));
    struct Family {
        int firstPage;
        const char* prefix;
        std::array<uint16_t, 4> blocks;  // all phases, A, B, C
    };
    // A family takes four pages in a row, starting with all phases. Page 24 is firstPage 22 + 1 +
    // 1, so it shows phase B of "MTF_" from block 0x127C. Page 21, between "ST_" and "MTF_", is
    // the frozen energy page set above.
    const Family families[] = {
        {9, "MT_", {0x13F8, 0x1398, 0x13B8, 0x13D8}},  {13, "UT_", {0x1366, 0x1306, 0x1326, 0x1346}},
        {17, "ST_", {0x148A, 0x142A, 0x144A, 0x146A}}, {22, "MTF_", {0x12BC, 0x125C, 0x127C, 0x129C}},
        {26, "STF_", {0x122A, 0x11CA, 0x11EA, 0x120A}},
    };
    for (const Family& f : families) {
        rows[f.firstPage] = TOUEnergyRows(f.blocks[0], QString::fromLatin1(f.prefix), QChar());
        for (int p = 0; p < 3; ++p)
            rows[f.firstPage + 1 + p] = TOUEnergyRows(f.blocks[1 + p], QString::fromLatin1(f.prefix), QChar(u'A' + p));
    }
    rows[32] = EligibilityRows({{"Day", "Current Day", 0x32CE, 0x32F6, true},
                                {"YesterDay", "Prior Day", 0x335E, 0x337C, true, 0x3394, "Prior Day ended at"}},
                               {});
    rows[33] = EligibilityRows({{"Month", "Current Month", 0x32D8, 0x32FE, false},
                                {"Ultimo", "Prior Month", 0x3368, 0x3384, false, 0x339A, "Prior Month ended at"}},
                               {});
    rows[34] = EligibilityRows({{"Year", "Current Year", 0x32E2, 0x3306, false},
                                {"LastYear", "Prior Year", 0x3372, 0x338C, false, 0x33A0, "Prior Year ended at"}},
                               {});
    rows[35] = EligibilityRows({{"Sum", "Accumulation", 0x32EC, 0x330E, false}}, {});
    // The frozen page holds four current periods at once, unlike the pages before it, and none of
    // them has an end time.
    rows[36] = EligibilityRows({{"Day", "Current Day", 0x3316, 0x333E, true},
                                {"Month", "Current Month", 0x3320, 0x3346, false},
                                {"Year", "Current Year", 0x332A, 0x334E, false},
                                {"Sum", "Accumulation", 0x3334, 0x3356, false}},
                               QStringLiteral("_frz"));
    rows[41] = SystemStatusRows();
    rows[42] = MeterInfoRows();
    return rows;
}

// --- the blocks the display knows, with their exact counts ------------------------------------

QHash<uint16_t, int> BuildBlockCounts()
{
    QHash<uint16_t, int> counts;
    // Blocks shown by value rows take their count from the poll rotation that reads them.
    for (int page = 0; page < TFormDornixZForm::PageCount; ++page)
        for (const QString& request : TFormDornixZForm::PollRotation(page) + TFormDornixZForm::PageReads(page)) {
            // A request is a list of hexadecimal bytes; with six of them and function 03, bytes 2
            // and 3 are the start address and bytes 4 and 5 the count. "01,03,40,00,00,42" would
            // give start 0x4000 and 66 words. Requests of another shape are passed over.
            const QStringList bytes = request.split(QLatin1Char(','));
            if (bytes.size() == 6 && bytes[1] == QLatin1String("03"))
                counts.insert(uint16_t((bytes[2] + bytes[3]).toUInt(nullptr, 16)), (bytes[4] + bytes[5]).toInt(nullptr, 16));
        }
    // insert replaces an earlier entry, so where a settings block starts at the same address as a
    // polled one, the settings count wins.
    for (const ZSettingsGroupInfo& group : DornixZSettings::Groups())
        for (const ZSettingsBlock& block : group.Reads)
            counts.insert(block.Start, block.Count);
    // The identity block is entered by hand: 10 words, which make the 20 characters that the
    // device name and versions are cut from.
    counts.insert(0x0400, 10);
    return counts;
}

// Period headings: the block naming the end of a stored period and the node it renames.
struct Heading {
    uint16_t block;
    const char* word;
    const char* parent;  // nullptr: any parent
};
// Nodes are found by the start of their text, and "Prior" also starts "Prior Month TOU". The
// parent narrows the short words down to the one branch they belong to.
const Heading kHeadings[] = {
    {0x1300, "Prior Month TOU", "Energy"},
    {0x11C4, "Frozen Energy", nullptr},
    {0x4344, "Prior", "Max and Min"},
    {0x33AC, "Frozen", "Voltage Eligibility Ratio"},
};

// Max/min blocks: the page whose list they fill, the first row and the column pair.
struct MaxMinBlock {
    uint16_t block;
    int pageId;
    int firstRow;
    bool minimum;
};
// The list has 25 rows, split into a block of 13 records and one of 12, once for the maxima and
// once for the minima. At 7 words a record, 0x41E6 + 91 = 0x4241, and 0x4241 + 84 = 0x4295. Page
// 31 repeats the pattern for the prior period.
const MaxMinBlock kMaxMinBlocks[] = {
    {0x41E6, 30, 0, false}, {0x4241, 30, 13, false}, {0x4295, 30, 0, true}, {0x42F0, 30, 13, true},
    {0x434A, 31, 0, false}, {0x43A5, 31, 13, false}, {0x43F9, 31, 0, true}, {0x4454, 31, 13, true},
};

// Waveform record headers, records 0-4.
constexpr uint16_t kWaveHeaders[] = {0x1680, 0x1A4A, 0x1E14, 0x21DE, 0x25A8};

} // namespace

const QList<ZValueRow>& DornixZValueRows(int pageId)
{
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    // The captions made with Tr are translated at that moment, so the translation has to be
    // installed before the first call.
    static const QHash<int, Rows> rows = BuildValueRows();
    static const Rows none;
    const auto it = rows.constFind(pageId);
    return it == rows.constEnd() ? none : *it;
}

int DornixZBlockCount(uint16_t start)
{
    static const QHash<uint16_t, int> counts = BuildBlockCounts();
    // An unknown address gives -1, which no list size can equal, so the caller's comparison
    // rejects unknown blocks and wrong sizes in one test.
    return counts.value(start, -1);
}

// --- the reply display -----------------------------------------------------------------------

void TFormDornixZ::RegistersResponse(uint16_t startAddress, const QList<uint16_t>& values)
{
    // The null test comes first in the condition below, so the fill functions called from here may
    // use DornixZForm() without testing it again.
    TFormDornixZForm* form = DornixZForm();
    // Record blocks of the trend and waveform retrievals are not in the index; they belong to
    // those logs.
    if (!form || TFrameQZ_Trend::TakeRegisters(*this, startAddress, values)
        || TFrameQZ_Wave::TakeRegisters(*this, startAddress, values) || DornixZBlockCount(startAddress) != values.size())
        return;

    // Runs whichever page is shown, since the tree is visible beside it. A rename can run
    // PageControlIndexChange, which is why the steps below ask Page() again instead of keeping a
    // pointer from before.
    for (const Heading& heading : kHeadings)
        if (heading.block == startAddress)
            ShowPeriodHeading(Tr(heading.word), heading.parent ? Tr(heading.parent) : QString(), values);

    // A settings block refreshes its group's page when that page is shown.
    for (const ZSettingsGroupInfo& group : DornixZSettings::Groups())
        for (const ZSettingsBlock& block : group.Reads)
            if (block.Start == startAddress && block.Count == values.size() && PageIndex == group.PageId && Page())
                Page()->UpdateFromModel();
    // Not tied to the shown page: the wiring has to follow the settings even when another page is
    // open.
    if (startAddress == 0x1000)
        ApplyLineToLineWiring();

    // The page id is tested as well as the page type, because pages 30 and 31 are both list pages
    // and one's values must not land in the other.
    for (const MaxMinBlock& block : kMaxMinBlocks)
        if (block.block == startAddress && Page() && PageIndex == block.pageId)
            if (auto* page = qobject_cast<TFrameQZ_ListPage*>(Page()))
                FillMaxMinList(page->List, block.firstRow, block.minimum, values);
    // The 20 SOE records come in two blocks of 10, at 8 words a record: 0x15E0 + 80 = 0x1630. The
    // second block fills from row 10.
    if (startAddress == 0x15E0 || startAddress == 0x1630)
        FillSOEList(startAddress == 0x15E0 ? 0 : 10, values);
    // The 16 alarm records come in two blocks of 8, at 10 words a record: 0x1540 + 80 = 0x1590.
    // The second block fills from row 8.
    if (startAddress == 0x1540 || startAddress == 0x1590)
        FillAlarmList(startAddress == 0x1540 ? 0 : 8, values);
    for (int k = 0; k < 5; ++k)
        if (kWaveHeaders[k] == startAddress)
            FillWaveformList(k, values);

    if (TFrameQZ_Page* page = Page())
        page->ShowRegisters(startAddress, values);
}

void TFormDornixZ::ShowPeriodHeading(const QString& heading, const QString& parent, const QList<uint16_t>& values)
{
    // Needs at least six words, the parts of the date and time. The result reads like
    // "Prior(...)", with the time in the brackets.
    const QString text = heading + QLatin1Char('(') +
                         FormatDateTimeParts(values[0], values[1], values[2], values[3], values[4], values[5]) +
                         QLatin1Char(')');
    bool renamed = false;
    for (QTreeWidgetItemIterator it(TreeViewData); *it; ++it) {
        QTreeWidgetItem* node = *it;
        // Comparing the start finds the node both in its bare form and after an earlier rename has
        // added a time.
        if (!node->text(0).startsWith(heading))
            continue;
        if (!parent.isEmpty() && (!node->parent() || node->parent()->text(0) != parent))
            continue;
        // A poll that brings the same time again changes nothing, so the page is not shown anew at
        // each reply.
        if (node->text(0) != text) {
            node->setText(0, text);
            renamed = true;
        }
    }
    // The page of the selected node is shown again, with its path.
    if (renamed)
        PageControlIndexChange();
}

namespace {

QTreeWidget* ShownList(const TFormDornixZ& frame, int pageId)
{
    // Gives null when another page is selected or the page is not a list page, and the fill
    // functions then leave the reply unused. qobject_cast also accepts a null page.
    auto* page = qobject_cast<TFrameQZ_ListPage*>(frame.Page());
    return page && frame.PageIndex == pageId ? page->List : nullptr;
}

} // namespace

void TFormDornixZ::FillMaxMinList(QTreeWidget* list, int firstRow, bool minimum, const QList<uint16_t>& values)
{
    using Conversion = QString (DornixZFormat::*)(quint16) const;
    // Indexed by the row in the whole list, not by the record in the block, so the second block
    // starts at entry 13. The order must match the rows of the list.
    static const Conversion kRowConversions[25] = {
        &DornixZFormat::FormatVoltage,       &DornixZFormat::FormatVoltage,       &DornixZFormat::FormatVoltage,
        &DornixZFormat::FormatVoltage,       &DornixZFormat::FormatVoltage,       &DornixZFormat::FormatVoltage,
        &DornixZFormat::FormatCurrent,       &DornixZFormat::FormatCurrent,       &DornixZFormat::FormatCurrent,
        &DornixZFormat::FormatActivePower,   &DornixZFormat::FormatReactivePower, &DornixZFormat::FormatApparentPower,
        &DornixZFormat::FormatPowerFactor,   &DornixZFormat::FormatFrequency,     &DornixZFormat::FormatActivePower,
        &DornixZFormat::FormatReactivePower, &DornixZFormat::FormatApparentPower, &DornixZFormat::FormatPercent,
        &DornixZFormat::FormatPercent,       &DornixZFormat::FormatPercent2,      &DornixZFormat::FormatPercent2,
        &DornixZFormat::FormatPercent2,      &DornixZFormat::FormatPercent2,      &DornixZFormat::FormatPercent2,
        &DornixZFormat::FormatPercent2,
    };
    const TFormDornixZForm* form = DornixZForm();
    const int count = firstRow == 0 ? 13 : 12;
    for (int i = 0; i < count; ++i) {
        const int row = firstRow + i;
        QTreeWidgetItem* item = list->topLevelItem(row);
        // Record i takes words 7i to 7i + 6, the value and then six words of time. In the second
        // block i = 2 is row 15, with its value in word 14 and its time in words 15 to 20. A
        // missing row or a short block ends the filling, and rows already written stay.
        if (!item || 7 * i + 6 >= values.size())
            return;
        const QString value = (form->*kRowConversions[row])(values[7 * i]);
        const QString time = DateTime6(*form, values, 7 * i + 1);
        // Maxima go to sub-items 0 and 1 and minima to 2 and 3, so the two blocks of a row can
        // arrive in either order without overwriting each other.
        SetListSubItem(item, minimum ? 2 : 0, value);
        SetListSubItem(item, minimum ? 3 : 1, time);
    }
}

void TFormDornixZ::FillSOEList(int firstRecord, const QList<uint16_t>& values)
{
    QTreeWidget* list = ShownList(*this, 37);
    if (!list)
        return;
    for (int i = 0; i < 10; ++i) {
        QTreeWidgetItem* item = list->topLevelItem(firstRecord + i);
        // A record is 8 words: the states in word 0, the time in words 1 to 6 and a number in word
        // 7. Bits 0 to 3 of the states fill sub-items 2 to 5, so a value of 5 shows ON, OFF, ON,
        // OFF.
        const int w = 8 * i;
        if (!item || w + 7 >= values.size())
            return;
        SetListSubItem(item, 0, DateTime6(*DornixZForm(), values, w + 1));
        SetListSubItem(item, 1, QString::number(values[w + 7]));
        for (int bit = 0; bit < 4; ++bit)
            SetListSubItem(item, 2 + bit, (values[w] >> bit) & 1 ? tr("ON") : tr("OFF"));
    }
}

void TFormDornixZ::FillAlarmList(int firstRecord, const QList<uint16_t>& values)
{
    QTreeWidget* list = ShownList(*this, 38);
    if (!list)
        return;
    const TFormDornixZForm* form = DornixZForm();
    for (int i = 0; i < 8; ++i) {
        QTreeWidgetItem* item = list->topLevelItem(firstRecord + i);
        // A record is 10 words: status, type, value, six words of time and a number.
        const int w = 10 * i;
        if (!item || w + 9 >= values.size())
            return;
        // The status word holds three things: bit 0 chooses Out or In, bit 1 adds "AND " in front,
        // and the high byte is shown by itself in sub-item 5. 0x0503 gives "AND Out" and 5.
        QString status = values[w] & 1 ? tr("Out") : tr("In");
        if (values[w] & 2)
            status.prepend(tr("AND "));
        const int type = values[w + 1];
        SetListSubItem(item, 0, DateTime6(*form, values, w + 3));
        SetListSubItem(item, 1, QString::number(values[w + 9]));
        // The channel of a load-type record is the bare name, without the list item's unit.
        SetListSubItem(item, 2, type == 32 ? tr("Load Type") : DornixZFormat::ParameterName(type));
        // The type decides how the raw value is scaled and which unit it gets, so it must come
        // from the same record as the value.
        SetListSubItem(item, 3, form->FormatParameterWithUnit(type, values[w + 2]));
        SetListSubItem(item, 4, status);
        SetListSubItem(item, 5, QString::number(values[w] >> 8));
    }
}

void TFormDornixZ::FillWaveformList(int record, const QList<uint16_t>& values)
{
    QTreeWidget* list = ShownList(*this, 39);
    QTreeWidgetItem* item = list ? list->topLevelItem(record) : nullptr;
    // Covers three cases at once: another page is shown, the list has no such row, or the header
    // has fewer than the ten words used below.
    if (!item || values.size() < 10)
        return;
    const QString time = DateTime6(*DornixZForm(), values, 0);
    const QString ms = QString::number(values[6]);
    QStringList parts;
    for (int n = 1; n <= 4; ++n) {
        // Two bits per input, input 1 lowest. A word of 9 (binary 1001) means that input 1 went
        // from OFF to ON and input 2 from ON to OFF; codes 0 and 3 add nothing.
        const int code = (values[7] >> (2 * (n - 1))) & 3;
        if (code == 1)
            parts << tr("Trigger by DI %1 from OFF to ON").arg(n);
        else if (code == 2)
            parts << tr("Trigger by DI %1 from ON to OFF").arg(n);
    }
    // Bit j stands for alarm j + 1, so a word of 5 lists alarms 1 and 3. Several causes can be set
    // at once, which is why they are collected and joined.
    for (int j = 0; j < 16; ++j)
        if ((values[8] >> j) & 1)
            parts << tr("Trigger by Alarm ID %1").arg(j + 1);
    if (values[9] == 1)
        parts << tr("Manual trigger");
    // Another capture in the slot: the samples retrieved into it are no longer its own.
    if (item->text(1) != time || item->text(2) != ms)
        SetListSubItem(item, 3, QString());
    // Sub-item 0 is the column that text(1) read above, one further than its number says. These
    // writes have to follow that comparison, since afterwards the old time and milliseconds are
    // gone and a new capture could not be told from the old one.
    SetListSubItem(item, 0, time);
    SetListSubItem(item, 1, ms);
    SetListSubItem(item, 2, parts.join(tr("; ")));
}
