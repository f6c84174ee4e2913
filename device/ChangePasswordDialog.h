#pragma once

#include "foundation/WidgetsFwd.h"
#include "foundation/UserPrompt.h"
#include "foundation/WireWord.h"

#include <QDialog>

#include <functional>

class TFormDeviceLogic;

// One of the three entries of a change-password dialog: four digits at most, never shown in the
// clear, its range in the tool tip.
QLineEdit* MakePasswordEntry(QWidget* dialog, const QString& name);

// The old password of a change-password dialog titled command, checked against the meter's: true
// when it is the one the meter reported. While the meter has not reported its password the dialog
// waits for it (read where polling runs, the user told, TFormDeviceLogic::MeterPasswordFor); an
// entry unlike the reported password is told "Old password is incorrect" (with icon).
bool OldPasswordMatches(TFormDeviceLogic& form, const QString& command, const QString& entered, UserPrompt::Icon icon);

// "Change password" of a general settings page: the old password checked against the meter's,
// the new one typed twice, then its write. The entries are never shown in the clear. A series
// names its own dialog class as a thin subclass: it gives the caption, how to find the logic form
// and the write its meter takes.
class ChangePasswordDialog : public QDialog {
    Q_OBJECT
public:
    struct Options {
        QString Title;
        // The captions carry the names "Label1".."Label3".
        bool NamedLabels = false;
        // The logic form the check reads; without one the dialog closes and nothing is written.
        std::function<TFormDeviceLogic*()> Logic;
        // Queues the write of the accepted four digits (and the read-back that follows).
        std::function<void(WireWord password)> QueueWrite;
    };

    ChangePasswordDialog(QWidget* parent, const Options& options);

    // Checks and queues. The dialog closes once the write is queued; after a refusal it stays
    // open with the entries kept.
    void ButtonOKClick();

    QLineEdit* EditOldPassword;
    QLineEdit* EditNewPassword;
    QLineEdit* EditRepeatPassword;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

private:
    std::function<TFormDeviceLogic*()> m_logic;
    std::function<void(WireWord)> m_queueWrite;
};
