#pragma once

#include <functional>

class ProgramSettings;
class QComboBox;
class QDialog;
class QWidget;

// What the pages naming a meter's inputs for data logging share (Dornix-N and Selvar 680 pulse
// inputs, the Dornix VI module inputs).

// The main window's category and unit lists; without a main window their defaults.
ProgramSettings& InputNamingLists();
// An input's category and unit choices from the lists of pulse or analog inputs.
void LoadNamingChoices(QComboBox* category, QComboBox* unit, const ProgramSettings& lists, bool analog = false);
// "Advanced Options ...": the editor of the lists of kind (0 pulse inputs, or the analog kind),
// run as the page's dialog; true when the user accepted it (the page then takes the lists again).
bool EditInputNamingLists(QWidget* page, int kind);
