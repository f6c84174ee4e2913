/*
 * Builds the real-time value page from tables in which each row ties a label name and caption to a
 * block start, a word offset and a formatter. The row lists are filled during static
 * initialization, and the constructor lays them out in panels four columns wide. The demand panel
 * is created for every model and merely hidden where PlusModel() is false. ApplyWiring later finds
 * labels by name and disables those that have no line-to-line meaning.
 */
#include "series/dornix/frmQB_Base.h"

#include "device/ReadingRows.h"
#include "series/dornix/frmDornix.h"
#include "series/dornix/frmDornixForm.h"

#include <QLabel>

namespace {

using D = DornixFormat;
constexpr DornixFormatter Frequency = RegisterWord<&D::FormatFrequency>;
constexpr DornixFormatter Voltage = RegisterWord<&D::FormatVoltage>;
constexpr DornixFormatter Current = RegisterWord<&D::FormatCurrent>;
constexpr DornixFormatter Active = RegisterWord<&D::FormatActivePower>;
constexpr DornixFormatter Reactive = RegisterWord<&D::FormatReactivePower>;
constexpr DornixFormatter Apparent = RegisterWord<&D::FormatApparentPower>;
constexpr DornixFormatter PowerFactor = RegisterWord<&D::FormatPowerFactor>;
constexpr DornixFormatter Percent = RegisterWord<&D::FormatPercent>;
constexpr DornixFormatter CharCode = RegisterWord<&D::FormatCharCode>;

constexpr uint16_t kRealTime = DornixBlocks::RealTime.start;

// Indexed below by the integer value of a MeterQuantity, so the order here has to follow that
// enum.
const RealTimeTexts<DornixFormat> kTexts = {Frequency, Voltage,     Current, Active,  Reactive,
                                            Apparent,  PowerFactor, Percent, CharCode};

// Real-time values, four to a line; unnamed rows keep the rest of the line empty after the
// frequency and after the neutral current.
const QList<DornixValueRow> kRealTimeRows = [] {
    QList<DornixValueRow> rows;
    for (const RealTimeReadingRow& r : RealTimeReadingRows(false)) {
        rows << DornixValueRow{r.name, r.caption, kRealTime, r.word, kTexts[int(r.quantity)]};
        // One reading plus three blanks makes four cells, so the next reading opens a new line.
        // The names are wrapped in QLatin1String because comparing the bare char pointers would
        // compare addresses.
        if (r.quantity == MeterQuantity::Frequency || QLatin1String(r.name) == QLatin1String("LabelIn"))
            rows << DornixValueRow{} << DornixValueRow{} << DornixValueRow{};
    }
    return rows;
}();

const QList<DornixValueRow> kDemandRows = {
    {"LabelDmd_Psum", "Dmd Watt Total", kRealTime, 33, Active},
    {"LabelDmd_Qsum", "Dmd VAR Total", kRealTime, 34, Reactive},
    {"LabelDmd_Ssum", "Dmd VA Total", kRealTime, 35, Apparent},
};

// The values that do not exist with line-to-line ("2LL") wiring.
const char* const kLineToNeutralOnly[] = {"LabelVa", "LabelVb", "LabelVc", "LabelVnavg", "LabelPa", "LabelPb",
                                          "LabelPc", "LabelQa", "LabelQb", "LabelQc", "LabelSa", "LabelSb",
                                          "LabelSc", "LabelPFa", "LabelPFb", "LabelPFc", "LabelIn"};

}  // namespace

TFrameQB_Base::TFrameQB_Base(TFormDornix* frame)
    : TFrameQB_Page(frame)
{
    AddValuePanel(QStringLiteral("PanelRealTime"), QString(), kRealTimeRows, 4);
    PanelDemand = AddValuePanel(QStringLiteral("PanelDemand"), tr("Demand"), kDemandRows, 4);
    PanelDemand->setVisible(PlusModel());
}

void TFrameQB_Base::ApplyWiring(bool lineToLine)
{
    // A name without a label is skipped. Disabled labels keep their place, and a later call with
    // false enables them again.
    for (const char* name : kLineToNeutralOnly)
        if (QLabel* label = Value(QString::fromLatin1(name)))
            label->setEnabled(!lineToLine);
}
