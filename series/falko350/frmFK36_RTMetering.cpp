/*
 * Builds the real-time page of one meter group from a row table. A row with a formatter names the
 * block, the word offset in it and the label to fill; a row with a null formatter leaves its label
 * to other code, as ShowInputs does for the digital inputs. The constructor also adds the energy
 * preset, the energy reset and the relay controls.
 */
#include "series/falko350/frmFK36_RTMetering.h"

#include "series/falko350/frmFalko350.h"
#include "series/falko350/frmFalko350Form.h"

#include <QPushButton>

namespace {

using namespace FalkoRTValue;

const QList<FalkoValueRow> kRT360Rows = {
    {"Panel147", "LabelVa", "Voltage", 0x0200, 0, Voltage},
    {"Panel147", "LabelIa", "Current", 0x0200, 2, Current},
    {"Panel147", "LabelPsum", "Watt", 0x0200, 6, Power},
    {"Panel4", "LabelEp_total", "kWh", 0x0115, 0, Energy},
    {"Panel2", "LabelRO1", "Relay 1:", 0, 0, nullptr},
    {"Panel2", "LabelRO2", "Relay 2:", 0, 0, nullptr},
    {"Panel2", "LabelDI1", "DI 1:", 0, 0, nullptr},
    {"Panel2", "LabelDI2", "DI 2:", 0, 0, nullptr},
    {"Panel2", "LabelDI3", "DI 3:", 0, 0, nullptr},
    {"Panel2", "LabelDI4", "DI 4:", 0, 0, nullptr},
    {"Panel2", "LabelAO", "Analog Output:", 0x0200, 4, Analog},
};

// Writes zero to the two registers from 0x0115, the same pair the kWh row shows.
const FalkoCommandRow kClearEnergy360 = {"ButtonClearEnergy", "Reset Energy", "Are you sure you want to reset energy?",
                                         "01,10,01,15,00,02,04,00,00,00,00"};

}  // namespace

TFrameFK36_RTMetering::TFrameFK36_RTMetering(TFormFalko350* frame)
    : TFrameFK3_RTMetering(frame)
{
    m_blocks = {{0x0200, {8}}, {0x0115, {2}}};
    for (const char* panel : {"Panel147", "Panel4", "Panel2"})
        AddValuePanel(QString::fromLatin1(panel), kRT360Rows);
    MakePreset(QStringLiteral("LabelEp_total"), false, 0x0115);
    PlaceBeside(QStringLiteral("LabelEp_total"), AddCommand(this, kClearEnergy360));
    AddRelayControls();
}

// Labels count from 1, states from 0. A shorter list leaves the remaining labels as they were;
// entries past the fourth are ignored.
void TFrameFK36_RTMetering::ShowInputs(const QList<bool>& states)
{
    for (int i = 0; i < 4 && i < states.size(); ++i)
        ShowStyledState(Value(QStringLiteral("LabelDI%1").arg(i + 1)), states[i]);
}
