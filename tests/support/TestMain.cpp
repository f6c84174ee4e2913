#include "app/DeviceTypes.h"
#include "tests/support/FirstShowTimers.h"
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

// Every test leaves the device-type registrations as it found them; a test that withdraws or
// adds a series without putting it back fails here, not the unrelated test that runs after it.
class RegistryGuard : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { m_atStart = Available(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        const QList<bool> now = Available();
        for (int type = 0; type < DeviceTypeCount; ++type)
            if (now[type] != m_atStart[type])
                ADD_FAILURE() << "the test left device type " << type << (now[type] ? " registered" : " unregistered");
    }
    static QList<bool> Available()
    {
        QList<bool> available;
        for (int type = 0; type < DeviceTypeCount; ++type)
            available.append(DeviceTypeAvailable(type));
        return available;
    }
    QList<bool> m_atStart;
};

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

// Test programs never open a real window: the offscreen platform and a private runtime folder
// are set before the application object exists (test discovery runs this binary too).
int main(int argc, char** argv)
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
    ::testing::UnitTest::GetInstance()->listeners().Append(new RegistryGuard);
    ::testing::UnitTest::GetInstance()->listeners().Append(new WarningGuard);
    previousHandler = qInstallMessageHandler(RecordWarning);
    FirstShowTimers::Watch(app);
    const ModalGuard modalGuard(std::chrono::seconds(30));
    return RUN_ALL_TESTS();
}
