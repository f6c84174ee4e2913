#include "tests/support/ModalGuard.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

// A modal window left waiting fails the test and is closed; the code that opened it goes on
// with the window rejected.
TEST(ModalGuardTest, AModalWindowLeftWaitingFailsTheTestAndIsClosed)
{
    static int result = -1;
    EXPECT_NONFATAL_FAILURE(
        {
            ModalGuard guard(200ms, 20ms);
            QDialog dialog;
            dialog.setWindowTitle(QStringLiteral("Connection"));
            result = dialog.exec();
        },
        "waited for a click");
    EXPECT_EQ(result, QDialog::Rejected);

    EXPECT_NONFATAL_FAILURE(
        {
            ModalGuard guard(200ms, 20ms);
            QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("Delete?"),
                            QMessageBox::Yes | QMessageBox::No);
            box.exec();
        },
        "QMessageBox 'Confirm'");
}

// A modal window that its own loop closes in time, and a modal window a test only shows, are
// left alone.
TEST(ModalGuardTest, AModalWindowClosedInTimeOrOnlyShownIsLeftAlone)
{
    ModalGuard guard(300ms, 20ms);
    QDialog closing;
    QTimer::singleShot(100ms, &closing, &QDialog::accept);
    EXPECT_EQ(closing.exec(), QDialog::Accepted);

    QDialog shown;
    shown.setModal(true);
    shown.show();
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(shown.isVisible());
}
