// The DI and RO page: relays, digital inputs and the named pulse inputs.
#include "series/selvar680/frmSv680_DIRO.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/InputNaming.h"
#include "device/RelaySwitch.h"
#include "series/selvar680/frmSelvar680.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kRelays = 4;
constexpr int kInputs = 8;

QString Name(const char* stem, int n) { return QString::fromLatin1(stem) + QString::number(n); }

qint32 Counter(const QList<uint16_t>& words, int input)
{
    return qint32((quint32(words[2 * input]) << 16) | words[2 * input + 1]);
}

} // namespace

TFrameSv680_DIRO::TFrameSv680_DIRO(TFormSelvar680* owner)
    : TFrameSv680_Page(owner)
{
    QWidget* relays = AddPanel(QStringLiteral("PanelRelays"));
    auto* relayGrid = new QGridLayout(relays);
    for (int k = 1; k <= kRelays; ++k) {
        relayGrid->addWidget(new QLabel(tr("Relay %1:").arg(k), relays), k - 1, 0);
        relayGrid->addWidget(ValueLabel(Name("LabelRO", k), relays), k - 1, 1);
        auto* button = new QPushButton(tr("Control"), relays);
        button->setObjectName(Name("SpeedRO", k));
        connect(button, &QPushButton::clicked, this, [this, k] { SwitchRelay(k); });
        relayGrid->addWidget(button, k - 1, 2);
    }
    relayGrid->setColumnStretch(3, 1);

    QWidget* inputs = AddPanel(QStringLiteral("PanelInputs"));
    auto* inputGrid = new QGridLayout(inputs);
    for (int n = 1; n <= kInputs; ++n) {
        inputGrid->addWidget(new QLabel(tr("DI %1:").arg(n), inputs), n - 1, 0);
        inputGrid->addWidget(ValueLabel(Name("LabelDI", n), inputs), n - 1, 1);
        inputGrid->addWidget(ValueLabel(QStringLiteral("DI%1Value").arg(n), inputs), n - 1, 2);
    }

    QWidget* pulses = AddPanel(QStringLiteral("PanelPulseInput"));
    auto* column = new QVBoxLayout(pulses);
    column->addWidget(new QLabel(tr("Pulse Input"), pulses));
    ListViewPulseInput = new QTreeWidget(pulses);
    ListViewPulseInput->setObjectName(QStringLiteral("ListViewPulseInput"));
    ListViewPulseInput->setRootIsDecorated(false);
    ListViewPulseInput->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewPulseInput->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewPulseInput->setHeaderLabels({tr("Name"), tr("Category"), tr("Reading"), tr("Unit")});
    column->addWidget(ListViewPulseInput);
}

void TFrameSv680_DIRO::ShowCoils(const QList<bool>& states)
{
    for (int k = 1; k <= kRelays && k <= states.size(); ++k)
        ShowState(Child<QLabel>(Name("LabelRO", k)), states[k - 1]);
}

void TFrameSv680_DIRO::ShowInputs(const QList<bool>& states)
{
    if (!Form())
        return;
    for (int n = 1; n <= kInputs && n <= states.size(); ++n) {
        auto* label = Child<QLabel>(Name("LabelDI", n));
        const Selvar680MeterReports::DiKind* kind = Form()->ReportedDiKind(n - 1);
        if (!kind)
            SetText(label, QString());  // neither a state nor a count until the kind comes
        else if (kind->IsState)
            ShowState(label, states[n - 1]);
        else
            SetTextColor(label, ValueColor());  // a counter keeps its count
    }
}

void TFrameSv680_DIRO::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    // The configuration enables the relay switches and shows or hides the converted values at
    // once; the counters wait while the page is out of view.
    if (start == 0x3A00 && !KeepWhileOutOfView(start, words))
        ShowCounters(words);
    else if (start == 0x080F)
        ShowConfiguration(words);
}

void TFrameSv680_DIRO::ShowKeptBlock(uint16_t start, const QList<uint16_t>& words)
{
    if (start == 0x3A00)
        ShowCounters(words);
}

void TFrameSv680_DIRO::ShowCounters(const QList<uint16_t>& words)
{
    const TFormSelvar680Form* form = Form();
    if (!form)
        return;
    for (int n = 0; n < kInputs; ++n) {
        const Selvar680MeterReports::DiKind* kind = form->ReportedDiKind(n);
        if (kind && kind->IsState)
            continue;
        // A DI whose kind is not reported shows nothing until it comes.
        SetText(Child<QLabel>(Name("LabelDI", n + 1)), kind ? QString::number(Counter(words, n)) : QString());
        SetText(Child<QLabel>(QStringLiteral("DI%1Value").arg(n + 1)),
                kind ? form->FormatFloatTwoDecimals(words[16 + 2 * n], words[17 + 2 * n]) + u' ' + kind->UnitText
                     : QString());
    }
    // Only an input the meter reported as a counter lists a pulse-input reading.
    QList<TInputColumn> counting = form->PulseInputColumns;
    for (int k = 0; k < counting.size(); ++k)
        if (!form->DiCounts(k))
            counting[k].Name.clear();
    ShowNamedInputRows(ListViewPulseInput, counting, kInputs, [&](int k) {
        // A ratio that is no number (an edited settings file) leaves the reading empty rather
        // than raising an error box on every poll.
        try {
            return GeneralNumber(Counter(words, k) * ParseFloatLoose(form->PulseInputColumns[k].Ratio));
        } catch (const ConversionError&) {
            return QString();
        }
    });
}

void TFrameSv680_DIRO::ShowConfiguration(const QList<uint16_t>& words)
{
    if (!Form())
        return;
    for (int n = 1; n <= kInputs; ++n)
        if (auto* value = findChild<QLabel*>(QStringLiteral("DI%1Value").arg(n))) {
            const Selvar680MeterReports::DiKind* kind = Form()->ReportedDiKind(n - 1);
            value->setVisible(!kind || !kind->IsState);
        }
    // A relay in alarm mode is switched by the meter alone.
    for (int k = 1; k <= kRelays; ++k)
        if (auto* button = findChild<QPushButton*>(Name("SpeedRO", k)))
            button->setEnabled(!(words[25] & (1u << (k - 1))));
}

void TFrameSv680_DIRO::SwitchRelay(int relay)
{
    if (!Form())
        return;
    const QString request = RelaySwitchRequest(*this, *Form(),
                                                 {.coil = relay - 1, .name = QString::number(relay), .coils = 4});
    if (!request.isEmpty())
        Queue({request});
}
