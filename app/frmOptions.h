#pragma once

#include "foundation/WidgetsFwd.h"

#include <QDialog>

#include <functional>

class ProgramSettings;

// "Options": the program-wide switches kept in "Tivora.ini". Created for each use and shown
// modally; OK applies every field to the settings model, which the next close writes.
class TFormOptions : public QDialog {
    Q_OBJECT
public:
    // loggingActive: the logging switches cannot be changed. templatesMissing: they are hidden.
    // enforceWindowLimit runs the window limit for every device window after the count changed.
    TFormOptions(ProgramSettings& settings, bool loggingActive, bool templatesMissing,
                 std::function<void()> enforceWindowLimit = {}, QWidget* parent = nullptr);

    QCheckBox* CheckOnlyIdlePort;
    QCheckBox* CheckPassword;
    QCheckBox* CheckAutoTime;
    QLineEdit* EditMaxMDIChildCount;
    QCheckBox* CheckMultiWindow;
    QCheckBox* CheckDeviceAllSaved;
    QCheckBox* CheckMonSumEnabled;
    QCheckBox* CheckInsertEmptyRow;
    QCheckBox* CheckAddEOFLine;
    QCheckBox* CheckOnlyLogTHD;
    QCheckBox* CheckNoWindow;
    QLabel* LabelMonSum;
    QFrame* Bevel1;

    // Validates every field, then applies them all; a field that is not a number keeps the
    // dialog open with a message and nothing is applied.
    void accept() override;

private:
    ProgramSettings& settings_;
    std::function<void()> enforceWindowLimit_;
};
