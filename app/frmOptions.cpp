/*
 * Shows the program-wide options and copies them back to the settings object when the user presses
 * OK. One table ties a check box to the bool it edits: the constructor walks it to create and fill
 * the boxes and again to disable or hide the logging ones, and accept() walks it to store them.
 * The window count goes its own way, through a text entry that is parsed before anything is
 * stored. The settings are held by reference, so that object must outlive the dialog.
 */
#include "app/frmOptions.h"

#include "foundation/ProgramSettings.h"
#include "foundation/UserPrompt.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The switches in the dialog's order: control, caption, field, whether it is a logging switch.
struct SwitchRow {
    // Member pointers let one static table serve whichever dialog and settings object are at hand;
    // they are resolved as this->*row.control and settings.*row.field.
    QCheckBox* TFormOptions::*control;
    const char* name;
    const char* caption;
    bool ProgramSettings::*field;
    bool logging;
};

// A new switch needs a row here and also an addWidget() call in the constructor, since the layout
// is not built from this table. The last value decides whether the loggingActive and
// templatesMissing arguments affect the box.
const SwitchRow Switches[] = {
    {&TFormOptions::CheckOnlyIdlePort, "CheckOnlyIdlePort", "Show only idle port in the drop-down list of the Com Port",
     &ProgramSettings::OnlyIdlePort, false},
    {&TFormOptions::CheckPassword, "CheckPassword", "Need to enter your password each time",
     &ProgramSettings::PasswordAlways, false},
    {&TFormOptions::CheckAutoTime, "CheckAutoTime", "Auto-correct device clock at 3:30 AM every day",
     &ProgramSettings::AutoTime, false},
    {&TFormOptions::CheckMultiWindow, "CheckMultiWindow", "Multiple windows to refresh the data at the same time",
     &ProgramSettings::MultiwindowRefresh, false},
    {&TFormOptions::CheckDeviceAllSaved, "CheckDeviceAllSaved", "Remember all the windows before exiting progarm",
     &ProgramSettings::DeviceAllSaved, false},
    {&TFormOptions::CheckMonSumEnabled, "CheckMonSumEnabled", "Enable Aggrex funtion", &ProgramSettings::MonSumEnabled,
     true},
    {&TFormOptions::CheckInsertEmptyRow, "CheckInsertEmptyRow",
     "Insert an empty data row when there is no response from the device", &ProgramSettings::InsertEmptyRow, true},
    {&TFormOptions::CheckAddEOFLine, "CheckAddEOFLine", "Append an \"EOF\" line at the end of the data log file",
     &ProgramSettings::AppendEOFLine, true},
    {&TFormOptions::CheckOnlyLogTHD, "CheckOnlyLogTHD", "Only log the total parameters of \"Harmonics (THD)\"",
     &ProgramSettings::OnlyLogTHD, true},
    {&TFormOptions::CheckNoWindow, "CheckNoWindow", "No windows to refresh the data when data logging in progress",
     &ProgramSettings::NoWindowRefresh, true},
};

// Used twice: as the caption of the count row and, without its colon and trailing space, as the
// field name in accept()'s error message.
const QString WindowCountLabel = QStringLiteral("Number of visualization windows: ");

// The label is returned without a parent; the dialog becomes its parent when the layout takes it
// in.
QLabel* note(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setIndent(20);
    return label;
}

} // namespace

