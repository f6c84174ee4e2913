#include "series/dornix/frmQB_Base.h"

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

constexpr uint16_t kRealTime = 0x0130;

// Real-time values, four to a line; unnamed rows keep a place empty.
const QList<DornixValueRow> kRealTimeRows = {
    {"LabelF", "Frequency", kRealTime, 0, Frequency},
    {nullptr, nullptr, 0, 0, nullptr}, {nullptr, nullptr, 0, 0, nullptr}, {nullptr, nullptr, 0, 0, nullptr},
    {"LabelVa", "Volts AN", kRealTime, 1, Voltage}, {"LabelVb", "Volts BN", kRealTime, 2, Voltage},
    {"LabelVc", "Volts CN", kRealTime, 3, Voltage}, {"LabelVnavg", "Volts LN Average", kRealTime, 4, Voltage},
    {"LabelVab", "Volts AB", kRealTime, 5, Voltage}, {"LabelVbc", "Volts BC", kRealTime, 6, Voltage},
    {"LabelVca", "Volts CA", kRealTime, 7, Voltage}, {"LabelVlavg", "Volts LL Average", kRealTime, 8, Voltage},
    {"LabelIa", "I A", kRealTime, 9, Current}, {"LabelIb", "I B", kRealTime, 10, Current},
    {"LabelIc", "I C", kRealTime, 11, Current}, {"LabelIavg", "I Average", kRealTime, 12, Current},
    {"LabelIn", "I N", kRealTime, 13, Current},
    {nullptr, nullptr, 0, 0, nullptr}, {nullptr, nullptr, 0, 0, nullptr}, {nullptr, nullptr, 0, 0, nullptr},
    {"LabelPa", "Watt A", kRealTime, 14, Active}, {"LabelPb", "Watt B", kRealTime, 15, Active},
    {"LabelPc", "Watt C", kRealTime, 16, Active}, {"LabelPsum", "Watt Total", kRealTime, 17, Active},
    {"LabelQa", "VAR A", kRealTime, 18, Reactive}, {"LabelQb", "VAR B", kRealTime, 19, Reactive},
    {"LabelQc", "VAR C", kRealTime, 20, Reactive}, {"LabelQsum", "VAR Total", kRealTime, 21, Reactive},
    {"LabelSa", "VA A", kRealTime, 22, Apparent}, {"LabelSb", "VA B", kRealTime, 23, Apparent},
    {"LabelSc", "VA C", kRealTime, 24, Apparent}, {"LabelSsum", "VA Total", kRealTime, 25, Apparent},
    {"LabelPFa", "Pwr Factor A", kRealTime, 26, PowerFactor}, {"LabelPFb", "Pwr Factor B", kRealTime, 27, PowerFactor},
    {"LabelPFc", "Pwr Factor C", kRealTime, 28, PowerFactor},
    {"LabelPFavg", "Pwr Factor Total", kRealTime, 29, PowerFactor},
    {"LabelU_unbl", "Unbalance V", kRealTime, 30, Percent}, {"LabelI_unbl", "Unbalance I", kRealTime, 31, Percent},
    {"LabelRT", "Load Type", kRealTime, 32, CharCode},
};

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
    for (const char* name : kLineToNeutralOnly)
        if (QLabel* label = Value(QString::fromLatin1(name)))
            label->setEnabled(!lineToLine);
}
