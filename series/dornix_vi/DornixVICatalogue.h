#pragma once

#include "device/QuantityFormatters.h"
#include "device/ScaledReading.h"

#include <QString>
#include <QStringList>

#include <optional>

// How the register value of a monitored quantity turns into a text (alarm rules, alarm log,
// analog-output input points); the Dornix VI meters know every quantity but thousandths and
// tenths.
using DornixVIConversion = MeterQuantity;

// One row of the parameter-code table (codes 0..79).
struct DornixVIParameterCode {
    const char* name;          // the caption of the alarm page's parameter list
    DornixVIConversion conversion;
    const char* fromFirmware;  // "" for every firmware, else the first version that knows the code
};

// The fixed catalogues of a Dornix VI meter: the parameter codes of alarms and analog outputs,
// the quantities a data log can record and the quantities of the network module's custom-read
// map. A quantity is known by its first register; a two-register value (float, 32-bit energy or
// counter) has no name at its second register.
class DornixVICatalogue {
public:
    static constexpr int ParameterCodeCount = 80;
    static constexpr int DataLogCategoryCount = 15;
    static constexpr int CustomReadCategoryCount = 13;

    // nullptr outside 0..79.
    static const DornixVIParameterCode* ParameterCode(int code);

    // Data logs. Captions and names are empty, addresses 0, outside the catalogue. Category 2
    // lists all 24 energies; which of them a firmware offers is the settings page's choice.
    static QString DataLogCategoryCaption(int category);
    static QStringList DataLogParameterNames(int category);
    static int DataLogRegisterAddress(int category, int item);
    static QString DataLogRegisterName(int address);
    static int DataLogRegisterSize(int address);

    // Custom-read map; names carry their category's value-type suffix (" (float)", " (CMI)" ...).
    static QString CustomReadCategoryCaption(int category);
    static QStringList CustomReadParameterNames(int category);
    static int CustomReadRegisterAddress(int category, int item);
    static QString CustomReadRegisterName(int address);
    static int CustomReadRegisterSize(int address);

    // The energy counter a register begins: in the totals at 0x4048 and the per-phase energies
    // at 0x4620 (RealTimeEnergyAt), with EnergyCounterAt also in the time-of-use tables of the
    // current and the prior month (accumulated at 0x7200 and 0x7232, incremental at 0x7300 and
    // 0x7332: five tariffs of kWh, kWh, kvarh, kvarh and kVAh, ten registers apart); none at any
    // other register, also none at a counter's second register.
    static std::optional<MeterEnergy> RealTimeEnergyAt(int address);
    static std::optional<MeterEnergy> EnergyCounterAt(int address);
};
