#pragma once

// A series' device window with a recording frame, registered with a connection that polls: what
// the series' logic-form tests share. The fixture of a series passes its logic form, its frame
// and its shell, and makes its window with MakeForm (after setting what differs).

#include "foundation/UserPrompt.h"
#include "comm/ZyModbus.h"
#include "device/frmDeviceLogic.h"
#include "device/frmPModbus.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/ScriptedPrompt.h"
#include "tests/support/kit/SeriesTestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

template <class FormT, class FrameT, class ShellT>
class SeriesFormFixture : public ::testing::Test {
protected:
    // A window of the model on serial line COM4 (a network connection when network) that polls,
    // described and addressed as windowDescription and deviceAddress say, with the frame given.
    void MakeForm(int model, bool network = false,
                  TFormDeviceLogic::UIFrameFactory frameClass = RecordingFrameFactory<FrameT>())
    {
        form.reset();
        connection = std::make_unique<TFormPModbus>();
        connection->ConnectionName = QStringLiteral("COM4");
        connection->IsNetwork = network;
        connection->Started = true;
        form = std::make_unique<FormT>(nullptr, model, std::move(frameClass));
        form->FormCreate();
        StopFirstShow(form.get());
        form->Description = windowDescription;
        form->DeviceAddress = deviceAddress;
        form->Connection = connection.get();
        form->setWindowTitle(form->FormatDeviceCaption(form->windowTitle()));
        if (identified)
            MarkIdentified();
    }

    FrameT* Frame() const { return static_cast<FrameT*>(form->UIFrame); }

    // The meter has answered its identification (as the series' model and firmware the window was
    // made with), also in the windows made after this: a meter never identified is sent its probe
    // and nothing else.
    void MarkIdentified()
    {
        identified = true;
        form->IdentityText = QStringLiteral("identified");
    }
    bool identified = false;

    void ShowPage(int page)
    {
        ASSERT_NE(Frame(), nullptr);
        Frame()->PageIndex = page;
    }

    // The next request the connection would take from this device.
    QString Next()
    {
        QString request;
        if (!form->TakeLogRequest(request))
            form->TakePollRequest(request);
        return request;
    }

    // A reply to a read, handled as the connection hands it over.
    void Reply(uint16_t start, const QList<uint16_t>& words)
    {
        form->F03Response(start, words);
        form->AfterResponse();
    }

    // The pending clock write taking the next turn: it begins with prefix (function 16 of six
    // registers) and carries the PC time of the moment it was built as year, month, day, hour,
    // minute and second words; the write is no longer pending.
    void ExpectPcClockWrite(const QString& prefix)
    {
        form->ClockSyncPending = true;
        const QDateTime before = QDateTime::currentDateTime();
        const QString write = Next();
        const QDateTime after = QDateTime::currentDateTime();
        ASSERT_TRUE(write.startsWith(prefix)) << write.toStdString();
        const QStringList bytes = write.mid(prefix.size()).split(QLatin1Char(','));
        ASSERT_EQ(bytes.size(), 12);
        QList<int> words;
        for (int i = 0; i < 12; i += 2)
            words << bytes[i].toInt(nullptr, 16) * 256 + bytes[i + 1].toInt(nullptr, 16);
        const QDateTime sent(QDate(words[0], words[1], words[2]), QTime(words[3], words[4], words[5]));
        EXPECT_GE(sent, before.addMSecs(-before.time().msec()));
        EXPECT_LE(sent, after);
        EXPECT_FALSE(form->ClockSyncPending);
    }

    // The one-shot reads a page shown queues (in short form, see Brief) after what was queued
    // before, which stays first.
    void ExpectPageReads(int page, const QString& reads)
    {
        ShowPage(page);
        form->PageQueue << QStringLiteral("01,05,00,00,FF,00");
        ASSERT_TRUE(form->PageActivated());
        EXPECT_EQ(form->PageQueue.first(), QStringLiteral("01,05,00,00,FF,00"));
        EXPECT_EQ(Brief(form->PageQueue.mid(1)), reads);
    }

