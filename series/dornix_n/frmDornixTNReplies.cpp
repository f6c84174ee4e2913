// The reply display of the Dornix-N frame: which page each holding-register block goes to, the
// values the frame writes itself (real-time readings, energies, DI counters, extremes), the
// settings pages refreshed from the model, the pulse-input types and the time-of-use fault word.
#include "series/dornix_n/frmDornixTN.h"

#include "foundation/glbMain.h"
#include "device/PageClassList.h"
#include "device/ValueRows.h"
#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/frmDornixTNForm.h"
#include "series/dornix_n/frmQN_Page.h"

#include <QLabel>
#include <QLocale>
#include <QTreeWidget>

namespace {

using F = TFormDornixTNForm;
namespace P = DornixTNPages;
using Words = QList<uint16_t>;

// A value text from word i of a block (and i + 1 for two-register values): the format's own
// formatters, named as word formatters.
using D = DornixTNFormat;
using WordText = WordFormatter<DornixTNFormat>;

constexpr WordText Voltage = RegisterWord<&D::FormatVoltage>;
constexpr WordText Current = RegisterWord<&D::FormatCurrent>;
constexpr WordText NeutralCurrent = RegisterWord<&D::FormatNeutralCurrent>;
constexpr WordText ActivePower = RegisterWord<&D::FormatActivePower>;
constexpr WordText ReactivePower = RegisterWord<&D::FormatReactivePower>;
constexpr WordText ApparentPower = RegisterWord<&D::FormatApparentPower>;
constexpr WordText PowerFactor = RegisterWord<&D::FormatPowerFactor>;
constexpr WordText Frequency = RegisterWord<&D::FormatFrequency>;
constexpr WordText Percent = RegisterWord<&D::FormatPercent>;
constexpr WordText Percent2 = RegisterWord<&D::FormatPercent2>;
constexpr WordText CharCode = RegisterWord<&D::FormatCharCode>;

constexpr WordText FloatVoltage = RegisterPair<&D::FormatFloatVoltage>;
constexpr WordText FloatCurrent = RegisterPair<&D::FormatFloatCurrent>;
constexpr WordText FloatActivePower = RegisterPair<&D::FormatFloatActivePower>;
constexpr WordText FloatReactivePower = RegisterPair<&D::FormatFloatReactivePower>;
constexpr WordText FloatApparentPower = RegisterPair<&D::FormatFloatApparentPower>;
constexpr WordText FloatPowerFactor = RegisterPair<&D::FormatFloatPowerFactor>;
constexpr WordText FloatFrequency = RegisterPair<&D::FormatFloatFrequency>;
constexpr WordText FloatPercent = RegisterPair<&D::FormatFloatPercent>;
constexpr WordText FloatCharCode = RegisterPair<&D::FormatFloatCharCode>;

constexpr WordText EnergyKWh = RegisterPair<&D::FormatEnergyKWh>;
constexpr WordText EnergyKvarh = RegisterPair<&D::FormatEnergyKvarh>;
constexpr WordText EnergyKVAh = RegisterPair<&D::FormatEnergyKVAh>;
constexpr WordText FineEnergyKWh = RegisterPair<&D::FormatFineEnergyKWh>;
constexpr WordText FineEnergyKvarh = RegisterPair<&D::FormatFineEnergyKvarh>;
constexpr WordText FineEnergyKVAh = RegisterPair<&D::FormatFineEnergyKVAh>;

// One value of a block: its first word, its text and its label; currentsAndPowers marks the
// values the line-to-line-only page (TFrameQNW_Base) shows too.
struct LabelRow {
    int word;
    WordText text;
    const char* label;
    bool currentsAndPowers;
};

const QList<LabelRow> kRealTimeOld = {
    {0, Frequency, "LabelF", false},         {1, Voltage, "LabelVa", false},          {2, Voltage, "LabelVb", false},
    {3, Voltage, "LabelVc", false},          {4, Voltage, "LabelVab", false},         {5, Voltage, "LabelVbc", false},
    {6, Voltage, "LabelVca", false},         {7, Current, "LabelIa", true},           {8, Current, "LabelIb", true},
    {9, Current, "LabelIc", true},           {10, Current, "LabelIn", false},         {11, ActivePower, "LabelPa", true},
    {12, ActivePower, "LabelPb", true},      {13, ActivePower, "LabelPc", true},      {14, ActivePower, "LabelPsum", true},
    {15, ReactivePower, "LabelQa", true},    {16, ReactivePower, "LabelQb", true},    {17, ReactivePower, "LabelQc", true},
    {18, ReactivePower, "LabelQsum", true},  {19, ApparentPower, "LabelSsum", true},  {20, PowerFactor, "LabelPFa", false},
    {21, PowerFactor, "LabelPFb", false},    {22, PowerFactor, "LabelPFc", false},    {23, PowerFactor, "LabelPFavg", false},
    {24, Percent, "LabelU_unbl", false},     {25, Percent, "LabelI_unbl", false},     {26, CharCode, "LabelRT", false},
    {27, ApparentPower, "LabelSa", true},    {28, ApparentPower, "LabelSb", true},    {29, ApparentPower, "LabelSc", true},
    {31, ApparentPower, "LabelDmd_Ssum", false}, {32, ActivePower, "LabelDmd_Psum", false},
    {33, ReactivePower, "LabelDmd_Qsum", false}, {34, Current, "LabelDmd_Ia", false},
    {35, Current, "LabelDmd_Ib", false},     {36, Current, "LabelDmd_Ic", false},
};

const QList<LabelRow> kRealTimeFloat = {
    {0, FloatFrequency, "LabelF", false},          {2, FloatVoltage, "LabelVa", false},
    {4, FloatVoltage, "LabelVb", false},           {6, FloatVoltage, "LabelVc", false},
    {8, FloatVoltage, "LabelVnavg", false},        {10, FloatVoltage, "LabelVab", false},
    {12, FloatVoltage, "LabelVbc", false},         {14, FloatVoltage, "LabelVca", false},
    {16, FloatVoltage, "LabelVlavg", false},       {18, FloatCurrent, "LabelIa", true},
    {20, FloatCurrent, "LabelIb", true},           {22, FloatCurrent, "LabelIc", true},
    {26, FloatCurrent, "LabelIn", true},           {28, FloatCurrent, "LabelItotal", true},
    {30, FloatCurrent, "LabelIavg", true},         {32, FloatActivePower, "LabelPa", true},
    {34, FloatActivePower, "LabelPb", true},       {36, FloatActivePower, "LabelPc", true},
    {38, FloatActivePower, "LabelPsum", true},     {40, FloatReactivePower, "LabelQa", true},
    {42, FloatReactivePower, "LabelQb", true},     {44, FloatReactivePower, "LabelQc", true},
    {46, FloatReactivePower, "LabelQsum", true},   {48, FloatApparentPower, "LabelSa", true},
    {50, FloatApparentPower, "LabelSb", true},     {52, FloatApparentPower, "LabelSc", true},
    {54, FloatApparentPower, "LabelSsum", true},   {56, FloatPowerFactor, "LabelPFa", false},
    {58, FloatPowerFactor, "LabelPFb", false},     {60, FloatPowerFactor, "LabelPFc", false},
    {62, FloatPowerFactor, "LabelPFavg", false},   {64, FloatPercent, "LabelU_unbl", false},
    {66, FloatPercent, "LabelI_unbl", false},      {68, FloatCharCode, "LabelRT", false},
    {70, FloatActivePower, "LabelDmd_Psum", false}, {72, FloatReactivePower, "LabelDmd_Qsum", false},
    {74, FloatApparentPower, "LabelDmd_Ssum", false}, {76, FloatCurrent, "LabelDmd_Ia", false},
    {78, FloatCurrent, "LabelDmd_Ib", false},      {80, FloatCurrent, "LabelDmd_Ic", false},
    {82, FloatCurrent, "LabelDmd_I4", false},      {84, FloatActivePower, "LabelPredDmd_Psum", false},
    {86, FloatReactivePower, "LabelPredDmd_Qsum", false}, {88, FloatApparentPower, "LabelPredDmd_Ssum", false},
    {90, FloatCurrent, "LabelPredDmd_Ia", false},  {92, FloatCurrent, "LabelPredDmd_Ib", false},
    {94, FloatCurrent, "LabelPredDmd_Ic", false},  {96, FloatCurrent, "LabelPredDmd_I4", false},
};

void ShowLabels(TFormDornixTN& frame, const QList<LabelRow>& rows, const Words& w)
{
    const TFormDornixTNForm* form = frame.DornixTNForm();
    if (!form)
        return;
    const DornixTNFormat format = form->Format();
    const bool currentsAndPowersOnly = frame.PageIs(P::QNW_Base);
    for (const LabelRow& row : rows)
        if (row.currentsAndPowers || !currentsAndPowersOnly)
            frame.SetLabel(QLatin1String(row.label), row.text(format, w, row.word));
}

void ShowRealTimeOld(TFormDornixTN& frame, const Words& w) { ShowLabels(frame, kRealTimeOld, w); }
void ShowRealTimeFloat(TFormDornixTN& frame, const Words& w) { ShowLabels(frame, kRealTimeFloat, w); }

// The energy totals of the older map: the same five energies under each page's names.
void ShowEnergyTotalsOld(TFormDornixTN& frame, const Words& w)
{
    static const WordText texts[] = {EnergyKWh, EnergyKWh, EnergyKvarh, EnergyKvarh, EnergyKVAh};
    static const char* const energyTHD[] = {"LabelEp_pos", "LabelEp_neg", "LabelEq_L", "LabelEq_C", "LabelEs"};
    static const char* const rtEnergy[] = {"LabelEp_imp", "LabelEp_exp", "LabelEq_imp", "LabelEq_exp", "LabelEs"};
    const char* const* names = frame.PageIs(P::QN_EnergyTHD) ? energyTHD : rtEnergy;
    const DornixTNFormat format = frame.DornixTNForm()->Format();
    for (int e = 0; e < 5; ++e)
        frame.SetLabel(QLatin1String(names[e]), texts[e](format, w, 2 * e));
}

// The per-phase energies' labels in block order, import before export ("LabelEpa_imp" ...).
QStringList PhaseEnergyLabels(const char* quantity)
{
    QStringList names;
    for (const char* phase : {"a", "b", "c"})
        for (const char* direction : {"_imp", "_exp"})
            names << QStringLiteral("Label") + QLatin1String(quantity) + QLatin1String(phase) + QLatin1String(direction);
    return names;
}

void ShowEnergyPhasesOld(TFormDornixTN& frame, const Words& w)
{
    const DornixTNFormat format = frame.DornixTNForm()->Format();
    const QStringList p = PhaseEnergyLabels("Ep");
    const QStringList q = PhaseEnergyLabels("Eq");
    for (int e = 0; e < 6; ++e) {
        frame.SetLabel(p[e], EnergyKWh(format, w, 2 * e));
        frame.SetLabel(q[e], EnergyKvarh(format, w, 2 * (6 + e)));
    }
    for (int e = 0; e < 3; ++e)
        frame.SetLabel(QStringLiteral("LabelEs") + QChar(u'a' + e), EnergyKVAh(format, w, 2 * (12 + e)));
}

// The 42 energies of the 3.01 map in block order: totals of Ep, Eq, Es, then the phases.
QStringList EnergyLabels301()
{
    static const QStringList rows = {"_imp", "_exp", "_total", "_net", "_q1", "_q2", "_q3", "_q4"};
    QStringList names;
    for (const char* quantity : {"LabelEp", "LabelEq", "LabelEs"})
        for (const QString& row : rows)
            names << QLatin1String(quantity) + row;
    return names + PhaseEnergyLabels("Ep") + PhaseEnergyLabels("Eq") + PhaseEnergyLabels("Es");
}

void ShowEnergy301(TFormDornixTN& frame, const Words& w)
{
    const TFormDornixTNForm* form = frame.DornixTNForm();
    const DornixTNFormat format = form->Format();
    const std::optional<bool> reading = form->FineEnergy();
    const bool fine = reading.value_or(false);
    const WordText kWh = fine ? FineEnergyKWh : EnergyKWh;
    const WordText kvarh = fine ? FineEnergyKvarh : EnergyKvarh;
    const WordText kVAh = fine ? FineEnergyKVAh : EnergyKVAh;
    static const QStringList names = EnergyLabels301();
    for (int e = 0; e < names.size(); ++e) {
        // While the meter has not reported its energy reading the labels wait for it.
        if (!reading) {
            frame.SetLabel(names[e], QString());
            continue;
        }
        const QString quantity = names[e].mid(5, 2);  // "Ep", "Eq" or "Es"
        const WordText text = quantity == QLatin1String("Ep") ? kWh : quantity == QLatin1String("Eq") ? kvarh : kVAh;
        frame.SetLabel(names[e], text(format, w, 2 * e));
    }
}

// The four DI pulse counters: as counts on the I/O page, as named readings on the energy page.
void ShowCounters(TFormDornixTN& frame, const Words& w)
{
    const TFormDornixTNForm* form = frame.DornixTNForm();
    qint32 counters[F::PulseInputCount];
    for (int k = 0; k < F::PulseInputCount; ++k)
        counters[k] = qint32((quint32(w[2 * k]) << 16) | w[2 * k + 1]);
    if (frame.PageIs(P::QNT_DIDO)) {
        for (int k = 0; k < F::PulseInputCount; ++k)
            frame.SetLabel(QStringLiteral("LabelDI%1Counter").arg(k + 1), QString::number(counters[k]));
        return;
    }
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    int row = 1;
    for (int k = 0; k < F::PulseInputCount; ++k) {
        const TInputColumn column = form->PulseInputColumns.value(k);
        if (column.Name.isEmpty())
            continue;
        bool ok = false;
        const double ratio = locale.toDouble(column.Ratio.trimmed(), &ok);
        // A ratio that holds no number gives no reading rather than a wrong one.
        const QString reading = ok ? locale.toString(counters[k] * ratio, 'g', 15) : QString();
        const QString n = QString::number(row++);
        frame.SetLabel(QStringLiteral("LabelName") + n, column.Name);
        frame.SetLabel(QStringLiteral("LabelCategory") + n, column.Category);
        frame.SetLabel(QStringLiteral("LabelReading") + n, reading);
        frame.SetLabel(QStringLiteral("LabelUnit") + n, column.Unit);
    }
    // The rows after the last named input are emptied: an input renamed or cleared leaves no
    // old name or reading behind.
    for (; row <= F::PulseInputCount; ++row)
        for (const char* part : {"LabelName", "LabelCategory", "LabelReading", "LabelUnit"})
            frame.SetLabel(QLatin1String(part) + QString::number(row), QString());
}

// --- maximum and minimum list ---------------------------------------------------------------------

// A cell (sub-item 0..3 of a row, after the channel caption) takes a text only when it differs.
// Rows the page does not have (the older map's list is shorter) are left out.
void SetCell(QTreeWidget* list, int row, int subItem, const QString& text)
{
    if (!list || row < 0 || row >= list->topLevelItemCount())
        return;
    QTreeWidgetItem* item = list->topLevelItem(row);
    if (item->text(subItem + 1) != text)
        item->setText(subItem + 1, text);
}

void SetExtreme(QTreeWidget* list, int row, bool maximum, const QString& value, const QString& stamp)
{
    const int column = maximum ? 0 : 2;
    SetCell(list, row, column, value);
    SetCell(list, row, column + 1, stamp);
}

QString Stamp(const Words& w, int i) { return FormatPackedDateTime(w[i], w[i + 1], w[i + 2]); }

// Older map, 0x1000 x 96: value then stamp; the fifteen maxima, then nine minima.
void ShowMaxMinOld(TFormDornixTN& frame, const Words& w)
{
    struct Entry {
        WordText text;
        int row;
        bool maximum;
    };
    static const QList<Entry> entries = [] {
        QList<Entry> e;
        for (int i = 0; i < 6; ++i)
            e << Entry{Voltage, i, true};
        for (int i = 6; i < 9; ++i)
            e << Entry{Current, i, true};
        e << Entry{ActivePower, 9, true} << Entry{ReactivePower, 10, true} << Entry{Current, 12, true}
          << Entry{Current, 13, true} << Entry{Current, 14, true} << Entry{ApparentPower, 11, true};
        for (int i = 0; i < 6; ++i)
            e << Entry{Voltage, i, false};
        for (int i = 6; i < 9; ++i)
            e << Entry{Current, i, false};
        return e;
    }();
    auto* list = frame.Control<QTreeWidget>(QStringLiteral("ListViewMaxMin"));
    const DornixTNFormat format = frame.DornixTNForm()->Format();
    for (int e = 0; e < entries.size(); ++e)
        SetExtreme(list, entries[e].row, entries[e].maximum, entries[e].text(format, w, 4 * e), Stamp(w, 4 * e + 1));
}

// 3.01 map: stamp then value, entry e on row e.
void ShowExtremes301(TFormDornixTN& frame, const Words& w, bool maximum)
{
    static const WordText byRow[] = {
        Voltage, Voltage, Voltage, Voltage, Voltage, Voltage, Current, Current, Current, NeutralCurrent, ActivePower,
        ReactivePower, ApparentPower, PowerFactor, Frequency, Percent, Percent, Percent2, Percent2, Percent2, Percent2,
        Percent2, Percent2, Percent2, ActivePower, ReactivePower, ApparentPower, Current, Current, Current,
        NeutralCurrent,
    };
    auto* list = frame.Control<QTreeWidget>(QStringLiteral("ListViewMaxMin"));
    const DornixTNFormat format = frame.DornixTNForm()->Format();
    for (int e = 0; 4 * e + 3 < w.size(); ++e)
        SetExtreme(list, e, maximum, byRow[e](format, w, 4 * e + 3), Stamp(w, 4 * e));
}

void ShowMaxima301(TFormDornixTN& frame, const Words& w) { ShowExtremes301(frame, w, true); }
void ShowMinima301(TFormDornixTN& frame, const Words& w) { ShowExtremes301(frame, w, false); }

// --- routes -----------------------------------------------------------------------------------

// What the frame shows itself; a case without one hands the block to the page's ShowBlock.
using Show = void (*)(TFormDornixTN& frame, const Words& w);

void ShowPulseTypes(TFormDornixTN& frame, const Words& w);
void ShowTOUFault(TFormDornixTN& frame, const Words& w);

// One way a block is shown: its word count (-1 any), the page classes it is shown on, whether the
// settings page refreshes from the model, what the frame shows itself, and whether the block
// only shows readings (kept while the page is out of view, shown once it is in view again).
struct BlockCase {
    int count;
    QList<const char*> pages;
    bool refresh;
    Show show;
    bool reading = false;
};

// The start addresses that are shown alike (both maps' addresses of a block) and their cases,
// tried in order; the first whose count and page class match is taken.
struct BlockRoute {
    QList<uint16_t> starts;
    QList<BlockCase> cases;
};

BlockCase Refresh(int count, const char* page) { return {count, {page}, true, nullptr}; }
// Readings the page shows itself, or the frame shows.
BlockCase ByPage(int count, QList<const char*> pages) { return {count, std::move(pages), false, nullptr, true}; }
BlockCase ByFrame(int count, QList<const char*> pages, Show show) { return {count, std::move(pages), false, show, true}; }
// What a settings page takes from a block beside its model: shown at once.
BlockCase OnSettingsPage(int count, QList<const char*> pages, Show show)
{
    return {count, std::move(pages), false, show};
}

QList<BlockRoute> BuildRoutes()
{
    const QList<const char*> oldMeterInfo = {P::QN_MeterInfo, P::QNT_MeterInfo};
    const QList<const char*> meterInfo = {P::QN_MeterInfo, P::QNT_MeterInfo, P::QN9_MeterInfo};
    QList<BlockRoute> r = {
        // Readings shown by the frame.
        {{0x0130}, {ByFrame(37, {P::QN_Base, P::QNT_Base, P::QNW_Base}, ShowRealTimeOld)}},
        {{0x2180}, {ByFrame(98, {P::QNT_Base, P::QNW_Base}, ShowRealTimeFloat)}},
        {{0x0156}, {ByFrame(10, {P::QN_EnergyTHD, P::QNT_RTEnergy}, ShowEnergyTotalsOld)}},
        {{0x0160}, {ByFrame(30, {P::QNT_RTEnergy}, ShowEnergyPhasesOld)}},
        {{0x2080}, {ByFrame(84, {P::QNT_RTEnergy}, ShowEnergy301)}},
        {{0x03A0, 0x2160}, {ByFrame(8, {P::QNT_DIDO, P::QNT_RTEnergy}, ShowCounters)}},
        // The general block also brings the ratios the Digital I/O page's setpoints are shown by:
        // every settings page shown shows the model again after it (a block other values are read
        // by, TFormDeviceLogic::FormatChangingBlocks).
        {{0x1000}, {ByFrame(96, {P::QNT_MaxMin}, ShowMaxMinOld), Refresh(45, P::QN9_BaseSettings)}},
        {{0x3000}, {ByFrame(124, {P::QNT_MaxMin}, ShowMaxima301)}},
        {{0x307C}, {ByFrame(96, {P::QNT_MaxMin}, ShowMinima301)}},
        // Settings blocks: the page shown refreshes from the model.
        {{0x0100}, {Refresh(13, P::QN_BaseSettings), Refresh(20, P::QNT_BaseSettings), Refresh(19, P::QNW_BaseSettings)}},
        {{0x1080}, {Refresh(6, P::QN9_BaseSettings)}},
        {{0x03C0}, {Refresh(14, P::QN_OutputSettings), Refresh(13, P::QNT_OutputSettings)}},
        {{0x03CD}, {Refresh(3, P::QNT_OutputSettings)}},
        {{0x03D0}, {Refresh(2, P::QNT_OutputSettings), OnSettingsPage(2, {P::QNT_PulseInputSettings}, ShowPulseTypes)}},
        {{0x1900}, {Refresh(17, P::QN9_OutputSettings), OnSettingsPage(17, {P::QNT_PulseInputSettings}, ShowPulseTypes)}},
        {{0x1912}, {Refresh(1, P::QN9_OutputSettings)}},
        {{0x0800, 0x1120}, {{15, {P::QNT_TOUSettings}, true, ShowTOUFault}}},
        {{0x0700, 0x1100}, {Refresh(24, P::QNT_TOUSettings)}},
        {{0x0820, 0x1140}, {Refresh(36, P::QNT_TOUSettings)}},
        {{0x0A90, 0x13B0}, {Refresh(46, P::QNT_TOUSettings)}},
        {{0x0ABD, 0x13DD}, {Refresh(45, P::QNT_TOUSettings)}},
        {{0x0AEA, 0x112F}, {Refresh(3, P::QNT_TOUHolidaySettings)}},
        {{0xF600}, {Refresh(100, P::QNT_TOUHolidaySettings)}},
        {{0xF664}, {Refresh(50, P::QNT_TOUHolidaySettings)}},
        {{0x2002, 0x1C03}, {Refresh(13, P::QNB_NetModuleSettings)}},
        {{0xF060}, {Refresh(3, P::QNB_NetModuleSettings)}},
        {{0x2100, 0x1D00}, {Refresh(15, P::QNB_NetModuleSettings2)}},
        {{0x210F, 0x1D0F}, {Refresh(7, P::QNB_NetModuleSettings2)}},
        {{0x2116, 0x1D16}, {Refresh(75, P::QNB_NetModuleSettings2)}},
        {{0x2161}, {Refresh(63, P::QNB_NetModuleSettings2)}},
        {{0x1D61}, {Refresh(73, P::QNB_NetModuleSettings2)}},
        // Blocks the page shows itself.
        {{0x0180}, {ByPage(4, oldMeterInfo)}},
        {{0x0184}, {ByPage(6, {P::QN_MeterInfo}), ByPage(7, oldMeterInfo)}},
        {{0x0200}, {ByPage(50, {P::QNT_SumTimeEnergy})}},
        {{0x0232}, {ByPage(50, {P::QNT_UltimoTimeEnergy})}},
        {{0x0300, 0x3200}, {ByPage(51, {P::QNT_SOE})}},
        {{0x0332, 0x3232}, {ByPage(50, {P::QNT_SOE})}},
        {{0x0385, 0x32C5}, {ByPage(1, {P::QNT_SOE})}},
        {{0x0400}, {ByPage(6, {P::QN_EnergyTHD, P::QNB_THD_V, P::QNB_THD_I})}},
        {{0x0406}, {ByPage(91, {P::QNB_THD_V}), ByPage(73, {P::QN_THD_V}), ByPage(43, {P::QN_THD_V})}},
        {{0x0430}, {ByPage(42, {P::QN_THD_I})}},
        {{0x044E}, {ByPage(72, {P::QN_THD_I})}},
        {{0x0460}, {ByPage(90, {P::QNB_THD_I}), ByPage(25, {P::QNT_MaxMin})}},
        {{0x047C}, {ByPage(2, {P::QN_MeterInfo})}},
        {{0x0500}, {ByPage(120, {P::QNT_SumTimeEnergy})}},
        {{0x2020}, {ByPage(2, {P::QN9_PhaseSequence})}},
        {{0x2280}, {ByPage(13, {P::QN9_MeterInfo})}},
        {{0x22C0}, {ByPage(3, {P::QN9_MeterInfo})}},
        {{0x22C3}, {ByPage(1, {P::QN9_Alarm})}},
        {{0x22C4}, {ByPage(1, {P::QN9_PQEvent})}},
        {{0x2380}, {ByPage(12, {P::QN9_PhaseSequence})}},
        {{0x238C}, {ByPage(5, {P::QN9_PhaseAngle})}},
        {{0x23C0}, {ByPage(33, {P::QN9_THD_total})}},
        {{0x23E1, 0x241F, 0x245D}, {ByPage(62, {P::QN9_THD_V})}},
        {{0x249B, 0x24D9, 0x2517, 0x2555}, {ByPage(62, {P::QN9_THD_I})}},
        {{0x3300}, {ByPage(112, {P::QN9_Alarm})}},
        {{0x3400}, {ByPage(80, {P::QN9_PQEvent})}},
        {{0x3500, 0x3550, 0x35A0, 0x3800, 0x3850, 0x38A0}, {ByPage(80, {P::QN9_SumTimeEnergy})}},
        {{0x35F0, 0x3640, 0x3690, 0x38F0, 0x3940, 0x3990}, {ByPage(80, {P::QN9_UltimoTimeEnergy})}},
        {{0x3B00, 0x3B64}, {ByPage(100, {P::QN9_TouDemand})}},
        {{0xF000}, {ByPage(9, meterInfo)}},
        {{0xF009}, {ByPage(1, {P::QN_MeterInfo})}},
        {{0xF010}, {ByPage(4, oldMeterInfo)}},
        {{0xF025}, {ByPage(4, oldMeterInfo), ByPage(7, {P::QN9_MeterInfo})}},
        {{0xF040}, {ByPage(16, meterInfo)}},
        {{0xF068}, {ByPage(40, {P::QN9_MeterInfo})}},
        {{0xF100}, {ByPage(3, oldMeterInfo)}},
        {{0xFF00}, {ByPage(-1, oldMeterInfo)}},
    };
    // The daily schedules (two blocks each) and the yearly holiday tables (two blocks each) of
    // both maps.
    BlockRoute schedules43, schedules42, years93, years92;
    for (int k = 0; k < 7; ++k) {
        schedules43.starts << uint16_t(0x0844 + 0x54 * k) << uint16_t(0x1164 + 0x54 * k);
        schedules42.starts << uint16_t(0x086E + 0x54 * k) << uint16_t(0x118E + 0x54 * k);
    }
    for (int k = 0; k < 5; ++k) {
        years93.starts << uint16_t(0x0B00 + 0xB8 * k) << uint16_t(0x1500 + 0xB8 * k);
        years92.starts << uint16_t(0x0B5C + 0xB8 * k) << uint16_t(0x155C + 0xB8 * k);
    }
    schedules43.cases = {Refresh(43, P::QNT_TOUSettings)};
    schedules42.cases = {Refresh(42, P::QNT_TOUSettings)};
    years93.cases = {Refresh(93, P::QNT_TOUHolidaySettings)};
    years92.cases = {Refresh(92, P::QNT_TOUHolidaySettings)};
    return r << schedules43 << schedules42 << years93 << years92;
}

const BlockRoute* FindRoute(uint16_t start)
{
    static const QList<BlockRoute> routes = BuildRoutes();
    for (const BlockRoute& route : routes)
        if (route.starts.contains(start))
            return &route;
    return nullptr;
}

void ShowTOUFault(TFormDornixTN& frame, const Words& w) { frame.ReportTOUFault(w[14]); }

void ShowPulseTypes(TFormDornixTN& frame, const Words& w)
{
    for (int k = 1; k <= F::PulseInputCount; ++k) {
        const bool counter = (w[0] >> (k - 1)) & 1;
        frame.SetLabel(QStringLiteral("LabelDI%1").arg(k), counter ? TFormDornixTN::tr("Counter") : TFormDornixTN::tr("State"));
        if (counter)
            continue;
        // A state input cannot be given a pulse name, category, unit or ratio.
        const QString input = QStringLiteral("DI%1").arg(k);
        for (const QString& name : {QStringLiteral("Edit") + input, QStringLiteral("Edit") + input + "_Ratio",
                                    QStringLiteral("ComboBox") + input, QStringLiteral("ComboBox") + input + "_Unit"}) {
            if (QWidget* control = frame.Control(name)) {
                control->setEnabled(false);
                TFrameQN_Page::PaintButtonFace(control);
            }
        }
    }
}

const BlockCase* FindCase(uint16_t start, qsizetype count, const QString& pageClass)
{
    if (const BlockRoute* route = FindRoute(start))
        for (const BlockCase& c : route->cases)
            if ((c.count < 0 || c.count == count) && ListsClass(c.pages, pageClass))
                return &c;
    return nullptr;
}

void ShowCase(TFormDornixTN& frame, TFrameQN_Page& page, const BlockCase& c, uint16_t start, const Words& words)
{
    if (c.show)
        c.show(frame, words);
    else if (!c.refresh)
        page.ShowBlock(start, words);
}

}  // namespace

void TFormDornixTN::RegistersResponse(uint16_t startAddress, const QList<uint16_t>& values)
{
    const Words words = values;  // a private copy: the caller's block stays as it was
    TFrameQN_Page* page = Page();
    if (const BlockCase* c = page && DornixTNForm() ? FindCase(startAddress, words.size(), page->PageClass()) : nullptr) {
        if (c->refresh)
            page->ShowModelKeepingChanges();
        if (!c->reading || !page->KeepReply(startAddress, words))
            ShowCase(*this, *page, *c, startAddress, words);
    }
    // A changed wiring setting reaches the page shown, whatever it is.
    if (startAddress == 0x0100 || (startAddress == 0x1000 && words.size() == 45))
        ApplyLineToLineWiring();
}

void TFormDornixTN::ShowKeptReply(uint16_t key, const QList<uint16_t>& words)
{
    TFrameQN_Page* page = Page();
    if (const BlockCase* c = page && DornixTNForm() ? FindCase(key, words.size(), page->PageClass()) : nullptr)
        ShowCase(*this, *page, *c, key, words);
}
