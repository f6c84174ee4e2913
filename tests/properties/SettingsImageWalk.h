#pragma once

// A device window of one type on a polling serial line whose meter is one register image: every
// read answered from the image at once (the identification with the row's identity and firmware),
// every write acknowledged, taken into the image and noted. The query loop is played by hand.

#include "foundation/CancellingPrompt.h"
#include "foundation/DeviceTypes.h"
#include "foundation/UserPrompt.h"
#include "app/frmDevice.h"
#include "comm/ModbusFrame.h"
#include "device/DevicePage.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"
#include "tests/support/kit/QueuedRequest.h"
#include "tests/properties/SeriesExceptions.h"
#include "tests/smoke/DeviceWindowWalk.h"
#include "tests/smoke/SmokeDeviceTypes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdint>
#include <functional>

namespace props {

enum class Fill { Random, Zeros, Ones };

inline const char* FillName(Fill fill)
{
    switch (fill) {
    case Fill::Random: return "random";
    case Fill::Zeros: return "all-zero";
    case Fill::Ones: return "all-0xFFFF";
    }
    return "?";
}

// The words a meter holds: seeded random words (the same for the same seed and address), or all
// zero or all 0xFFFF, with the series' image words laid over them; writes are taken in on top.
class RegisterImage {
public:
    RegisterImage(Fill fill, uint32_t seed, const QList<ExceptionRow>& rows, int type)
        : m_fill(fill)
        , m_seed(seed)
    {
        for (const ExceptionRow& row : rows)
            if (row.kind == RowKind::ImageWord && (row.type < 0 || row.type == type))
                m_fixed.insert(row.first, {row.value, row.mask});
    }

    // What the meter held before anything was written: the fill, the bits an image word fixes
    // laid over it.
    uint16_t Held(uint16_t address) const
    {
        const uint16_t filled = Filled(address);
        if (const auto it = m_fixed.constFind(address); it != m_fixed.constEnd())
            return uint16_t((filled & ~it->second) | (it->first & it->second));
        return filled;
    }
    uint16_t Now(uint16_t address) const { return m_written.value(address, Held(address)); }
    void Write(uint16_t address, uint16_t word) { m_written.insert(address, word); }
    // The words written since the image was made.
    const QHash<uint16_t, uint16_t>& WrittenWords() const { return m_written; }
    // The words of fields drawn from their own values.
    const QHash<uint16_t, uint16_t>& Drawn() const { return m_drawn; }
    // Words of fields drawn from their own values, laid over the fill (under the image words).
    RegisterImage& Lay(const QHash<uint16_t, uint16_t>& drawn)
    {
        m_drawn = drawn;
        return *this;
    }

    Fill fill() const { return m_fill; }
    uint32_t seed() const { return m_seed; }

private:
    uint16_t Filled(uint16_t address) const
    {
        if (const auto it = m_drawn.constFind(address); it != m_drawn.constEnd())
            return *it;
        switch (m_fill) {
        case Fill::Zeros: return 0;
        case Fill::Ones: return 0xFFFF;
        case Fill::Random: break;
        }
        uint32_t x = (uint32_t(address) + 1) * 2654435761u ^ m_seed * 0x9E3779B9u;
        x ^= x >> 16;
        x *= 0x85EBCA6Bu;
        x ^= x >> 13;
        return uint16_t(x);
    }

