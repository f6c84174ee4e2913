#pragma once

#include <QString>

#include <array>

// The submeter's settings model: one field per control of its settings pages.
struct TSelvar680Settings {
    // Decimals of power readings (register 0x0834), the precision of the power formatters.
    int PowerDecimals = 3;
    // DI n is a state input (not a counter), and the unit text of its value.
    std::array<bool, 8> DiIsState{};
    std::array<QString, 8> DiUnitTexts;
};
