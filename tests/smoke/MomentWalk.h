#pragma once

// A device window of one type on a serial line that polls, whose meter answers every read with the
// same words for the same registers and acknowledges every write (which the walk keeps), and which
// meets the moments at which another meter may answer (MeterMoments): after each but a Disconnect
// and Connect, a meter of the same model and firmware with another identity answers, holding the
// same words unless the walk salts them (another meter's values) or replaces the meter by one of
// another firmware.

#include "foundation/CancellingPrompt.h"
#include "foundation/UserPrompt.h"
#include "comm/ModbusFrame.h"
#include "device/DevicePage.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"
#include "tests/smoke/DeviceWindowWalk.h"
#include "tests/smoke/SmokeDeviceTypes.h"
#include "tests/support/kit/MeterMoments.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QHash>
#include <QPointer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <utility>

namespace smoke {

// Answers every question Yes (of any default; with yes cleared No, or No to the question counted
// noAt only) and every message Ok, and keeps what it was told. A question is no refusal, whatever
// its icon (the data-log pages' erase question is a warning with No as its default). A box that
// only tells (its one button Ok), whatever its icon, is one the row did not ask for: it is kept
// with the refusals, which a row expects none of where it asks for none.
class AgreeingPrompt final : public CancellingPrompt {
public:
    AgreeingPrompt() { SetPrompt(this); }
    ~AgreeingPrompt() override { SetPrompt(nullptr); }
    Answer message(const QString&, const QString& text, Icon icon, Buttons buttons) override
    {
        told << text;
        if (buttons == Buttons::Ok || icon == Icon::Error)
            refused << text;
        else if (text.contains(QLatin1String("is wrong")) || text.contains(QLatin1String("Too many")))
            refused << text;
        if (buttons == Buttons::Ok)
            return Answer::Ok;
        const bool agree = yes && questions != noAt;
        ++questions;
        switch (buttons) {
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
        case Buttons::YesNoDefaultNo: return agree ? Answer::Yes : Answer::No;
        case Buttons::OkCancel: return agree ? Answer::Ok : Answer::Cancel;
        default: return Answer::Ok;
        }
    }
    // The boxes that said what was typed was dropped.
    QStringList Dropped() const
    {
        QStringList boxes;
        for (const QString& text : told)
            if (text.contains(QLatin1String("dropped")))
                boxes << text;
        return boxes;
    }
    // The files the file choosers name.
    std::optional<QString> openFile(const QString&, const QString&, const QString&, QString*, const QString&) override
    {
        return file;
    }
    std::optional<QString> saveFile(const QString&, const QString&, const QString&, QString*, const QString&) override
    {
        return file;
    }
    std::optional<QString> file;
    QStringList told;
    QStringList refused;
    bool yes = true;
    int noAt = -1;
    int questions = 0;
};

inline uint16_t MeterWordAt(uint16_t address)
{
    uint32_t x = address * 2654435761u;
    x ^= x >> 15;
    return uint16_t(x % 50);
}

// The page's enabled, visible "Update Device" button; none for a page without one.
inline QAbstractButton* UpdateButton(const QWidget* page)
{
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
        if (button->text().remove(u'&') == QLatin1String("Update Device") && button->isVisibleTo(page)
            && button->isEnabled())
            return button;
    return nullptr;
}

// The page (or an editor of it) says it holds changes not sent.
inline bool NoticeShown(const QWidget* page)
{
    for (const QLabel* notice : page->findChildren<QLabel*>(QStringLiteral("LabelUnsentChanges")))
        if (!notice->isHidden())
            return true;
    return false;
}

class MomentWalk final : public SettingsWindow {
public:
    explicit MomentWalk(const TypeRow& row)
        : SettingsWindow(row.type)
        , m_row(row)
    {
        Start();
        m_shown = Frame();
        ShowAsTheTimerWould();
    }

    TFormPModbus& Connection() { return m_connection; }
    TDevicePage* Page() const { return Frame() ? qobject_cast<TDevicePage*>(Frame()->CurrentPage.data()) : nullptr; }