    Fill m_fill;
    uint32_t m_seed;
    // By address: the word and the bits of it the image fixes.
    QHash<uint16_t, std::pair<uint16_t, uint16_t>> m_fixed;
    QHash<uint16_t, uint16_t> m_drawn;
    QHash<uint16_t, uint16_t> m_written;
};

// A register write as it went out.
struct Written {
    QString request;
    uint16_t start = 0;
    QList<uint16_t> words;
};

// A write the meter of image takes: its words written there and noted in writes, function 06 and
// 10 acknowledged (the meters' private write functions 0x6A and 0xB0 have the layout of 10 and are
// noted unanswered; another function is noted without words).
template <class Connection>
void TakeWrite(const ModbusRequest& parsed, const QString& request, RegisterImage& image, QList<Written>& writes,
               Connection& connection)
{
    const auto start = uint16_t(std::max(parsed.word(3), 0));
    const int count = std::max(parsed.word(5), 0);
    switch (parsed.function()) {
    case 0x06: {
        const uint16_t word = uint16_t(std::max(parsed.word(5), 0));
        image.Write(start, word);
        writes.append({request, start, {word}});
        break;
    }
    case 0x10:
    case 0x6A:
    case 0xB0: {
        Written write{request, start, {}};
        for (int k = 0; k < count; ++k) {
            const int word = parsed.word(8 + 2 * k);
            if (word < 0)
                break;
            write.words << uint16_t(word);
            image.Write(uint16_t(start + k), uint16_t(word));
        }
        writes.append(write);
        if (parsed.function() == 0x10)
            connection.ModbusRtuF10Response(parsed.slave(), start, uint16_t(count));
        break;
    }
    default:
        writes.append({request, start, {}});
        break;
    }
}

// Every box: a question is answered Yes (the user confirms the write), but No where it holds a text
// of answerNo (each such question noted in asked); a message is noted (a refusal names its field in
// it), an entry box or chooser is cancelled unless a file is scripted.
class PropertyPrompt final : public CancellingPrompt, public DesktopServices {
public:
    PropertyPrompt()
    {
        SetPrompt(this);
        SetDesktop(this);
    }
    ~PropertyPrompt() override
    {
        SetPrompt(nullptr);
        SetDesktop(nullptr);
    }
    Answer message(const QString& caption, const QString& text, Icon icon, Buttons buttons) override
    {
        if (icon == Icon::Question || buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel
            || buttons == Buttons::YesNoDefaultNo) {
            for (const QString& no : answerNo)
                if (text.contains(no)) {
                    asked << text;
                    return Answer::No;
                }
            return Answer::Yes;
        }
        messages << caption + QStringLiteral(": ") + text;
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
    bool openUrl(const QUrl&) override { return true; }

    QStringList messages;
    QStringList answerNo;
    QStringList asked;
};

// A read reply as the meter gave it (function 03 or 04): its first register and its words.
struct ReadReply {
    uint16_t start = 0;
    QList<uint16_t> words;
};

class ImageWindow final : public smoke::SettingsWindow {
public:
    // Answered: every request answered from the image; Identified: the identification alone, what
    // it queues waits (the replies are handed to the window, Feed).
    enum class Mode { Answered, Identified };

    ImageWindow(const smoke::TypeRow& row, const char* firmware, RegisterImage image, Mode mode = Mode::Answered)
        : SettingsWindow(row.type)
        , m_row(row)
        , m_firmware(firmware)
        , m_image(std::move(image))
        , m_mode(mode)
    {
        Start();
    }
    ~ImageWindow() override = default;

    // Every read replied after the identity, in the order the meter gave them.
    const QList<ReadReply>& Replies() const { return m_replies; }
    // Every word a read reply gave the window, the identity's included, by its register.
    const QHash<uint16_t, uint16_t>& Answered() const { return m_answered; }

