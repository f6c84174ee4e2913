/*
 * Builds the real-time readings page in three variants from shared tables of captions and control
 * names. The constructor joins the tables into panels: variants differ in which rows are built,
 * while firmware differences mostly decide which built rows are hidden afterwards. The three page
 * classes at the end do no more than pick a variant. The demand reset is the one command here, and
 * it is queued after the user confirms it.
 */
#include "series/dornix_n/frmQN_RealTimePage.h"

#include "series/dornix_n/DornixTNPagePanels.h"
#include "series/dornix_n/frmDornixTN.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using DornixTNPagePanels::AddButton;
using DornixTNPagePanels::kInputs;

namespace {

using V = QNRealTimePage::Variant;

const QList<QNValueRow> kVoltages = {{"Volts AN", "LabelVa"}, {"Volts BN", "LabelVb"}, {"Volts CN", "LabelVc"},
                                     {"Volts AB", "LabelVab"}, {"Volts BC", "LabelVbc"}, {"Volts CA", "LabelVca"}};
const QList<QNValueRow> kCurrents = {{"I A", "LabelIa"}, {"I B", "LabelIb"}, {"I C", "LabelIc"}};
// The QNW variant takes the current rows from here by position, so the two voltage averages must
// stay at index 0 and 1.
const QList<QNValueRow> kAverages = {{"Volts LN Average", "LabelVnavg"}, {"Volts LL Average", "LabelVlavg"},
                                     {"I Average", "LabelIavg"}, {"I Total", "LabelItotal"}};
const QList<QNValueRow> kPowers = {
    {"Watt A", "LabelPa"}, {"Watt B", "LabelPb"}, {"Watt C", "LabelPc"}, {"Watt Total", "LabelPsum"},
    {"VAR A", "LabelQa"},  {"VAR B", "LabelQb"},  {"VAR C", "LabelQc"},  {"VAR Total", "LabelQsum"},
    {"VA A", "LabelSa"},   {"VA B", "LabelSb"},   {"VA C", "LabelSc"},   {"VA Total", "LabelSsum"}};
const QList<QNValueRow> kOthers = {
    {"Pwr Factor A", "LabelPFa"}, {"Pwr Factor B", "LabelPFb"},     {"Pwr Factor C", "LabelPFc"},
    {"Pwr Factor Total", "LabelPFavg"}, {"Frequency", "LabelF"},    {"I N", "LabelIn"},
    {"Unbalance V", "LabelU_unbl"}, {"Unbalance I", "LabelI_unbl"}, {"Load Type", "LabelRT"}};
const QList<QNValueRow> kDemands = {{"Dmd Watt Total", "LabelDmd_Psum"}, {"Dmd VAR Total", "LabelDmd_Qsum"},
                                    {"Dmd VA Total", "LabelDmd_Ssum"},   {"Dmd I A", "LabelDmd_Ia"},
                                    {"Dmd I B", "LabelDmd_Ib"},          {"Dmd I C", "LabelDmd_Ic"}};
const QList<QNValueRow> kPredictions = {
    {"Dmd Watt Total", "LabelPredDmd_Psum"}, {"Dmd VAR Total", "LabelPredDmd_Qsum"}, {"Dmd VA Total", "LabelPredDmd_Ssum"},
    {"Dmd I A", "LabelPredDmd_Ia"},          {"Dmd I B", "LabelPredDmd_Ib"},         {"Dmd I C", "LabelPredDmd_Ic"},
    {"Dmd I N", "LabelPredDmd_I4"}};

}  // namespace

// The QNW and QN branches return early, so ButtonResetDemand stays null on those pages and is set
// on the QNT page alone.
QNRealTimePage::QNRealTimePage(TFormDornixTN* owner, Variant variant)
    : TFrameQN_Page(owner)
{
    const bool below301 = !FirmwareFrom("3.01");
    if (variant == V::QNW) {
        // mid(2) skips the two voltage averages, which leaves I Average and I Total. I N is added
        // by hand because kOthers, which carries it for the other variants, is not used here.
        AddValuePanel(QStringLiteral("Panel147"), kCurrents + kAverages.mid(2) + QList<QNValueRow>{{"I N", "LabelIn"}}, 3);
        AddValuePanel(QStringLiteral("Panel148"), kPowers, 4);
        if (below301)
            for (const char* name : {"LabelIavg", "LabelItotal", "LabelIn"})
                HideValue(name);
        return;
    }
    const bool qnt = variant == V::QNT;
    AddValuePanel(QStringLiteral("Panel147"), kVoltages + kCurrents + (qnt ? kAverages : QList<QNValueRow>{}), 3);
    AddValuePanel(QStringLiteral("Panel148"), kPowers, 4);
    AddValuePanel(QStringLiteral("Panel149"), kOthers, 4);
    QFrame* demand = AddValuePanel(QStringLiteral("Panel173"),
                                   kDemands + (qnt ? QList<QNValueRow>{{"Dmd I N", "LabelDmd_I4"}} : QList<QNValueRow>{}), 3);
    if (variant == V::QN) {
        QFrame* inputs = AddValuePanel(QStringLiteral("Panel20"), kInputs, 4);
        // The panel is built in either case and shown only when both conditions hold: firmware
        // below "2.01" and model index 1.
        inputs->setVisible(!FirmwareFrom("2.01") && ModelIndex() == 1);
        return;
    }
    QFrame* prediction = AddValuePanel(QStringLiteral("Panel174"), kPredictions, 3, tr("Prediction:"));
    ButtonResetDemand = AddButton(demand, "ButtonResetDemand", tr("Reset Demand"));
    // The cast is unchecked, so the demand panel must keep a grid layout.
    static_cast<QGridLayout*>(demand->layout())->addWidget(ButtonResetDemand, 0, 6);
    connect(ButtonResetDemand, &QPushButton::clicked, this, &QNRealTimePage::ButtonResetDemandClick);
    // Older firmware gets the same controls, hidden, so ButtonResetDemand is valid on every QNT
    // page.
    if (below301) {
        for (const QNValueRow& row : kAverages)
            HideValue(row.name);
        HideValue("LabelDmd_I4");
        prediction->setVisible(false);
        ButtonResetDemand->setVisible(false);
    }
}

void QNRealTimePage::ButtonResetDemandClick()
{
    // The request writes one register: function 10, register 1018, count 0001, two data bytes,
    // value 000A. Nothing is queued when the user declines.
    if (ConfirmCommand(tr("Are you sure you want to reset demand registers?")))
        Queue({QStringLiteral("01,10,10,18,00,01,02,00,0A")});
}

TFrameQN_Base::TFrameQN_Base(TFormDornixTN* owner)
    : QNRealTimePage(owner, Variant::QN)
{
}

TFrameQNT_Base::TFrameQNT_Base(TFormDornixTN* owner)
    : QNRealTimePage(owner, Variant::QNT)
{
}

TFrameQNW_Base::TFrameQNW_Base(TFormDornixTN* owner)
    : QNRealTimePage(owner, Variant::QNW)
{
}