    // The settings path that ends with the caption, empty for none.
    QString PathEndingWith(const QString& caption) const
    {
        for (const QString& path : SettingsPaths())
            if (path.endsWith(caption))
                return path;
        return {};
    }

    // The page of the path made anew, as the user opens it again.
    TDevicePage* Reopen(const QString& path)
    {
        if (Frame())
            Frame()->TreeViewSettings->setCurrentItem(nullptr);
        return Select(path);
    }

    // Requests the walk answered as the identification probe.
    int probes = 0;
    // Added to every word the meter holds: another meter's values differ from this one's in
    // every register (and in every other coil) for an odd change.
    int salt = 0;
    // Registers the meter holds apart from its usual words.
    QHash<uint16_t, uint16_t> held;
    // Reads (by their first register) the meter refuses, with the exception code it refuses them
    // with.
    QHash<uint16_t, int> refusing;
    // Registers that hold one of the codes their field names (a list's items): the meter holds
    // the one its seed draws, another for each change of salt.
    QHash<uint16_t, QList<uint16_t>> named;

    // The meter answering from now on names this firmware, when it is next asked who it is.
    void SetFirmware(const char* firmware) { m_firmware = firmware; }
    // The meter answering from now on is one of this firmware; its identity reply comes at once.
    void ReplaceMeter(const char* firmware)
    {
        m_firmware = firmware;
        AnotherIdentity();
        ShowAsTheTimerWould();
        Drain();
        ShowAsTheTimerWould();
    }

    // The writes the meter received since the last call, without the address they went to; the
    // starts of the function-03 reads it answered; and the words it answered them with.
    QStringList TakeWrites() { return std::exchange(m_writes, {}); }
    QList<uint16_t> TakeReads() { return std::exchange(m_reads, {}); }
    QHash<uint16_t, uint16_t> TakeWordsRead() { return std::exchange(m_wordsRead, {}); }
    // The starts of the reads the meter refused (refusing) since the last call.
    QList<uint16_t> TakeRefusedReads() { return std::exchange(m_refusedReads, {}); }

    // The moment; after each but a Disconnect and Connect another meter answers (of the same
    // model and firmware, its identity's date another).
    void ApplyMoment(MeterMoment moment)
    {
        ApplyMeterMoment(*m_device, m_connection, moment, [this] { AnotherIdentity(); });
        if (moment != MeterMoment::DisconnectAndConnect && moment != MeterMoment::OtherIdentity)
            ++m_meter;
        // A new frame's first show, as its timer brings it; then the new meter answers.
        ShowFirstPages();
        Drain();
        ShowAsTheTimerWould();
    }

    // Stop, and Connect again: the meter answers from then on.
    void Stop()
    {
        m_connection.Started = false;
        m_device->PollingStopped();
    }
    void Connect()
    {
        m_connection.Started = true;
        m_device->PollingStarted();
        Drain();
        ShowAsTheTimerWould();
    }
    // While stopped: the user's edit of the address; the meter there is another.
    void EditAddress()
    {
        m_device->MoveToAddress(uint8_t(m_device->DeviceAddress % 247 + 1));
        ++m_meter;
        StopFirstShow(m_device);
        ShowFirstPages();
    }

    void ShowFirstPages()
    {
        if (m_device && !Frame()) {
            m_device->ShowDeviceUI();
            StopFirstShow(m_device);
        }
        // A frame shows its first pages once.
        if (Frame() && Frame() != m_shown) {
            m_shown = Frame();
            Frame()->TimerOnShow->stop();
            Frame()->TimerOnShowTimer();
        }
    }

    // A frame a reply made anew shows its first pages, as its timer would.
    void ShowAsTheTimerWould()
    {
        for (int i = 0; i < 3 && Frame() && Frame() != m_shown; ++i) {
            ShowFirstPages();
            Drain();
        }
    }