    // The replies handed to the window as the connection hands them.
    void Feed(const QList<ReadReply>& replies)
    {
        for (const ReadReply& reply : replies) {
            if (!m_device)
                return;
            m_device->F03Response(reply.start, reply.words);
            m_device->AfterResponse();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    const RegisterImage& Image() const { return m_image; }
    // The meter refuses every write with this exception code (0: it takes them).
    int RefuseWrites = 0;
    // A word the meter holds from now on, as if another hand had set it.
    void SetWord(uint16_t address, uint16_t word) { m_image.Write(address, word); }

    // Shows the settings page of the path as Send All shows a refused group's: without its reads,
    // the page showing the model as it stands (a write from it goes before its read-back).
    TDevicePage* ShowUnread(const QString& path)
    {
        if (!Frame())
            return nullptr;
        Frame()->SelectSettingsPath(path);
        PageShown();
        QCoreApplication::sendPostedEvents();
        return qobject_cast<TDevicePage*>(Frame()->CurrentPage.data());
    }

    // The settings page of the path shown anew, its reads answered: the tree's selection is
    // cleared first, as the window does when its tab is shown again, so that the page is made
    // again from the model (showing another page in between made, read and laid out a page nobody
    // looked at).
    TDevicePage* Reread(const QString& path)
    {
        if (Frame() && Frame()->PageControlIndex->currentWidget() == Frame()->TabSheetParaSet)
            Frame()->TreeViewSettings->setCurrentItem(nullptr);
        return Select(path);
    }

    // The reads of the page shown (start, count), as it made them.
    const QList<QPair<uint16_t, int>>& PageReads() const { return m_pageReads; }

    // The page's reads answered again from the image, as a read-back brings them.
    void AnswerPageReadsAgain()
    {
        const QList<QPair<uint16_t, int>> reads = m_pageReads;
        for (const auto& [start, count] : reads) {
            QList<uint16_t> words;
            for (int k = 0; k < count; ++k)
                words << m_image.Now(uint16_t(start + k));
            m_device->F03Response(start, words);
            m_device->AfterResponse();
        }
        QCoreApplication::sendPostedEvents();
    }

    // Runs an action of the user's, then the query loop until the queues are empty: the writes it
    // queued, in order.
    QList<Written> Run(const std::function<void()>& action)
    {
        m_writes.clear();
        action();
        QCoreApplication::sendPostedEvents();
        Drain();
        return m_writes;
    }

    // The "Update Device" buttons of a page that can be pressed.
    static QList<QPushButton*> UpdateButtons(const QWidget* page)
    {
        QList<QPushButton*> buttons;
        for (QPushButton* button : page->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Update Device") && button->isVisibleTo(page) && button->isEnabledTo(page))
                buttons << button;
        return buttons;
    }

private:
    void PageShown() override { m_pageReads.clear(); }
    void Drain() override
    {
        if (m_mode == Mode::Identified) {
            smoke::DrainIdentification(m_connection, m_device, [this](const QString& request) { Answer(request, true); });
            return;
        }
        smoke::DrainQueries(
            m_connection, m_device, 400, 2,
            [this](const QString& request, bool identity) { Answer(request, identity); },
            [](const QString&, const std::function<void()>& action) { action(); });
    }

    void Answer(const QString& request, bool identity)
    {
        if (identity)
            m_identityRequest = request;
        identity = identity || (!m_identityRequest.isEmpty() && request == m_identityRequest);
        if (request.isEmpty() || request == QString(QChar(0))) {
            m_connection.ModbusRtuAfterResponse();
            return;
        }
        const auto parsed = ParseQueuedRequest(request);
        if (parsed && RefuseWrites && TFormDeviceLogic::IsWriteFunction(parsed->function())) {
            m_writes.append({request, uint16_t(std::max(parsed->word(3), 0)), {}});
            m_connection.ModbusRtuFExResponse(parsed->slave(), parsed->function(), RefuseWrites);
        } else if (parsed) {
            const uint8_t slave = parsed->slave();
            const auto start = uint16_t(std::max(parsed->word(3), 0));
            const int count = std::max(parsed->word(5), 0);
            switch (parsed->function()) {
            case 0x01:
            case 0x02: {
                QList<bool> bits;
                for (int k = 0; k < count; ++k)
                    bits << bool(m_image.Now(uint16_t(start + k)) & 1);
                if (parsed->function() == 0x01)
                    m_connection.ModbusRtuF01Response(slave, start, bits);
                else
                    m_connection.ModbusRtuF02Response(slave, start, bits);
                break;
            }
            case 0x03:
            case 0x04: {
                QList<uint16_t> words =
                    identity ? m_row.Identity(count, m_firmware ? m_firmware : "") : QList<uint16_t>();
                for (int k = int(words.size()); k < count; ++k)
                    words << m_image.Now(uint16_t(start + k));
                if (!identity) {
                    m_pageReads.append({start, count});
                    m_replies.append({start, words});
                }
                for (qsizetype k = 0; k < words.size(); ++k)
                    m_answered.insert(uint16_t(start + k), words[k]);
                m_connection.ModbusRtuF03Response(slave, start, words);
                break;
            }
            default:
                TakeWrite(*parsed, request, m_image, m_writes, m_connection);
                break;
            }
        }
        m_connection.ModbusRtuAfterResponse();
    }

    smoke::TypeRow m_row;
    const char* m_firmware;
    RegisterImage m_image;
    Mode m_mode;
    QString m_identityRequest;
    QList<QPair<uint16_t, int>> m_pageReads;
    QList<ReadReply> m_replies;
    QHash<uint16_t, uint16_t> m_answered;
    QList<Written> m_writes;
};

}  // namespace props
