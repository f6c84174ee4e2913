/*
 * Calculates the range of pulse constants for given power, transformer ratios and pulse timing,
 * and converts a single constant between its secondary and primary form. Calculate reads the input
 * edits, runs the arithmetic in a function free of widgets and fills the read-only edits. Update
 * converts whichever conversion edit lost the focus last, as recorded in LastEdited by the event
 * filter, and writes the result into the other one.
 */
#include "app/frmCalcConst.h"

#include "foundation/UserPrompt.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

// Each zero check stands before the division it protects, and the first failure returns with Error
// set, so callers must test Error before using the numbers. Example: 80 kW, PT 400/100, CT 100/5
// and 80 + 5 ms give a ratio of 4 * 20 = 80, a secondary power of 1 and 3600000 / 85 = 42352.9,
// truncated to 42352 pulses. MinSecondary keeps its default of 1.
PulseConstants CalculatePulseConstants(double primaryPower, double pt1, double pt2, double ct1, double ct2,
                                       int pulseWidth, int minInterval)
{
    PulseConstants result;
    if (pt1 == 0 || pt2 == 0 || ct1 == 0 || ct2 == 0) {
        result.Error = QStringLiteral("The PT and CT ratios must not be zero.");
        return result;
    }
    result.Ratio = (pt1 / pt2) * (ct1 / ct2);
    if (primaryPower == 0) {
        result.Error = QStringLiteral("The primary maximum power must not be zero.");
        return result;
    }
    result.SecondaryPower = primaryPower / result.Ratio;
    const int interval = pulseWidth + minInterval;
    if (interval == 0) {
        result.Error = QStringLiteral("The pulse width and the minimum interval must not both be zero.");
        return result;
    }
    // An hour has 3600000 ms, so dividing by the interval gives the most pulses per hour, and
    // dividing by the power in kW gives pulses per kWh. Truncating rather than rounding keeps the
    // constant within what the timing allows.
    result.MaxSecondary = std::trunc(3600000.0 / interval / result.SecondaryPower);
    // A large power truncates to zero: 50000 kW at 85 ms gives 0.85, hence 0, and MinPrimary would
    // then divide by zero. A tiny power can overflow to infinity.
    if (result.MaxSecondary == 0 || !std::isfinite(result.MaxSecondary)) {
        result.Error = QStringLiteral("No pulse constant fits this power with this pulse width and interval.");
        return result;
    }
    // The divisor is MinSecondary's fixed 1: the fewest pulses per secondary kWh make each pulse
    // worth the most primary energy.
    result.MaxPrimary = result.Ratio / 1;
    result.MinPrimary = result.Ratio / result.MaxSecondary;
    return result;
}

