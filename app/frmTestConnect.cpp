/*
 * Tests the rows with an empty status, at most one per timer tick, so the dialog can repaint and
 * be closed between tests. TestUntestedConnections skips the dialog when nothing is left to test;
 * otherwise exec shows it, showEvent starts TimerTest, and TimerTestTimer re-arms it until
 * TestedCount reaches TotalCount and the dialog accepts. reject sets cancelled_, which is not
 * cleared again, so one dialog object serves one run.
 */
#include "app/frmTestConnect.h"

#include "app/frmPortManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

TFormTestConnnetion::TFormTestConnnetion(TFormPortManager* manager, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      manager_(manager)
{
    setWindowTitle(QStringLiteral("Testing Connection"));
    // Both counts are taken here, before the first test; rows that already have a status count as
    // tested, so the bar starts at their share.
    TotalCount = manager_->RowCount();
    for (int index = 0; index < TotalCount; ++index)
        if (!manager_->Row(index).Status.isEmpty())
            ++TestedCount;

    LabelProgress = new QLabel(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    LabelTested = new QLabel(this);
    auto* tested = new QHBoxLayout;
    tested->addWidget(LabelTested);
    tested->addWidget(new QLabel(QStringLiteral("have been tested."), this));
    tested->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelProgress);
    layout->addWidget(ProgressBar1);
    layout->addLayout(tested);

    TimerTest = new QTimer(this);
    TimerTest->setSingleShot(true);
    TimerTest->setInterval(50);
    connect(TimerTest, &QTimer::timeout, this, &TFormTestConnnetion::TimerTestTimer);
}

void TFormTestConnnetion::showEvent(QShowEvent* event)
{
    RowIndex = 0;
    ProgressBar1->setRange(0, TotalCount);
    ProgressBar1->setValue(TestedCount);
    LabelProgress->clear();
    ShowTested();
    TimerTest->start();
    QDialog::showEvent(event);
}

void TFormTestConnnetion::ShowTested()
{
    LabelTested->setText(QStringLiteral("%1/%2").arg(TestedCount).arg(TotalCount));
}

void TFormTestConnnetion::reject()
{
    cancelled_ = true;
    TimerTest->stop();
    QDialog::reject();
}

void TFormTestConnnetion::TimerTestTimer()
{
    TimerTest->stop();
    if (cancelled_)
        return;
    if (manager_->RowCount() == 0 || RowIndex >= manager_->RowCount())
        return accept();
    // For the statuses "", "Available", "" the count starts at 1 of 3: the first tick tests row 0
    // (2 of 3), the second passes over row 1, the third tests row 2 and ends with 3 of 3.
    if (manager_->Row(RowIndex).Status.isEmpty()) {
        LabelProgress->setText(QStringLiteral("'%1' is being testing...").arg(manager_->Row(RowIndex).Name));
        ++TestedCount;
        // alive turns null if the dialog is deleted during the test. It is checked before
        // cancelled_, which cannot be read from a deleted dialog.
        QPointer<TFormTestConnnetion> alive(this);
        manager_->TestConnection(RowIndex, ReportFailure);
        // Closing the dialog while a connection opened cancels the rest of the test.
        if (!alive || cancelled_)
            return;
    }
    if (TestedCount < TotalCount) {
        ++RowIndex;
        ProgressBar1->setValue(TestedCount);
        ShowTested();
        TimerTest->start();
    } else {
        ProgressBar1->setValue(TotalCount);
        ShowTested();
        LabelProgress->setText(QStringLiteral("All the connnections have been tested."));
        accept();
    }
}

bool TestUntestedConnections(TFormPortManager& manager, QWidget* parent,
                             const std::function<void(const QString& failure)>& reportFailure)
{
    TFormTestConnnetion dialog(&manager, parent);
    dialog.ReportFailure = reportFailure;
    // Also true with no rows, 0 of 0.
    if (dialog.TestedCount >= dialog.TotalCount)
        return true;
    return dialog.exec() == QDialog::Accepted;
}
