/*
 * Builds the reading pages from tables that pair a caption with a label name; the values come
 * later, written by the frame under those names. The variant selects the tables and the firmware
 * version hides what does not apply, both decided once in the constructor. The buttons ask for
 * confirmation and then queue ready-made request strings, which also depend on the firmware in
 * places.
 */
#include "series/dornix_n/frmQN_Pages.h"

#include "series/dornix_n/frmDornixTN.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

using V = QNRealTimePage::Variant;

// The order gives the layout: at three pairs to a line, the phase-to-neutral voltages fill one
// line and the phase-to-phase voltages the next.
const QList<QNValueRow> kVoltages = {{"Volts AN", "LabelVa"}, {"Volts BN", "LabelVb"}, {"Volts CN", "LabelVc"},
                                     {"Volts AB", "LabelVab"}, {"Volts BC", "LabelVbc"}, {"Volts CA", "LabelVca"}};
const QList<QNValueRow> kCurrents = {{"I A", "LabelIa"}, {"I B", "LabelIb"}, {"I C", "LabelIc"}};
// The two voltage averages must stay in front, because the QNW variant takes only the current rows
// with mid(2).
const QList<QNValueRow> kAverages = {{"Volts LN Average", "LabelVnavg"}, {"Volts LL Average", "LabelVlavg"},
                                     {"I Average", "LabelIavg"}, {"I Total", "LabelItotal"}};
// At four pairs to a line this gives one line each for watts, VARs and VAs, with the total in the
// last place.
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
// The captions repeat those of the demand table, but both panels sit on one page, so the label
// names have to differ or a search by name would find the wrong label.
const QList<QNValueRow> kPredictions = {
    {"Dmd Watt Total", "LabelPredDmd_Psum"}, {"Dmd VAR Total", "LabelPredDmd_Qsum"}, {"Dmd VA Total", "LabelPredDmd_Ssum"},
    {"Dmd I A", "LabelPredDmd_Ia"},          {"Dmd I B", "LabelPredDmd_Ib"},         {"Dmd I C", "LabelPredDmd_Ic"},
    {"Dmd I N", "LabelPredDmd_I4"}};
const QList<QNValueRow> kInputs = {{"DI 1:", "LabelDI1"}, {"DI 2:", "LabelDI2"}, {"DI 3:", "LabelDI3"},
                                   {"DI 4:", "LabelDI4"}};
const QList<QNValueRow> kCounters = {{"DI 1 Counter:", "LabelDI1Counter"}, {"DI 2 Counter:", "LabelDI2Counter"},
                                     {"DI 3 Counter:", "LabelDI3Counter"}, {"DI 4 Counter:", "LabelDI4Counter"}};

// The parent owns the button. The caller still has to put it in a layout and connect it.
QPushButton* AddButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

}  // namespace

