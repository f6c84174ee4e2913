#pragma once

#include "foundation/WidgetsFwd.h"

#include <QDialog>
#include <QString>

#include <functional>

class QTimer;
class TFormPortManager;

// Tests the connections not yet tested in this run, one after the other, with a progress bar.
// Closing it ends it with Cancel, which cancels Connect.
class TFormTestConnnetion : public QDialog {
    Q_OBJECT
public:
    explicit TFormTestConnnetion(TFormPortManager* manager, QWidget* parent = nullptr);

    int TotalCount = 0;
    int TestedCount = 0;
    int RowIndex = 0;
    // Says a connection whose test failed; none: the test's own box.
    std::function<void(const QString& failure)> ReportFailure;

    // One step of the test (TimerTest's tick).
    void TimerTestTimer();
    void reject() override;

    QLabel* LabelProgress = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* LabelTested = nullptr;
    QTimer* TimerTest = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowTested();

    TFormPortManager* manager_;
    bool cancelled_ = false;
};

// Connect's test step: shows the Testing Connection dialog when some connection has not been
// tested in this run. True when Connect may go on (nothing to test, or the test ran to its end).
// A failed test is said through reportFailure (none: a box).
bool TestUntestedConnections(TFormPortManager& manager, QWidget* parent = nullptr,
                             const std::function<void(const QString& failure)>& reportFailure = {});