    void Drain() override
    {
        DrainQueries(
            m_connection, m_device, 400, 3, [this](const QString& request, bool identity) { Answer(request, identity); },
            [](const QString&, const std::function<void()>& action) { action(); });
    }

private:
    // The identity reply of the next meter, at once.
    void AnotherIdentity()
    {
        ++m_meter;
        // The probe as it goes out, at the window's address.
        const QString probe = QStringLiteral("01") + m_device->IdentificationProbe().mid(2);
        const auto parsed = ParseRequestText(probe.toLatin1(), RequestRows::Standard);
        ASSERT_TRUE(parsed.has_value()) << probe.toStdString();
        m_device->F03Response(uint16_t(parsed->word(3)), IdentityWords(parsed->word(5)));
        m_device->AfterResponse();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The identity of the meter answering: past the first, its last non-zero word (a date, or the
    // character after the code: the register after a classic meter's text is its temperature, no
    // part of who it is) differs.
    QList<uint16_t> IdentityWords(int count) const
    {
        QList<uint16_t> words = m_row.Identity(count, m_firmware);
        if (m_meter > 0)
            for (qsizetype i = words.size() - 1; i >= 0; --i)
                if (words[i] != 0) {
                    if (m_row.charPerRegister && i > 0)
                        words[i - 1] = uint16_t('0' + m_meter % 10);
                    else
                        words[i] = uint16_t(words[i] ^ (m_meter % 7 + 1));
                    break;
                }
        return words;
    }

    uint16_t WordOf(uint16_t address) const
    {
        if (const auto codes = named.constFind(address); codes != named.cend() && !codes->isEmpty())
            return codes->at(int((MeterWordAt(uint16_t(address ^ 0x5A5A)) + salt / 17) % codes->size()));
        return held.value(address, uint16_t((MeterWordAt(address) + salt) % 50));
    }

    void Answer(const QString& request, bool identity)
    {
        if (identity)
            ++probes;
        const WalkReplies replies{[this](uint16_t start, int count) {
                                      QList<bool> bits;
                                      for (int k = 0; k < count; ++k)
                                          bits << bool((MeterWordAt(uint16_t(start + k)) + salt) & 1);
                                      return bits;
                                  },
                                  [&](uint16_t start, int count) {
                                      QList<uint16_t> words = identity ? IdentityWords(count) : QList<uint16_t>();
                                      for (int k = int(words.size()); k < count; ++k) {
                                          words << WordOf(uint16_t(start + k));
                                          m_wordsRead.insert(uint16_t(start + k), words.last());
                                      }
                                      if (!identity)
                                          m_reads << start;
                                      return words;
                                  }};
        const QString function = request.mid(3, 2);
        if (const auto parsed = ParseQueuedRequest(request); parsed && !identity && parsed->function() == 0x03
                                                             && refusing.contains(uint16_t(parsed->word(3)))) {
            m_refusedReads << uint16_t(parsed->word(3));
            m_connection.ModbusRtuFExResponse(parsed->slave(), parsed->function(), refusing.value(uint16_t(parsed->word(3))));
            m_connection.ModbusRtuAfterResponse();
            return;
        }
        if (request.size() > 5 && function != QLatin1String("03") && function != QLatin1String("01")
            && function != QLatin1String("02") && function != QLatin1String("04"))
            m_writes << request.mid(2);
        AnswerRequest(m_connection, request, false, replies);
    }

    TypeRow m_row;
    const char* m_firmware = m_row.firmwares[0];
    QPointer<TFormDeviceUI> m_shown;
    int m_meter = 0;
    QStringList m_writes;
    QList<uint16_t> m_reads;
    QList<uint16_t> m_refusedReads;
    QHash<uint16_t, uint16_t> m_wordsRead;
};

// Update Device on the page shown: the writes it made, the page refusing nothing and showing no
// box that only tells (a refusal, a fault the meter reports).
inline QStringList SendPage(MomentWalk& walk, AgreeingPrompt& prompt)
{
    prompt.refused.clear();
    walk.TakeWrites();
    TDevicePage* page = walk.Page();
    if (!page || !UpdateButton(page))
        return {QStringLiteral("no Update Device")};
    UpdateButton(page)->click();
    walk.Drain();
    EXPECT_TRUE(prompt.refused.isEmpty()) << prompt.refused.join(u'\n').toStdString();
    return walk.TakeWrites();
}

}  // namespace smoke