QNRealTimePage::QNRealTimePage(TFormDornixTN* owner, Variant variant)
    : TFrameQN_Page(owner)
{
    const bool below301 = !FirmwareFrom("3.01");
    if (variant == V::QNW) {
        // Three currents, the current average and total, and I N make six pairs on two lines.
        // LabelIn is appended here because this variant leaves out kOthers, which holds it for the
        // others; the name stays unique on each page.
        AddValuePanel(QStringLiteral("Panel147"), kCurrents + kAverages.mid(2) + QList<QNValueRow>{{"I N", "LabelIn"}}, 3);
        AddValuePanel(QStringLiteral("Panel148"), kPowers, 4);
        if (below301)
            for (const char* name : {"LabelIavg", "LabelItotal", "LabelIn"})
                HideValue(name);
        // ButtonResetDemand stays null in this variant, and in QN below, so users of the field
        // have to test it.
        return;
    }
    const bool qnt = variant == V::QNT;
    // QNT gets 13 pairs here, the averages following the nine voltages and currents; QN gets only
    // the nine.
    AddValuePanel(QStringLiteral("Panel147"), kVoltages + kCurrents + (qnt ? kAverages : QList<QNValueRow>{}), 3);
    AddValuePanel(QStringLiteral("Panel148"), kPowers, 4);
    AddValuePanel(QStringLiteral("Panel149"), kOthers, 4);
    QFrame* demand = AddValuePanel(QStringLiteral("Panel173"),
                                   kDemands + (qnt ? QList<QNValueRow>{{"Dmd I N", "LabelDmd_I4"}} : QList<QNValueRow>{}), 3);
    if (variant == V::QN) {
        QFrame* inputs = AddValuePanel(QStringLiteral("Panel20"), kInputs, 4);
        // The panel is always built, so its labels exist by name, but it is shown only for model
        // index 1 with firmware below 2.01.
        inputs->setVisible(!FirmwareFrom("2.01") && ModelIndex() == 1);
        return;
    }
    QFrame* prediction = AddValuePanel(QStringLiteral("Panel174"), kPredictions, 3, tr("Prediction:"));
    ButtonResetDemand = AddButton(demand, "ButtonResetDemand", tr("Reset Demand"));
    // Three pairs to a line occupy columns 0 to 5, so column 6 is the first free one. The cast
    // relies on AddValuePanel giving its panel a grid layout.
    static_cast<QGridLayout*>(demand->layout())->addWidget(ButtonResetDemand, 0, 6);
    connect(ButtonResetDemand, &QPushButton::clicked, this, &QNRealTimePage::ButtonResetDemandClick);
    // Only QNT gets this far. The older firmware loses the averages, the neutral demand, the
    // prediction and the reset button, while the six basic demand rows stay.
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

// --- digital I/O --------------------------------------------------------------------------------

TFrameQNT_DIDO::TFrameQNT_DIDO(TFormDornixTN* owner)
    : TFrameQN_Page(owner)
{
    QFrame* states = AddValuePanel(QStringLiteral("Panel20"), kInputs, 4);
    auto* grid = static_cast<QGridLayout*>(states->layout());
    SpeedDO1 = AddButton(states, "SpeedDO1", tr("Control"));
    SpeedDO2 = AddButton(states, "SpeedDO2", tr("Control"));
    QPushButton* buttons[] = {SpeedDO1, SpeedDO2};
    for (int relay = 1; relay <= 2; ++relay) {
        auto* caption = new QLabel(tr("RO %1:").arg(relay), states);
        caption->setObjectName(QStringLiteral("CaptionLabelDO%1").arg(relay));
        auto* state = new QLabel(states);
        state->setObjectName(QStringLiteral("LabelDO%1").arg(relay));
        // Each relay takes three columns for caption, state and button: relay 1 has columns 0 to
        // 2, relay 2 has 3 to 5.
        const int column = 3 * (relay - 1);
        grid->addWidget(caption, 1, column);
        grid->addWidget(state, 1, column + 1);
        grid->addWidget(buttons[relay - 1], 1, column + 2);
        if (!FirmwareFrom("2.01")) {
            caption->setVisible(false);
            state->setVisible(false);
        }
    }
    connect(SpeedDO1, &QPushButton::clicked, this, &TFrameQNT_DIDO::SpeedDO1Click);
    connect(SpeedDO2, &QPushButton::clicked, this, &TFrameQNT_DIDO::SpeedDO2Click);
    // Relays are switched from this page only from firmware 3.12.
    SpeedDO1->setVisible(FirmwareFrom("3.12"));
    SpeedDO2->setVisible(FirmwareFrom("3.12"));

    QFrame* counters = AddValuePanel(QStringLiteral("Panel1"), kCounters, 2);
    ButtonClearDICounters = AddButton(counters, "ButtonClearDICounters", tr("Clear DI Counters"));
    static_cast<QGridLayout*>(counters->layout())->addWidget(ButtonClearDICounters, 2, 0, 1, 2);
    connect(ButtonClearDICounters, &QPushButton::clicked, this, &TFrameQNT_DIDO::ButtonClearDICountersClick);
}

void TFrameQNT_DIDO::SwitchRelay(int relay)
{
    const auto* state = findChild<QLabel*>(QStringLiteral("LabelDO%1").arg(relay));
    // The direction comes from the text on the page, not from a fresh reading. Any text but "ON",
    // an empty label included, counts as off, and the question then offers to switch the relay on.
    const bool on = state && state->text() == QLatin1String("ON");
    const QString question = on ? tr("Are you sure you want to switch Relay %1 off?").arg(relay)
                                : tr("Are you sure you want to switch Relay %1 on?").arg(relay);
    if (!ConfirmCommand(question, QStringLiteral("Prompt")))
        return;
    // The relay number is sent counted from zero in two digits. Switching relay 2 on gives
    // 01,05,00,01,FF,00, and switching relay 1 off gives 01,05,00,00,00,00.
    Queue({QStringLiteral("01,05,00,%1,%2,00").arg(relay - 1, 2, 10, QLatin1Char('0')).arg(on ? "00" : "FF")});
}

void TFrameQNT_DIDO::ButtonClearDICountersClick()
{
    if (!ConfirmCommand(tr("Are you sure you want to clear DI counters?")))
        return;
    // Both requests change together at 3.01, so the pairs must not be mixed. The clearing request
    // is queued ahead of the one that follows it.
    if (FirmwareFrom("3.01"))
        Queue({QStringLiteral("01,10,19,02,00,01,02,00,0A"), QStringLiteral("01,03,21,60,00,08")});
    else
        Queue({QStringLiteral("01,10,03,D2,00,01,02,00,0A"), QStringLiteral("01,03,03,A0,00,08")});
}