// Uses the default locale, as readNumber does, so a value written into a conversion edit can be
// read back by the next Update. Fifteen digits also hide binary noise: 0.1 + 0.2 shows as 0.3.
QString FormatCalcNumber(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

namespace {

// The edit has no parent here; the layout it is added to gives it one.
QLineEdit* makeEdit(const QString& name, const QString& text, bool output = false)
{
    auto* edit = new QLineEdit(text);
    edit->setObjectName(name);
    edit->setReadOnly(output);
    return edit;
}

} // namespace

TFormCalcConst::TFormCalcConst(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormCalcConst"));
    setWindowTitle(QStringLiteral("Calculate Pulse Constant"));
    setModal(false);

    EditMaxPower1 = makeEdit(QStringLiteral("EditMaxPower1"), {});
    EditPT1 = makeEdit(QStringLiteral("EditPT1"), QStringLiteral("400"));
    EditPT2 = makeEdit(QStringLiteral("EditPT2"), QStringLiteral("400"));
    EditCT1 = makeEdit(QStringLiteral("EditCT1"), QStringLiteral("5"));
    EditCT2 = makeEdit(QStringLiteral("EditCT2"), QStringLiteral("5"));
    EditMaxPower2 = makeEdit(QStringLiteral("EditMaxPower2"), {}, true);
    EditPulseWidth = makeEdit(QStringLiteral("EditPulseWidth"), QStringLiteral("80"));
    EditMinInterval = makeEdit(QStringLiteral("EditMinInterval"), QStringLiteral("5"));
    EditMaxPulseConst2 = makeEdit(QStringLiteral("EditMaxPulseConst2"), {}, true);
    EditMinPulseConst2 = makeEdit(QStringLiteral("EditMinPulseConst2"), {}, true);
    EditMaxPulseConst1 = makeEdit(QStringLiteral("EditMaxPulseConst1"), {}, true);
    EditMinPulseConst1 = makeEdit(QStringLiteral("EditMinPulseConst1"), {}, true);
    EditCurPulseConst2 = makeEdit(QStringLiteral("EditCurPulseConst2"), {});
    EditCurPulseConst1 = makeEdit(QStringLiteral("EditCurPulseConst1"), {});
    // Only these two edits are watched, since LastEdited concerns no others.
    EditCurPulseConst2->installEventFilter(this);
    EditCurPulseConst1->installEventFilter(this);

    // Rows of label, edit and unit.
    auto addRow = [](QGridLayout* grid, const QString& label, QLineEdit* edit, const QString& unit) {
        // An empty QGridLayout already reports one row, so the first call fills row 1 and later
        // calls append below it.
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(unit), row, 2);
    };
    auto* power = new QGridLayout;
    addRow(power, QStringLiteral("Primary Maximum Power:"), EditMaxPower1, QStringLiteral("kW(kvar)"));
    auto* ratios = new QGroupBox(QStringLiteral("PT and CT Ratios"));
    auto* ratioGrid = new QGridLayout(ratios);
    addRow(ratioGrid, QStringLiteral("PT1"), EditPT1, QStringLiteral("V"));
    addRow(ratioGrid, QStringLiteral("PT2"), EditPT2, QStringLiteral("V"));
    addRow(ratioGrid, QStringLiteral("CT1"), EditCT1, QStringLiteral("A"));
    addRow(ratioGrid, QStringLiteral("CT2"), EditCT2, QStringLiteral("A"));
    auto* outputs = new QGridLayout;
    addRow(outputs, QStringLiteral("Secondary Maximum Power:"), EditMaxPower2, QStringLiteral("kW(kvar)"));
    addRow(outputs, QStringLiteral("Output Energy Pulse Width:"), EditPulseWidth, QStringLiteral("ms"));
    addRow(outputs, QStringLiteral("Minimum Interval:"), EditMinInterval, QStringLiteral("ms"));
    outputs->addWidget(new QLabel(QStringLiteral("Output Energy Pulse Constant:\n(Secondary)")), outputs->rowCount(), 0);
    addRow(outputs, QStringLiteral("Max: 1 kWh(kvarh) ="), EditMaxPulseConst2, QStringLiteral("Pulse"));
    addRow(outputs, QStringLiteral("Min: 1 kWh(kvarh) ="), EditMinPulseConst2, QStringLiteral("Pulse"));
    outputs->addWidget(new QLabel(QStringLiteral("Output Energy Pulse Constant:\n(Primary)")), outputs->rowCount(), 0);
    addRow(outputs, QStringLiteral("Max: 1 Pulse ="), EditMaxPulseConst1, QStringLiteral("kWh(kvarh)"));
    addRow(outputs, QStringLiteral("Min: 1 Pulse ="), EditMinPulseConst1, QStringLiteral("kWh(kvarh)"));
    auto* conversion = new QGridLayout;
    // Takes row 0, which addRow leaves free.
    conversion->addWidget(new QLabel(QStringLiteral("(Secondary)")), 0, 0);
    addRow(conversion, QStringLiteral("1 kWh(kvarh) ="), EditCurPulseConst2, QStringLiteral("Pulse"));
    conversion->addWidget(new QLabel(QStringLiteral("(Primary)")), conversion->rowCount(), 0);
    addRow(conversion, QStringLiteral("1 Pulse ="), EditCurPulseConst1, QStringLiteral("kWh(kvarh)"));

    auto* calculate = new QPushButton(QStringLiteral("Calculate Pulse Constant"));
    calculate->setObjectName(QStringLiteral("ButtonCalc"));
    auto* update = new QPushButton(QStringLiteral("Update"));
    update->setObjectName(QStringLiteral("ButtonUpdate"));
    connect(calculate, &QPushButton::clicked, this, &TFormCalcConst::ButtonCalcClick);
    connect(update, &QPushButton::clicked, this, &TFormCalcConst::ButtonUpdateClick);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(power);
    layout->addWidget(ratios);
    layout->addLayout(outputs);
    layout->addWidget(calculate);
    layout->addLayout(conversion);
    layout->addWidget(update);
}

