#include "tests/support/TestRun.h"

#include "tests/support/ModalGuard.h"
#include "tests/support/TestFont.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QStringList>
#include <QtGlobal>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A Qt warning the code could have avoided fails the test that caused it; the message still
// goes to the error output as before. Not counted: the program's own reports (its categories
// begin with "norvexa."), what the test platform cannot do, and a printer that refuses to start
// (Qt says so itself; the user gets the program's box).
QtMessageHandler previousHandler = nullptr;
QStringList warnings;

bool Unavoidable(const QMessageLogContext& context, const QString& text)
{
    return QByteArray(context.category ? context.category : "").startsWith("norvexa.")
           || text.startsWith(QLatin1String("This plugin does not support"))
           || text == QLatin1String("QPainter::begin(): Returned false");
}

void RecordWarning(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if ((type == QtWarningMsg || type == QtCriticalMsg) && !Unavoidable(context, text))
        warnings.append(text);
    if (previousHandler)
        previousHandler(type, context, text);
}

class WarningGuard : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { warnings.clear(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (!warnings.isEmpty())
            ADD_FAILURE() << "Qt warnings:\n" << warnings.join(QLatin1Char('\n')).toStdString();
        warnings.clear();
    }
};

} // namespace

int RunTests(int argc, char** argv, const std::function<void(QApplication&)>& setUp)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtimeDir(QDir::tempPath() + QStringLiteral("/norvexa-test-XXXXXX"));
    if (runtimeDir.isValid()) {
        QFile::setPermissions(runtimeDir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
        // Text widths decide layouts: the machine's other fonts must not draw any character.
        OfferOnlyTheTestFont(runtimeDir.path());
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Text widths decide layouts: every machine measures with the font the install step pins.
    QApplication::setFont(QFont(QString::fromLatin1(TestFontFamily), TestFontPoints));
    ::testing::UnitTest::GetInstance()->listeners().Append(new WarningGuard);
    previousHandler = qInstallMessageHandler(RecordWarning);
    if (setUp)
        setUp(app);
    const ModalGuard modalGuard(std::chrono::seconds(30));
    return RUN_ALL_TESTS();
}