    // A page shown while the connection does not poll queues nothing.
    void ExpectNoPageReadsWhenNotPolling(int page)
    {
        connection->Started = false;
        form->PageQueue.clear();
        ShowPage(page);
        EXPECT_FALSE(form->PageActivated());
        EXPECT_TRUE(form->PageQueue.isEmpty());
    }

    // The window's caption as FormatDeviceCaption makes it on serial line COM4.
    QString Caption() const { return QStringLiteral("%1 (COM4,%2)").arg(windowDescription).arg(deviceAddress); }

    // The identity reply at start of a meter the series does not know: no box while the reply
    // is handled; then the window is marked unsupported (caption with " ?"), rests without a
    // frame and never probes from the logging queue, and tells message once, as an error box.
    void ExpectUnknownMeterMarked(uint16_t start, const QList<uint16_t>& unknown, const QString& message)
    {
        form->F03Response(start, unknown);
        EXPECT_TRUE(prompt.records().isEmpty()) << "no box while the reply is handled";
        form->AfterResponse();
        EXPECT_TRUE(form->Unsupported);
        EXPECT_EQ(form->windowTitle(), Caption() + QStringLiteral(" ?"));
        EXPECT_TRUE(form->LogQueue.isEmpty()) << "never probed again from the logging queue";
        EXPECT_TRUE(form->Resting());
        EXPECT_EQ(Frame(), nullptr) << "no frame while the meter is unsupported";

        prompt.answer(UserPrompt::Answer::Ok, message);
        QCoreApplication::processEvents();
        ASSERT_EQ(prompt.records().size(), 1);
        EXPECT_EQ(prompt.records()[0].caption, Caption());
        EXPECT_EQ(prompt.records()[0].icon, UserPrompt::Icon::Error);
    }

    // While unsupported the meter is probed again through the cyclic pass once the rest time
    // has passed (probe is the request), and an answer that is still unknown (again) keeps it
    // resting, untold a second time.
    void ExpectProbedAgainWhileUnknown(const QString& probe, uint16_t start, const QList<uint16_t>& again)
    {
        EXPECT_EQ(Next(), QString()) << "probed again through the cyclic pass, after the rest time";
        connection->ModbusRtu->setQueryTimeout(0);
        EXPECT_EQ(Next(), probe);
        Reply(start, again);
        QCoreApplication::processEvents();
        EXPECT_TRUE(form->LogQueue.isEmpty()) << "never probed again from the logging queue";
        EXPECT_TRUE(form->Resting());
        EXPECT_EQ(prompt.records().size(), 1) << "told once per unsupported spell";
    }

    // A logging sample of an unsupported meter queues nothing and leaves it resting.
    void ExpectNoLogSampleWhileUnknown()
    {
        form->DeviceLogItems.RealTime = true;
        EXPECT_FALSE(form->StartLogSample());
        EXPECT_TRUE(form->LogQueue.isEmpty()) << "never probed again from the logging queue";
        EXPECT_TRUE(form->Resting());
    }

    // A known identity lifts the mark and brings back the caption and the frame.
    void ExpectKnownMeterLiftsTheMark(uint16_t start, const QList<uint16_t>& known)
    {
        form->LogQueue.clear();
        Reply(start, known);
        EXPECT_FALSE(form->Unsupported);
        EXPECT_EQ(form->windowTitle(), Caption());
        EXPECT_NE(Frame(), nullptr);
    }

    QString windowDescription = QStringLiteral("Main");
    uint8_t deviceAddress = 3;

    ShellT shell;
    ScriptedPrompt prompt;  // a box nobody expected fails the test instead of waiting
    PinnedLocale locale;
    std::unique_ptr<TFormPModbus> connection;
    std::unique_ptr<FormT> form;
};
