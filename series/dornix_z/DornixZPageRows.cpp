/*
 * Holds the tables that tell the value pages which labels to show and how to fill them. A row
 * names its panel, label and caption, the start address of the block that carries its value, an
 * offset into that block and a formatter. The row builders produce one list for a page,
 * BuildValueRows files the lists by page id, and DornixZValueRows builds the whole table on its
 * first call and hands out references into it. Formatters get the form as well as the words,
 * because some texts depend on its ratios. The offset is mostly a word, but some formatters read
 * it as a bit or a character position.
 */
#include "series/dornix_z/DornixZPageRows.h"

#include "device/HarmonicFactorRows.h"
#include "device/ReadingRows.h"
#include "device/ValueRows.h"
#include "series/dornix_z/frmDornixZForm.h"

#include <QCoreApplication>
#include <QHash>

#include <array>

namespace {

using Form = TFormDornixZForm;
using Words = QList<uint16_t>;

// The context string is the key the translations are filed under and differs from the class name,
// so it can't be swapped for that. A text without a translation comes back unchanged.
QString Tr(const char* text) { return QCoreApplication::translate("TFormDornixZ", text); }

// --- value texts -----------------------------------------------------------------------------

// The format's own formatters, named as word formatters.
constexpr ZFormatter FloatFrequency = RegisterPair<&Form::FormatFloatFrequency>;
constexpr ZFormatter FloatVoltage = RegisterPair<&Form::FormatScaledFloatVoltage>;
constexpr ZFormatter FloatCurrent = RegisterPair<&Form::FormatScaledFloatCurrent>;
constexpr ZFormatter FloatActive = RegisterPair<&Form::FormatScaledFloatActivePower>;
constexpr ZFormatter FloatReactive = RegisterPair<&Form::FormatScaledFloatReactivePower>;
constexpr ZFormatter FloatApparent = RegisterPair<&Form::FormatScaledFloatApparentPower>;
constexpr ZFormatter FloatPowerFactor = RegisterPair<&Form::FormatFloatPowerFactor>;
constexpr ZFormatter FloatPercent = RegisterPair<&Form::FormatFloatPercent>;
constexpr ZFormatter FloatCharCode = RegisterPair<&Form::FormatFloatCharCode>;
constexpr ZFormatter Percent2 = RegisterWord<&Form::FormatPercent2>;
constexpr ZFormatter Thousandths = RegisterWord<&Form::FormatThousandths>;
constexpr ZFormatter Tenths = RegisterWord<&Form::FormatTenths>;
constexpr ZFormatter EnergyKWh = RegisterPair<&Form::FormatEnergyKWh>;
constexpr ZFormatter EnergyKvarh = RegisterPair<&Form::FormatEnergyKvarh>;
constexpr ZFormatter EnergyKVAh = RegisterPair<&Form::FormatEnergyKVAh>;
constexpr ZFormatter Ratio = RegisterPair<&Form::FormatEligibilityRatio>;

// Texts of their own.
QString Angle(const Form&, const Words& v, int w) { return Form::FormatAngle(int16_t(v[w])); }
// The reference phase is zero degrees by definition, so its rows ignore the block's words and
// their offset is a mere filler.
QString AngleZero(const Form&, const Words&, int) { return Form::FormatAngle(0); }
// Used for day periods, whose time stops at 24:00:00; the longer periods use Duration, which puts
// whole days first. Both need the high word at w and the low word at w + 1.
QString DurationCapped(const Form&, const Words& v, int w) { return Form::FormatDuration(v[w], v[w + 1], true); }
QString Duration(const Form&, const Words& v, int w) { return Form::FormatDuration(v[w], v[w + 1], false); }
QString DateTime6(const Form&, const Words& v, int w) { return Form::FormatMeterDateTime(v, w); }

// System status: a new-record flag (bit w), the newest record numbers (0 is shown as the log's
// capacity), the schedule check and the run time in hundredths of an hour.
QString NewRecordFlag(const Form&, const Words& v, int w) { return (v[0] >> w) & 1 ? Tr("Yes") : Tr("No"); }
// Tests the same bit as NewRecordFlag, and the two must agree or a "No" could show in red. With
// v[0] = 0x0004 the row with offset 2 is red and those with 0, 1 and 3 are blue.
const char* NewRecordColour(const Words& v, int w) { return (v[0] >> w) & 1 ? "red" : "blue"; }
QString RecordPointer(const Form&, const Words& v, int w)
{
    // Indexed by the row's word offset: 0 SOE, 1 waveform, 2 alarm, 3 trending. A zero in word 1
    // therefore shows "5". The formatter suits offsets 0 to 3 and no others.
    static constexpr int kCapacity[] = {20, 5, 16, 336};
    return QString::number(v[w] == 0 ? kCapacity[w] : v[w]);
}
QString ScheduleCheck(const Form&, const Words& v, int w) { return v[w] == 1 ? Tr("Error") : Tr("OK"); }
// Has to use the same test as ScheduleCheck: 1 is the error, and any other value counts as OK and
// stays blue.
const char* ScheduleColour(const Words& v, int w) { return v[w] == 1 ? "red" : "blue"; }
QString RunTime(const Form&, const Words& v, int w)
{
    // The pair is read as a signed 32-bit count, high word first: 0x0001 and 0xE240 make 123456,
    // shown as 1234.56 with the user's decimal sign.
    return DornixZFormat::Fixed(DornixZFormat::PairToInt32(v[w], v[w + 1]) / 100.0, 2) + QLatin1Char(' ')
           + Tr("Hours");
}


// The first two characters pick the name and the fourth its ending: 1 or 3 adds "5A", 2 or 4 adds
// "1A", anything else adds nothing. The first four characters, cleaned for display, lead the text
// even when the name is unknown.
QString DeviceName(const Form&, const Words& v, int)
{
    static const QHash<QString, QString> kNames = {
        {"BA", "Dornix-PZ"}, {"BB", "Dornix-MZ"}, {"BC", "Dornix-RZ"}, {"BD", "Dornix-SZ"}};
    const QString text = TFormDeviceLogic::IdentityTextOf(v);
    QString name = kNames.value(text.left(2));
    // A prefix missing from the table ends here with "Unknown"; the fourth character is looked at
    // just for known names.
    if (name.isEmpty()) {
        name = Tr("Unknown");
    } else {
        const QChar variant = text.at(3);
        if (variant == u'1' || variant == u'3')
            name += QStringLiteral(" 5A");
        else if (variant == u'2' || variant == u'4')
            name += QStringLiteral(" 1A");
    }
    return TFormDeviceLogic::PrintableText(text.left(4)) + QStringLiteral(" (") + name + QLatin1Char(')');
}

// Three characters from the offset w, cleaned, with "." after the first one.
QString Version(const Form&, const Words& v, int w)
{
    QString text = TFormDeviceLogic::PrintableText(TFormDeviceLogic::IdentityTextOf(v).mid(w, 3));
    // Inserting at position 1 of an empty text would pad it with a space, giving " ."; an empty
    // text is therefore left as it is. "105" becomes "1.05".
    if (!text.isEmpty())
        text.insert(1, QLatin1Char('.'));
    return text;
}

QString SystemFrequency(const Form&, const Words& v, int w)
{
    // The word is a selector, not a frequency: 1 means 60 Hz and every other value, 0 included,
    // shows as 50 Hz.
    return v[w] == 1 ? QStringLiteral("60 Hz") : QStringLiteral("50 Hz");
}

// --- the rows of each page -------------------------------------------------------------------

using Rows = QList<ZValueRow>;

// The real-time singles in three panels, three to a line, by their place in the block's
// readings: the voltages line to neutral and line to line beside the currents, phase by phase;
// active, reactive and apparent power side by side; the power factors beside the frequency, the
// neutral current, the unbalances and the load type.
Rows RealTimeRows()
{
    // The row's quantity, taken as a number, indexes this list below, so the order has to follow
    // that enumeration.
    const RealTimeTexts<Form> texts = {FloatFrequency, FloatVoltage,     FloatCurrent, FloatActive,  FloatReactive,
                                       FloatApparent,  FloatPowerFactor, FloatPercent, FloatCharCode};
    // The numbers are indexes of readings, not words, and their order is the order on the page: 1,
    // 5 and 9 fill the first line of three. Moving one rearranges labels without touching
    // addresses, since the word comes from the reading's own row. Together the panels place
    // readings 0 to 32 once each.
    const struct {
        const char* panel;
        QList<int> readings;
    } panels[] = {
        {"PanelVI", {1, 5, 9, 2, 6, 10, 3, 7, 11, 4, 8, 12}},
        {"PanelPower", {14, 18, 22, 15, 19, 23, 16, 20, 24, 17, 21, 25}},
        {"PanelOther", {26, 0, 27, 13, 28, 30, 29, 31, 32}},
    };
    Rows rows;
    for (const auto& p : panels)
        for (int i : p.readings) {
            const RealTimeReadingRow& r = RealTimeReadingRows(true)[i];
            rows += {p.panel, r.name, r.caption, 0x4000, r.word, texts[int(r.quantity)]};
        }
    return rows;
}

Rows THDRows()
{
    Rows rows;
    // Voltages in the left column, currents in the right.
    for (const HarmonicFactorRow& r : HarmonicTotalRows())
        rows += {"PanelTHD", QLatin1String(r.name), QLatin1String(r.caption), 0x4042, r.word, Percent2};
    // The factors after the 30 orders of each phase, in the harmonic blocks.
    const ZFormatter formats[] = {Percent2, Thousandths, Tenths};
    // Voltage factors come from block 0x404A and current factors from 0x40B0, so with the totals
    // in 0x4042 this page draws on three blocks. r.word counts from the start of the block chosen
    // here, and r.kind indexes formats, whose order must match it.
    for (bool voltages : {true, false})
        for (const HarmonicFactorRow& r : HarmonicFactorRows(voltages))
            rows += {voltages ? "PanelTHD_V_part" : "PanelTHD_I_part", QLatin1String(r.name), QLatin1String(r.caption),
                     uint16_t(voltages ? 0x404A : 0x40B0), r.word, formats[int(r.kind)]};
    return rows;
}

Rows PhaseAngleRows()
{
    // Words 0 to 4 hold the angles against V AN, words 5 to 8 those against V AB. The words are
    // signed tenths of a degree: 0xFB50 is -1200, so -120 degrees. V BN really reads word 0, which
    // the two reference rows merely name.
    const uint16_t b = 0x44B4;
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
    // Imports beside exports, the apparent energy below them; then the totals and net values.
    static constexpr int kOrder[] = {0, 2, 1, 3, 8, 4, 5, 6, 7};
    // Indexed by the kind of the energy row, so active, reactive and apparent energy have to stay
    // in that order.
    const ZFormatter formats[] = {EnergyKWh, EnergyKvarh, EnergyKVAh};
    Rows rows;
    // Index 8, the apparent energy, is drawn fifth and belongs in PanelEnergy with 0 to 3, while 4
    // to 7 go to PanelTotal. The test on i and kOrder must change together. Rows for the live and
    // the frozen copy differ in block and label suffix; words and captions are the same.
    for (int i : kOrder) {
        const EnergyBlockRow& e = EnergyBlockRows()[i];
        rows += {i < 4 || i == 8 ? "PanelEnergy" : "PanelTotal", QLatin1String(e.name) + suffix, e.caption, block, e.word,
                 formats[int(e.kind)]};
    }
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
    // "%1" takes the phase letter or an empty text, so "Ep%1_pos" becomes "EpA_pos" on the page of
    // phase A and "Ep_pos" on the all-phase page. The position in this array is also the energy's
    // place within a tariff's words.
    const E energies[] = {{"Ep%1_pos", "Ep_imp", EnergyKWh},
                          {"Ep%1_neg", "Ep_exp", EnergyKWh},
                          {"Eq%1_L", "Eq_imp", EnergyKvarh},
                          {"Eq%1_C", "Eq_exp", EnergyKvarh},
                          {"Es%1", "Es", EnergyKVAh}};
    // These names build panel and label names, while tariffCaptions holds what the user reads.
    // Both are indexed by t and must stay in step: "spike" shows as "Sharp" and "usual" as
    // "Normal".
    const char* tariffs[] = {"spike", "peak", "valley", "usual", "total"};
    const char* tariffCaptions[] = {"Sharp", "Peak", "Valley", "Normal", "Total"};
    // A null QChar stands for the all-phase page and switches the tariff count, the energy count,
    // the word stride and the names together.
    const bool allPhases = phase.isNull();
    const int tariffCount = allPhases ? 5 : 4;
    const int energyCount = allPhases ? 5 : 4;
    // Two columns: imports over exports on the left and right, apparent energy below.
    static constexpr int kOrder[] = {0, 2, 1, 3, 4};
    Rows rows;
    for (int t = 0; t < tariffCount; ++t)
        for (int e : kOrder) {
            // A single phase has eight words to a tariff and no apparent energy. Without this
            // skip, e = 4 of the first tariff would read word 8, which is the import energy of the
            // second.
            if (e >= energyCount)
                continue;
            const QString letter = allPhases ? QString() : QString(phase);
            const QString caption = QString::fromLatin1(energies[e].caption) + (allPhases ? QString() : QStringLiteral(" ") + phase)
                                    + QStringLiteral(" (") + Tr(tariffCaptions[t]) + QLatin1Char(')');
            // For prefix "MT_", phase A, t = 1 and e = 2 this gives the label "LabelMT_EqA_L_peak"
            // in "Panel_peak", with the caption "Eq_imp A (Peak)" before translation, at word 8 *
            // 1 + 2 * 2 = 12.
            rows += {QStringLiteral("Panel_") + tariffs[t],
                     QStringLiteral("Label") + prefix + QString::fromLatin1(energies[e].namePart).arg(letter) + QLatin1Char('_') + tariffs[t],
                     caption, block, (allPhases ? 10 : 8) * t + 2 * e, energies[e].format};
        }
    return rows;
}

// One period block of an eligibility page: the run time, the three phases' and the total's
// eligible times and ratios, and for a prior period the time it ended.
struct EligibilityPeriod {
    // Goes into the panel and label names: "Day" gives "PanelDay" and "LabelDayVRunTime", each
    // followed by the page's suffix.
    const char* prefix;
    const char* caption;   // "Current Day"
    // Start of ten words: the run time first, then the eligible times of the three phases and of
    // the total, two words each.
    uint16_t times;
    // Start of eight words, the four ratios in the same order but with no run time before them.
    uint16_t ratios;
    bool dayCap;
    // Start of the six date words. Zero means no end time, and a period that sets it has to bring
    // its ended caption too.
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
        rows += {panel, label + "VRunTime" + suffix, Tr(p.caption) + Tr(": Run-Time"), p.times, 0, time};
        if (p.recordTime)
            rows += {panel, label + "VERecTime" + suffix, Tr(p.ended), p.recordTime, 0, DateTime6};
        const char* phases[][3] = {{"Va", "Volts AN/AB Elig. Time", "Volts AN/AB Elig. Ratio"},
                                   {"Vb", "Volts BN/BC Elig. Time", "Volts BN/BC Elig. Ratio"},
                                   {"Vc", "Volts CN/CA Elig. Time", "Volts CN/CA Elig. Ratio"},
                                   {"V", "Three-Phase V Elig. Time", "Three-Phase V Elig. Ratio"}};
        // The ratios sit one pair earlier than the times because their block has no run time in
        // front. For the three-phase row, i = 3, the time is at word 8 and the ratio at word 6.
        for (int i = 0; i < 4; ++i) {
            rows += {panel, label + phases[i][0] + "ETime" + suffix, Tr(phases[i][1]), p.times, 2 + 2 * i, time};
            rows += {panel, label + phases[i][0] + "ERatio" + suffix, Tr(phases[i][2]), p.ratios, 2 * i, Ratio};
        }
    }
    return rows;
}

