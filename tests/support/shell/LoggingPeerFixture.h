#pragma once

// Meters served by the libmodbus slave over TCP and logged by device windows of the main window
// on a test clock, from a program folder that holds the shipped log templates. The main window
// is started with "/L", so starting data logging asks nothing.

#include "foundation/glbMain.h"
#include "app/frmMain.h"
#include "device/frmDeviceLogic.h"
#include "device/frmPModbus.h"
#include "logging/LoggingControl.h"
#include "logfiles/LogFiles.h"
#include "tests/support/ManualClock.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/kit/PeerSupport.h"
#include "tests/support/kit/ScriptedPrompt.h"
#include "tests/support/shell/MainWindowFirstShow.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

class LoggingPeerFixture : public ::testing::Test {
protected:
    // The program folder with the templates the build ships beside the test programs, the main
    // window and its logging control.
    void StartProgram()
    {
        ASSERT_TRUE(dir.isValid());
        ProgramFolder = dir.path() + QStringLiteral("/prog/");
        QDir().mkpath(ProgramFolder + QStringLiteral("TMPL"));
        const QDir shipped(ShippedTemplates());
        ASSERT_TRUE(shipped.exists()) << shipped.path().toStdString();
        for (const QString& name : shipped.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped.filePath(name), ProgramFolder + QStringLiteral("TMPL/") + name));
        window = std::make_unique<TFormTivora>(QStringList{QStringLiteral("/L")});
        control = std::make_unique<LoggingControl>(*window, &clock);
    }

    // A network connection to slave in the program's connection list, owned by the fixture.
    TFormPModbus* AddConnection(const ModbusSlave& slave, const QString& name = QStringLiteral("Plant"))
    {
        auto* connection = new TFormPModbus;
        connections.push_back(connection);
        ConnectionList.append(connection);
        opened = OpenOnSlave(*connection, slave, {20, 250}, name) && opened;
        return connection;
    }

    // form (created) logs every intervalSeconds the items given into text logs named stem in
    // LogFolder(), polled on connection and shown as a window of the main window.
    void AddLoggingDevice(TFormDeviceLogic* form, TFormPModbus* connection, uint8_t address, const QString& stem,
                          int intervalSeconds, const TLogItems& items)
    {
        form->DeviceAddress = address;
        form->Description = stem;
        form->MonEnabled = true;
        form->MonUnitIsSec = true;
        form->MonIntervalMin = intervalSeconds;
        form->LogFileName = stem;
        form->LogFilePath = LogFolder();
        form->DeviceLogItems = items;
        connection->AddDevice(form);
        window->AddDeviceWindow(form);
        StopFirstShow(*window);
    }

    void TearDown() override
    {
        if (window && window->LoggingActive())
            control->StopDataLogging();
        for (TFormPModbus* connection : connections)
            connection->StopPolling();
        control.reset();
        window.reset();
        for (TFormPModbus* connection : connections) {
            ConnectionList.removeOne(connection);
            delete connection;
        }
        connections.clear();
    }

    QString LogFolder() const { return dir.path() + QStringLiteral("/logs"); }

    // Starts polling connection and waits until ready holds and the reads form queued meanwhile
    // (the settings reads its identity brings) are through, so that logging starts on a settled
    // meter.
    void PollUntilSettled(TFormPModbus* connection, TFormDeviceLogic* form, const std::function<bool()>& ready)
    {
        ASSERT_TRUE(connection->StartPolling());
        ASSERT_TRUE(QTest::qWaitFor([&] { return ready() && form->LogQueue.isEmpty(); }, 5000));
    }

    // The text log of a category that form writes on the test clock's day.
    static QString DayTextLog(const TFormDeviceLogic* form, TLogCategory category)
    {
        return TextLogName(form->LogFilePath, form->LogFileName, QStringLiteral("20240305"), 0, category, lffText);
    }

    // The lines of a text file without their line breaks (empty lines left out).
    static QStringList Lines(const QString& path)
    {
        // A log's lines are written beside polling: what the file holds once its writes ended.
        LogFlushes::WaitForAll();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    enum class LineCount { Exactly, AtLeast };
    bool WaitForLines(const QString& path, int count, LineCount how = LineCount::Exactly)
    {
        return QTest::qWaitFor(
            [&] {
                const qsizetype n = Lines(path).size();
                return how == LineCount::Exactly ? n == count : n >= count;
            },
            10000);
    }
    // The header line of a shipped text template ("Mon_Dornix", "Mon_DornixVI", ...).
    static QString TemplateHeader(const QString& base, TLogCategory category)
    {
        return Lines(TextTemplateName(ProgramFolder, base, category, lffText)).value(0);
    }

    const PinnedLocale us;
    QTemporaryDir dir;
    ScriptedPrompt prompt;
    ManualClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0, 20))};
    std::unique_ptr<TFormTivora> window;
    std::unique_ptr<LoggingControl> control;
    std::vector<TFormPModbus*> connections;
    bool opened = true;  // every connection added opened

private:
    // The templates are copied into "bin/TMPL" of the build; the test programs stand one or two
    // folders below the build's root.
    static QString ShippedTemplates()
    {
        const QString here = QCoreApplication::applicationDirPath();
        for (const char* up : {"/../bin/TMPL", "/../../bin/TMPL"})
            if (QDir(here + QLatin1String(up)).exists())
                return QDir(here + QLatin1String(up)).absolutePath();
        return here + QStringLiteral("/../bin/TMPL");
    }
};
