/*
 * Turns a clicked energy label into the request that presets its counter. EnergyPresetRequest
 * passes the gate, has AskEnergyPresetValue ask and parse, and hands the resulting pair to
 * EnergyPresetWrite. The caller supplies the parser, for which EnergyPresetWords does the scaling
 * and range check. Nothing is sent here.
 */
#include "device/EnergyPreset.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/EntryCheck.h"
#include "device/frmDeviceLogic.h"

#include <QCoreApplication>
#include <QFont>
#include <QLabel>

#include <limits>

QString EnergyPresetCaption() { return QCoreApplication::translate("EnergyPreset", "Initializing energy (Are you sure?)"); }

std::optional<WirePair> AskEnergyPresetValue(QString text, const QFont& font, const EnergyPresetParser& parse)
{
    if (!InputQueryDialog(EnergyPresetCaption(),
                          QCoreApplication::translate("EnergyPreset", "Please input new value: (kWh/kvarh/kVAh)"),
                          text, &font))
        return std::nullopt;
    // Only a ConversionError becomes a message to the user; anything else the parser throws passes
    // on to the caller.
    try {
        return parse(text);
    } catch (const ConversionError& error) {
        Prompt().error(error.message());
        return std::nullopt;
    }
}

WirePair EnergyPresetWords(const QString& text, double scale, EnergyCounter counter)
{
    const QString field = QCoreApplication::translate("EnergyPreset", "Energy");
    // A counter of tenths (hundredths, thousandths) takes only its steps: 1.55 kWh in tenths is
    // refused naming 1.6, not set as another reading.
    const bool isUnsigned = counter == EnergyCounter::Unsigned;
    // At a scale of 10 the step is 0.1, so "1.6" becomes 16; the limits are counter values, not
    // kWh.
    const qint64 value = EntryCheck::StepValue(text, 1 / scale, isUnsigned ? 0 : std::numeric_limits<qint32>::min(),
                                               isUnsigned ? std::numeric_limits<quint32>::max() : std::numeric_limits<qint32>::max(), field);
    return isUnsigned ? EntryCheck::Unsigned32(value, text.trimmed(), field) : EntryCheck::Signed32(value, text.trimmed(), field);
}

QString EnergyPresetWrite(uint16_t reg, WirePair value)
{
    // Modbus function 10 hex writes several registers: 00,02 is their count and 04 the data bytes
    // that follow.
    return QStringLiteral("01,10") + WordToQueryBytes(ProgramWord(reg)) + QStringLiteral(",00,02,04") + PairToQueryBytes(value);
}

QString EnergyPresetRequest(TFormDeviceLogic* form, const QLabel* label, uint16_t reg, const QFont& font,
                            const EnergyPresetParser& parse)
{
    if (!form || !label || !form->ConfirmDevicePassword())
        return {};
    // The unit (" kWh", " kvarh", " kVAh") and what follows it are not part of the value offered.
    QString value = label->text();
    // "12.5 kWh" is offered as "12.5"; a text without " k" is offered whole.
    if (const qsizetype unit = value.indexOf(QLatin1String(" k")); unit >= 0)
        value.truncate(unit);
    const std::optional<WirePair> registerValue = AskEnergyPresetValue(value, font, parse);
    return registerValue ? EnergyPresetWrite(reg, *registerValue) : QString();
}