bool TFormCalcConst::eventFilter(QObject* watched, QEvent* event)
{
    // Losing the focus is enough; the text need not have changed. The event is only noted and
    // passed on, so the edit still handles it.
    if (event->type() == QEvent::FocusOut) {
        if (watched == EditCurPulseConst2)
            LastEdited = 2;
        else if (watched == EditCurPulseConst1)
            LastEdited = 1;
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<double> TFormCalcConst::readNumber(QLineEdit* edit, const QString& field) const
{
    bool ok = false;
    const double value = QLocale().toDouble(edit->text().trimmed(), &ok);
    // The finite check refuses texts such as "inf" or "nan", which convert without an error.
    if (ok && std::isfinite(value))
        return value;
    Prompt().error(QStringLiteral("'%1' is not a valid number for \"%2\".").arg(edit->text(), field));
    edit->setFocus();
    return std::nullopt;
}

std::optional<double> TFormCalcConst::readRatio() const
{
    // Each field is read only if the one before it was valid, so at most one message appears, and
    // a value in ct2 proves that all four are present.
    const auto pt1 = readNumber(EditPT1, QStringLiteral("PT1"));
    const auto pt2 = pt1 ? readNumber(EditPT2, QStringLiteral("PT2")) : std::nullopt;
    const auto ct1 = pt2 ? readNumber(EditCT1, QStringLiteral("CT1")) : std::nullopt;
    const auto ct2 = ct1 ? readNumber(EditCT2, QStringLiteral("CT2")) : std::nullopt;
    if (!ct2)
        return std::nullopt;
    if (*pt1 == 0 || *pt2 == 0 || *ct1 == 0 || *ct2 == 0) {
        Prompt().error(QStringLiteral("The PT and CT ratios must not be zero."));
        return std::nullopt;
    }
    // Same formula as in CalculatePulseConstants, so that both buttons work with one ratio:
    // 400/100 and 100/5 give 80.
    return (*pt1 / *pt2) * (*ct1 / *ct2);
}

void TFormCalcConst::ButtonCalcClick()
{
    // The same chain as in readRatio, with the power in front. Any failure returns before an
    // output is written, so the earlier results stay on display.
    const auto power = readNumber(EditMaxPower1, QStringLiteral("Primary Maximum Power"));
    const auto pt1 = power ? readNumber(EditPT1, QStringLiteral("PT1")) : std::nullopt;
    const auto pt2 = pt1 ? readNumber(EditPT2, QStringLiteral("PT2")) : std::nullopt;
    const auto ct1 = pt2 ? readNumber(EditCT1, QStringLiteral("CT1")) : std::nullopt;
    const auto ct2 = ct1 ? readNumber(EditCT2, QStringLiteral("CT2")) : std::nullopt;
    if (!ct2)
        return;
    int timing[2] = {};
    const std::pair<QLineEdit*, QString> timingFields[] = {
        {EditPulseWidth, QStringLiteral("Output Energy Pulse Width")},
        {EditMinInterval, QStringLiteral("Minimum Interval")},
    };
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        // Read as whole numbers: "80.5" is refused, unlike in the power and ratio fields.
        timing[i] = QLocale().toInt(timingFields[i].first->text().trimmed(), &ok);
        if (!ok) {
            Prompt().error(QStringLiteral("'%1' is not a valid number for \"%2\".")
                               .arg(timingFields[i].first->text(), timingFields[i].second));
            timingFields[i].first->setFocus();
            return;
        }
    }
    const PulseConstants result = CalculatePulseConstants(*power, *pt1, *pt2, *ct1, *ct2, timing[0], timing[1]);
    if (!result.Error.isEmpty()) {
        Prompt().error(result.Error);
        return;
    }
    EditMaxPower2->setText(FormatCalcNumber(result.SecondaryPower));
    EditMaxPulseConst2->setText(FormatCalcNumber(result.MaxSecondary));
    EditMinPulseConst2->setText(FormatCalcNumber(result.MinSecondary));
    EditMaxPulseConst1->setText(FormatCalcNumber(result.MaxPrimary));
    EditMinPulseConst1->setText(FormatCalcNumber(result.MinPrimary));
    // The old conversion belongs to the previous inputs. With LastEdited at 0, Update does nothing
    // until one of the two edits loses the focus again.
    LastEdited = 0;
    EditCurPulseConst2->clear();
    EditCurPulseConst1->clear();
}

void TFormCalcConst::ButtonUpdateClick()
{
    QLineEdit* source = LastEdited == 2 ? EditCurPulseConst2 : LastEdited == 1 ? EditCurPulseConst1 : nullptr;
    // Nothing to convert is not an error, so this returns silently, before the ratio fields can
    // raise a message.
    if (!source || source->text().trimmed().isEmpty())
        return;
    const auto ratio = readRatio();
    if (!ratio)
        return;
    const auto value = readNumber(source, LastEdited == 2 ? QStringLiteral("(Secondary) 1 kWh(kvarh) =")
                                                          : QStringLiteral("(Primary) 1 Pulse ="));
    if (!value)
        return;
    // The value is the divisor below.
    if (*value == 0) {
        Prompt().error(QStringLiteral("The pulse constant must not be zero."));
        return;
    }
    QLineEdit* target = LastEdited == 2 ? EditCurPulseConst1 : EditCurPulseConst2;
    // One division serves both directions, since pulses per secondary kWh times primary kWh per
    // pulse equals the ratio. With a ratio of 80, 1000 pulses give 0.08 kWh per pulse, and 0.08
    // gives 1000 back.
    target->setText(FormatCalcNumber(*ratio / *value));
}