// In the 0x1078 rows the offset is a word, in the 0x1046 rows it is a bit of word 0. The same
// number stands for the same log in both, which RecordPointer's capacities rely on as well. The
// run time takes words 5 and 6.
Rows SystemStatusRows()
{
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

// Three blocks feed this page. The 4 and 7 of the Version rows are character positions in the
// identity text, not words: the hardware version is characters 4 to 6, the software version 7 to
// 9.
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
    QHash<int, Rows> rows;
    rows[0] = RealTimeRows();
    // These rows have no address and no formatter; the table just places and captions them.
    rows[1] = {{"PanelRelay", "LabelDO1", "Relay 1:"}, {"PanelRelay", "LabelDO2", "Relay 2:"},
               {"PanelInput", "LabelDI1", "DI 1:"},     {"PanelInput", "LabelDI2", "DI 2:"},
               {"PanelInput", "LabelDI3", "DI 3:"},     {"PanelInput", "LabelDI4", "DI 4:"}};
    rows[2] = {{"PanelDemandTime", "LabelLastDemandRecTime", "Prior Period ended at", 0x411E, 0, DateTime6}};
    rows[3] = THDRows();
    // 0x403C lies 60 words into the real-time block at 0x4000, where readings 30 and 31 are, so
    // these two values also appear on page 0.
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
    // In each family the phase blocks lie 32 words apart, the size of four tariffs with four
    // two-word energies, and the all-phase block follows phase C: 0x1398, 0x13B8, 0x13D8, then
    // 0x13F8. The array lists the all-phase block first all the same.
    const Family families[] = {
        {9, "MT_", {0x13F8, 0x1398, 0x13B8, 0x13D8}},  {13, "UT_", {0x1366, 0x1306, 0x1326, 0x1346}},
        {17, "ST_", {0x148A, 0x142A, 0x144A, 0x146A}}, {22, "MTF_", {0x12BC, 0x125C, 0x127C, 0x129C}},
        {26, "STF_", {0x122A, 0x11CA, 0x11EA, 0x120A}},
    };
    for (const Family& f : families) {
        rows[f.firstPage] = TOUEnergyRows(f.blocks[0], QString::fromLatin1(f.prefix), QChar());
        // A family takes four pages in a row, the all-phase page first. For "MT_", p = 1 is phase
        // B: page 11 with block 0x13B8. Page 21 between the families belongs to the frozen
        // energies.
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
    // The frozen copies of the four running periods share one page. Their suffix keeps panel and
    // label names distinct from those of pages 32 to 35, which use the same prefixes.
    rows[36] = EligibilityRows({{"Day", "Current Day", 0x3316, 0x333E, true},
                                {"Month", "Current Month", 0x3320, 0x3346, false},
                                {"Year", "Current Year", 0x332A, 0x334E, false},
                                {"Sum", "Accumulation", 0x3334, 0x3356, false}},
                               QStringLiteral("_frz"));
    rows[41] = SystemStatusRows();
    rows[42] = MeterInfoRows();
    return rows;
}

} // namespace

// A page id without rows, such as 4, gets a shared empty list, so the reference returned stays
// valid either way. Captions passed through Tr while the table is built keep the language in force
// at the first call; a translator has to be installed before that to affect them.
const QList<ZValueRow>& DornixZValueRows(int pageId)
{
    static const QHash<int, Rows> rows = BuildValueRows();
    static const Rows none;
    const auto it = rows.constFind(pageId);
    return it == rows.constEnd() ? none : *it;
}