TFormOptions::TFormOptions(ProgramSettings& settings, bool loggingActive, bool templatesMissing,
                           std::function<void()> enforceWindowLimit, QWidget* parent)
    : QDialog(parent), settings_(settings), enforceWindowLimit_(std::move(enforceWindowLimit))
{
    setObjectName(QStringLiteral("FormOptions"));
    setWindowTitle(QStringLiteral("Options"));
    // Must run before the layout is filled, because this loop is what gives the check box members
    // their values.
    for (const SwitchRow& row : Switches) {
        auto* check = new QCheckBox(QString::fromUtf8(row.caption));
        check->setObjectName(QString::fromLatin1(row.name));
        check->setChecked(settings.*row.field);
        this->*row.control = check;
    }

    EditMaxMDIChildCount = new QLineEdit(QString::number(settings.MaxMDIChildCount));
    EditMaxMDIChildCount->setObjectName(QStringLiteral("EditMaxMDIChildCount"));
    EditMaxMDIChildCount->setToolTip(QStringLiteral("Range: 1~20"));
    EditMaxMDIChildCount->setMaximumWidth(60);
    // The up-down steps within 1..20; typed text is checked at OK.
    auto step = [this](int delta) {
        bool ok = false;
        const int value = EditMaxMDIChildCount->text().trimmed().toInt(&ok);
        // Text that is not a number falls back to the default of 12, whichever arrow was pressed.
        // Otherwise the result is held in range: "20" stepped up gives 21 and is cut to 20, "1"
        // stepped down gives 0 and is raised to 1.
        EditMaxMDIChildCount->setText(QString::number(std::clamp(ok ? value + delta : 12, 1, 20)));
    };
    auto* up = new QToolButton;
    up->setArrowType(Qt::UpArrow);
    up->setObjectName(QStringLiteral("UpDownMaxMDIChildCountUp"));
    auto* down = new QToolButton;
    down->setArrowType(Qt::DownArrow);
    down->setObjectName(QStringLiteral("UpDownMaxMDIChildCountDown"));
    // The slots copy step, which is a local of the constructor; a reference to it would dangle by
    // the time a button is clicked.
    connect(up, &QToolButton::clicked, this, [step] { step(1); });
    connect(down, &QToolButton::clicked, this, [step] { step(-1); });

    LabelMonSum = new QLabel(QStringLiteral("Note:  In the Data Log Settings, you must ensure that each Logging "
                                            "Options and\r\n Log file folder location in the device list are the same."));
    LabelMonSum->setObjectName(QStringLiteral("LabelMonSum"));
    LabelMonSum->setIndent(20);
    Bevel1 = new QFrame;
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CheckOnlyIdlePort);
    layout->addWidget(CheckPassword);
    layout->addWidget(note(QStringLiteral("Note:  The device password is asked when data or parameters of a meter "
                                          "are changed (Update Device, Modify Energy, Clear Demand, etc.).")));
    layout->addWidget(CheckAutoTime);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(WindowCountLabel));
    countRow->addWidget(EditMaxMDIChildCount);
    countRow->addWidget(up);
    countRow->addWidget(down);
    countRow->addStretch();
    layout->addLayout(countRow);
    layout->addWidget(note(QStringLiteral("Note:  More visible windows use more system resources. The default is 12.")));
    layout->addWidget(CheckMultiWindow);
    layout->addWidget(CheckDeviceAllSaved);
    layout->addWidget(Bevel1);
    layout->addWidget(CheckMonSumEnabled);
    layout->addWidget(LabelMonSum);
    layout->addWidget(CheckInsertEmptyRow);
    layout->addWidget(CheckAddEOFLine);
    layout->addWidget(CheckOnlyLogTHD);
    layout->addWidget(CheckNoWindow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormOptions::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFormOptions::reject);
    layout->addWidget(buttons);

    // Runs after the boxes are in the layout: setVisible(true) on a widget that has no parent yet
    // would open it as a window of its own.
    for (const SwitchRow& row : Switches) {
        if (!row.logging)
            continue;
        (this->*row.control)->setEnabled(!loggingActive);
        (this->*row.control)->setVisible(!templatesMissing);
    }
    // The separator and the note belong to the logging group, so they disappear with its switches.
    Bevel1->setVisible(!templatesMissing);
    LabelMonSum->setVisible(!templatesMissing);
}

// Works in two stages, parse and then store, so a rejected count leaves the settings untouched.
// The dialog closes only through QDialog::accept() at the end; the early return keeps it open.
void TFormOptions::accept()
{
    bool ok = false;
    const int count = QLocale().toInt(EditMaxMDIChildCount->text().trimmed(), &ok);
    if (!ok) {
        // chopped(1) drops the colon left after trimming, so the message names the field as
        // "Number of visualization windows". The entry is quoted as typed, spaces included.
        Prompt().error(QStringLiteral("'%1' is not a valid number for \"%2\".")
                           .arg(EditMaxMDIChildCount->text(), WindowCountLabel.trimmed().chopped(1)));
        EditMaxMDIChildCount->setFocus();
        return;
    }
    // Disabled and hidden boxes are stored too. The user cannot toggle them, so they hand back the
    // value they were filled with.
    for (const SwitchRow& row : Switches)
        settings_.*row.field = (this->*row.control)->isChecked();
    // A number out of range is not an error but is pulled to the nearest limit: "35" is stored as
    // 20 and "0" as 1.
    settings_.MaxMDIChildCount = std::clamp(count, 1, 20);
    // Called after the new count is stored, so the callback can read it from the settings. It runs
    // on each successful OK, even with an unchanged count. The test is needed because the argument
    // defaults to an empty function, and calling one throws.
    if (enforceWindowLimit_)
        enforceWindowLimit_();
    QDialog::accept();
}
