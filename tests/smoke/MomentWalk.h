#pragma once

// A device window of one type on a serial line that polls, whose meter answers every read with the
// same words for the same registers and acknowledges every write (which the walk keeps), and which
// meets the moments at which another meter may answer (MeterMoments): after each but a Disconnect
// and Connect, a meter of the same model and firmware with another identity answers, holding the
// same words.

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

// Answers every question Yes (of any default) and every message Ok, and keeps what it was told.
class AgreeingPrompt final : public CancellingPrompt {
public:
    AgreeingPrompt() { SetPrompt(this); }
    ~AgreeingPrompt() override { SetPrompt(nullptr); }
    Answer message(const QString&, const QString& text, Icon icon, Buttons buttons) override
    {
        told << text;
        // A warning asked as a question is no refusal.
        if (icon == Icon::Error || (icon == Icon::Warning && buttons == Buttons::Ok))
            refused << text;
        if (text.contains(QLatin1String("is wrong")) || text.contains(QLatin1String("Too many")))
            refused << text;
        switch (buttons) {
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
        case Buttons::YesNoDefaultNo: return Answer::Yes;
        case Buttons::OkCancel: return Answer::Ok;
        default: return Answer::Ok;
        }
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

    // The writes the meter received since the last call, without the address they went to; and
    // the starts of the function-03 reads it answered.
    QStringList TakeWrites() { return std::exchange(m_writes, {}); }
    QList<uint16_t> TakeReads() { return std::exchange(m_reads, {}); }

    void ApplyMoment(MeterMoment moment)
    {
        ApplyMeterMoment(*m_device, m_connection, moment, [this] { AnotherIdentity(); });
        if (moment != MeterMoment::DisconnectAndConnect)
            ++m_meter;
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
        if (Frame() && Frame() != m_shown) {
            m_shown = Frame();
            Frame()->TimerOnShow->stop();
            Frame()->TimerOnShowTimer();
        }
    }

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
    void AnotherIdentity()
    {
        const QString probe = QStringLiteral("01") + m_device->IdentificationProbe().mid(2);
        const auto parsed = ParseRequestText(probe.toLatin1(), RequestRows::Standard);
        ASSERT_TRUE(parsed.has_value()) << probe.toStdString();
        m_device->F03Response(uint16_t(parsed->word(3)), IdentityWords(parsed->word(5), m_meter + 1));
        m_device->AfterResponse();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The identity of the meter numbered meter: its last non-zero word (a date) differs.
    QList<uint16_t> IdentityWords(int count, int meter) const
    {
        QList<uint16_t> words = m_row.Identity(count, m_row.firmwares[0]);
        if (meter > 0)
            for (qsizetype i = words.size() - 1; i >= 0; --i)
                if (words[i] != 0) {
                    if (m_row.charPerRegister && i + 1 < words.size())
                        words[i + 1] = uint16_t('0' + meter % 10);
                    else
                        words[i] = uint16_t(words[i] ^ (meter % 7 + 1));
                    break;
                }
        return words;
    }

    void Answer(const QString& request, bool identity)
    {
        const WalkReplies replies{[](uint16_t start, int count) {
                                      QList<bool> bits;
                                      for (int k = 0; k < count; ++k)
                                          bits << bool(MeterWordAt(uint16_t(start + k)) & 1);
                                      return bits;
                                  },
                                  [&](uint16_t start, int count) {
                                      QList<uint16_t> words = identity ? IdentityWords(count, m_meter) : QList<uint16_t>();
                                      for (int k = int(words.size()); k < count; ++k)
                                          words << MeterWordAt(uint16_t(start + k));
                                      if (!identity)
                                          m_reads << start;
                                      return words;
                                  }};
        const QString function = request.mid(3, 2);
        if (request.size() > 5 && function != QLatin1String("03") && function != QLatin1String("01")
            && function != QLatin1String("02") && function != QLatin1String("04"))
            m_writes << request.mid(2);
        AnswerRequest(m_connection, request, false, replies);
    }

    TypeRow m_row;
    QPointer<TFormDeviceUI> m_shown;
    int m_meter = 0;
    QStringList m_writes;
    QList<uint16_t> m_reads;
};

// Update Device on the page shown: the writes it made, the page refusing nothing.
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
