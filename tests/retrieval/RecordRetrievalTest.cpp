// The readers of a meter's records in windows (the Dornix VI waveform, event-log and data-log
// readers, the Falko 350 and Selvar 680 data-log readers), each driven through the same
// situations: a window of another log, a mismatched first record, a refused window request, a
// window read given up, the page left, the polling stopped and started, Read pressed again. A read
// ends (Stop gives way to Read, saying why where the meter let it down) or goes on to one whole
// pass; it never hangs, and what it shows is only records of the log asked for, in their places.
// And whatever the meter replies (counts, record numbers and indexes no request can hold) and
// whenever "Import and Update Device" writes the settings, every read ends, done or with its
// message, and no reply handler fails.

#include "foundation/CancellingPrompt.h"
#include "foundation/UserPrompt.h"
#include "device/RetrievalGuard.h"
#include "device/StringGrid.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"
#include "series/dornix_vi/frmDornixVI.h"
#include "series/dornix_vi/frmDornixVIForm.h"
#include "series/dornix_vi/frmQMG_DataLog.h"
#include "series/dornix_vi/frmQMP_EventLog.h"
#include "series/dornix_vi/frmQMP_Waveform.h"
#include "series/falko350/frmFK38_DataLog.h"
#include "series/falko350/frmFalko350.h"
#include "series/falko350/frmFalko350Form.h"
#include "series/selvar680/frmSelvar680.h"
#include "series/selvar680/frmSelvar680Form.h"
#include "series/selvar680/frmSv680_DataLog.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/RegisterWords.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QComboBox>
#include <QHash>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <utility>

namespace {

using Words = QList<uint16_t>;
using Answer = UserPrompt::Answer;

const QString kPageKept =
    QStringLiteral("The data log is being read. Please stop reading first if you want to go to other page!");

// One reader on a window of its meter on a line that polls.
class Reader {
public:
    // reading: the name its requests are queued under; windowWrite: the start of a window
    // request; windowRead: the window read.
    Reader(ScriptedPrompt& prompt, const QString& reading, const char* windowWrite, const char* windowRead)
        : prompt(prompt)
        , reading(reading)
        , windowWrite(QLatin1String(windowWrite))
        , windowRead(QLatin1String(windowRead))
    {
    }
    virtual ~Reader() = default;

    virtual const char* Name() const = 0;
    virtual void Make() = 0;
    // Read pressed (also while a read runs) and confirmed: the first window is asked for.
    virtual void Read() = 0;
    virtual bool Running() const = 0;
    // The Read control is offered (after the poll that follows).
    virtual bool ReadOffered() = 0;
    virtual void AnswerAskedFor() = 0;
    // A window of another log (of another record of the waveform log; of another request of a
    // meter with one log); the k-th in a row.
    virtual void AnswerOtherLog(int k) = 0;
    virtual void AnswerOtherFirst() = 0;
    // What the cyclic poll of the page reads.
    virtual void AnswerPoll() = 0;
    // Only records of the log asked for, each where it belongs; samples only when whole.
    virtual bool HoldsOnlyAskedFor() const = 0;
    // The reader's page is the page shown.
    virtual bool Shown() const = 0;
    // A reply to what the reader reads (a window, a status or information block, a polled
    // pointer) of random words: counts, record numbers and indexes as no request could hold them.
    // Half of them keep what makes the reply one the read takes up (its log, its state).
    void AnswerWild(std::mt19937& random)
    {
        const QList<std::pair<uint16_t, int>> blocks = WildBlocks();
        const auto [start, size] = blocks[int(random() % blocks.size())];
        Words words(size);
        for (uint16_t& word : words)
            word = uint16_t(random());
        if (random() % 2 == 0)
            KeepTakenUp(start, words, random);
        Reply(start, words);
    }
    // What "Import and Update Device" writes that a read may meet: the data-log settings, which
    // make the meter erase its data logs.
    virtual void WriteDataLogSettings() = 0;
    // Every record of the read exactly once.
    virtual bool HoldsOnePass() const = 0;
    // A window request or read of the read is queued.
    virtual bool ReadQueued() const { return logic->QueuedReadingRequests(reading) > 0; }
    bool IsWindowWrite(const QString& request) const { return request.startsWith(windowWrite); }
    bool IsWindowRead(const QString& request) const { return request == windowRead; }
    // The page shown is the reader again.
    virtual void ComeBack() { Frame()->PageControlIndex->setCurrentIndex(0); }

    // The window request queued last since the last look: what differs between the numbers it
    // carries (a record number, a count, an index) and what the reader means to ask for by its
    // own state; empty when they are the same or none was queued. A number put into a request
    // that cannot hold it (cut to 16 bits, a negative one wrapped) shows here, though the read
    // may still come to an end.
    QString NewWindowRequestDiffers()
    {
        const QStringList& queue = logic->PageQueue;
        QHash<QString, int> seen;
        for (const QString& request : std::as_const(m_queueSeen))
            ++seen[request];
        QString newest;
        for (const QString& request : queue) {
            if (seen.value(request) > 0)
                --seen[request];
            else if (IsWindowWrite(request))
                newest = request;
        }
        m_queueSeen = queue;
        return newest.isEmpty() ? QString() : WindowRequestDiffers(RequestBytes(newest));
    }

    // Leaves for the settings tree as a click does; true when the reader's page stayed.
    bool LeavePage()
    {
        if (Running() && KeepsPageWhileReading())
            prompt.answer(Answer::Ok, kPageKept);
        QWidget* before = Frame()->CurrentPage.data();
        Frame()->PageControlIndex->setCurrentIndex(1);
        return Frame()->CurrentPage.data() == before;
    }
    virtual bool KeepsPageWhileReading() const { return true; }

    void AnswerUntilDone()
    {
        for (int i = 0; i < 400 && Running(); ++i) {
            AnswerAskedFor();
            ExpectWindowAsMeant("answered as asked");
        }
    }
    void ExpectWindowAsMeant(const char* when)
    {
        const QString differs = NewWindowRequestDiffers();
        EXPECT_TRUE(differs.isEmpty()) << Name() << ", " << when << ": " << differs.toStdString();
    }

    // The next request the line takes from the meter.
    QString Next()
    {
        QString request;
        if (!logic->TakeLogRequest(request))
            logic->TakePollRequest(request);
        return request;
    }

    TFormDeviceLogic& Logic() const { return *logic; }
    TFormPModbus& Connection() const { return *connection; }

protected:
    // The data bytes of a write request (after address, function, start, count and byte count).
    static QList<uint8_t> RequestBytes(const QString& request)
    {
        QList<uint8_t> bytes;
        const QStringList parts = request.split(u',');
        for (qsizetype i = 7; i < parts.size(); ++i)
            bytes << uint8_t(parts[i].toUInt(nullptr, 16));
        return bytes;
    }
    static qint64 WordAt(const QList<uint8_t>& b, int at) { return (qint64(b.value(at)) << 8) | b.value(at + 1); }
    static qint64 PairAt(const QList<uint8_t>& b, int at) { return (WordAt(b, at) << 16) | WordAt(b, at + 2); }
    // "first record 5 asked as 70001", or empty when every pair is equal.
    static QString Differs(std::initializer_list<std::tuple<const char*, qint64, qint64>> fields)
    {
        QStringList differ;
        for (const auto& [name, meant, asked] : fields)
            if (meant != asked)
                differ << QStringLiteral("%1 %2 asked as %3").arg(QLatin1String(name)).arg(meant).arg(asked);
        return differ.join(QStringLiteral(", "));
    }
    // What differs between a window request's data bytes and what the reader means.
    virtual QString WindowRequestDiffers(const QList<uint8_t>& bytes) const = 0;
    virtual void Reply(uint16_t start, const Words& words) = 0;
    // The blocks the reader takes replies of, with their sizes.
    virtual QList<std::pair<uint16_t, int>> WildBlocks() const = 0;
    // Sets what the read needs to take the reply up (the log, a normal state, sometimes the
    // record asked for), leaving its counts and indexes as they are.
    virtual void KeepTakenUp(uint16_t start, Words& words, std::mt19937& random) = 0;
    TFormDeviceUI* Frame() const { return logic->UIFrame; }
    void OpenReadings(const char* node)
    {
        // The first-show selection must not replace the page the test opens.
        StopFirstShow(logic);
        Frame()->PageControlIndex->setCurrentIndex(0);
        QTreeWidgetItem* item = TFormDeviceUI::FindNodeByPath(Frame()->TreeViewData, QLatin1String(node));
        ASSERT_NE(item, nullptr) << node;
        Frame()->TreeViewData->setCurrentItem(nullptr);
        Frame()->TreeViewData->setCurrentItem(item);
        logic->PageQueue.clear();
        logic->LogQueue.clear();
    }
    void NewConnection()
    {
        connection = std::make_unique<TFormPModbus>();
        connection->ConnectionName = QStringLiteral("COM4");
        connection->Started = true;
    }

    // Every record of a read of 30 in the grid, once.
    bool GridHoldsOnePass(const TStringGrid* grid) const
    {
        if (grid->RowCount() != 31)
            return false;
        for (int row = 1; row <= 30; ++row)
            if (grid->Cell(0, row).isEmpty())
                return false;
        return HoldsOnlyAskedFor();
    }

    ScriptedPrompt& prompt;
    std::unique_ptr<TFormPModbus> connection;
    TFormDeviceLogic* logic = nullptr;
    const QString reading;
    const QString windowWrite;
    const QString windowRead;

private:
    QStringList m_queueSeen;
};

// A reader on a window of the series whose logic form is Form and whose frame is PageFrame.
template <class Form, class PageFrame>
class SeriesReader : public Reader {
public:
    using Reader::Reader;
    ~SeriesReader() override { form.reset(); }

protected:
    using F = Form;
    // A window of the model on a new line that polls; the caller sets what differs, then creates it.
    void NewForm(int model)
    {
        NewConnection();
        form = std::make_unique<F>(nullptr, model, &TFormDeviceUI::Create<PageFrame>);
        form->Connection = connection.get();
        // A meter that answered its identification: one never identified is asked nothing else.
        form->IdentityText = QStringLiteral("identified");
        logic = form.get();
    }

    void Reply(uint16_t start, const Words& words) override { form->F03Response(start, words); }

    std::unique_ptr<F> form;
};

// --- Dornix VI ---------------------------------------------------------------------------------------

class ViReader : public SeriesReader<TFormDornixVIForm, TFormDornixVI> {
public:
    using SeriesReader::SeriesReader;

protected:
    void MakeVip(const char* node)
    {
        NewForm(3);
        form->FirmwareVersion = QStringLiteral("3.50");
        form->FormCreate();
        // The meter reported its PT and CT ratios and its current input (5 A), by which the
        // waveform samples are scaled.
        form->BeforeDecoding(TFormDornixVIForm::CurrentInputBlock, {5, 0});
        form->Meter.InputCodeReported = true;
        form->Meter.PtRatio = 1.0;
        form->Meter.CtRatio = 1.0;
        OpenReadings(node);
    }
};

// 30 records of 18 bytes in data log 1 (13 a window): number, time, frequency, harmonic word.
class ViDataLogReader : public ViReader {
public:
    explicit ViDataLogReader(ScriptedPrompt& prompt)
        : ViReader(prompt, F::DataLogRetrieval, "01,10,60,00", "01,03,60,00,00,7C")
    {
    }
    const char* Name() const override { return "Dornix VI data log"; }

    void Make() override
    {
        MakeVip("Data Log");
        for (QStringList& list : form->DataLogRegisterLists)
            list = {QStringLiteral("4000: Frequency"), QStringLiteral("4062: Harmonic V A 2nd")};
        // The meter's headers and register lists: the frequency and a harmonic in each log.
        for (uint16_t head : {uint16_t(0x1100), uint16_t(0x11C0), uint16_t(0x1280)}) {
            Reply(head, {uint16_t(3 << 8 | 1), 1});
            QList<uint16_t> list(117, 0);
            list[0] = 0x4000;
            list[1] = 0x4001;
            list[2] = 0x4062;
            Reply(uint16_t(head + 2), list);
        }
        Reply(0x6100, Information(30));
        Reply(0x6200, Information(40));
        Reply(0x6300, Information(0));
        Reply(0x6000, {0, 0, 0, 0});
        form->PageQueue.clear();
    }
    void Read() override
    {
        prompt.answer(Answer::Yes, QStringLiteral("Are you sure you want to read the data log?"));
        Page()->ButtonReadAllClick();
    }
    bool Running() const override { return Page() && Page()->ButtonStopReading->isEnabled(); }
    bool ReadOffered() override
    {
        AnswerPoll();
        return !Running() && Page()->ButtonReadAll->isEnabled();
    }
    void AnswerAskedFor() override
    {
        Reply(0x6000, Window(0, form->DataLogRequestedFirst[0], int(form->DataLogWindowRecords[0]), 0));
        Reply(0x6100, Information(30));
    }
    // Data log 2, then a log index the meter does not have.
    void AnswerOtherLog(int k) override
    {
        Reply(0x6000, Window(k % 2 == 0 ? 1 : 3, form->DataLogRequestedFirst[0], 13, 5000));
    }
    void AnswerOtherFirst() override { Reply(0x6000, Window(0, form->DataLogRequestedFirst[0] + 5, 3, 5000)); }
    void AnswerPoll() override
    {
        Reply(0x6000, {0, 0, 0, 0});
        Reply(0x6100, Information(30));
    }
    bool HoldsOnlyAskedFor() const override
    {
        const TStringGrid* grid = Page()->StringGridDataLog;
        for (int row = 1; row < grid->RowCount(); ++row)
            if (!grid->Cell(0, row).isEmpty()
                && (grid->Cell(0, row) != QString::number(row - 1)
                    || grid->Cell(3, row) != form->Format().FormatPercent2(uint16_t(row - 1))))
                return false;
        return true;
    }
    bool HoldsOnePass() const override { return GridHoldsOnePass(Page()->StringGridDataLog); }
    bool Shown() const override { return Page() != nullptr; }
    void WriteDataLogSettings() override
    {
        for (const char* key : {"Log1_Sectors", "Log1_Interval"})
            form->Settings.SetText(QLatin1String(key), QStringLiteral("1"));
        form->Settings.SetText(QStringLiteral("Log1_DataLogSet"), QStringLiteral("4000: Frequency;"));
        form->Settings.SetText(QStringLiteral("Log1_Registers"), QStringLiteral("2"));
        form->Settings.SetChoice(QStringLiteral("Log1_LoggingTimer"), 0);
        form->SendDataLog1Settings();
    }

protected:
    QList<std::pair<uint16_t, int>> WildBlocks() const override
    {
        return {{0x6000, 124}, {0x6000, 4}, {0x6100, 12}};
    }
    // Log byte, 0, count byte, 0, first record (two words).
    QString WindowRequestDiffers(const QList<uint8_t>& b) const override
    {
        return Differs({{"log", 0, b.value(0)},
                        {"window count", form->DataLogWindowRecords[0], b.value(2)},
                        {"first record", form->DataLogWindowFirst[0], PairAt(b, 4)}});
    }
    void KeepTakenUp(uint16_t start, Words& w, std::mt19937& random) override
    {
        if (start != 0x6000)
            return;
        w[0] = 0;
        w[1] &= 0xFF00;
        if (random() % 2 == 0) {
            const qint64 first = form->DataLogRequestedFirst[0];
            w[2] = uint16_t(first >> 16);
            w[3] = uint16_t(first);
        }
    }

private:
    TFrameQMG_DataLog* Page() const { return qobject_cast<TFrameQMG_DataLog*>(Frame()->CurrentPage.data()); }
    static Words Information(qint64 used)
    {
        return {0, 1000, uint16_t(used >> 16), uint16_t(used), 18, 0, 0x1801, 0x0100, 0, 0x1801, 0x0200, 0};
    }
    // A window of log from first: record n carries the harmonic word n + mark.
    static Words Window(int log, qint64 first, int count, int mark)
    {
        Words w = {uint16_t(log << 8), uint16_t(count << 8), uint16_t(first >> 16), uint16_t(first)};
        for (int k = 0; k < count; ++k) {
            const qint64 n = first + k;
            w << uint16_t(n >> 16) << uint16_t(n) << 0x1801 << 0x0100 << uint16_t((n % 60) << 8) << 0x4248 << 0
              << uint16_t(n + mark) << 0xFFFF;
        }
        w.resize(124);
        return w;
    }
};

// Record 2 of two, from firmware "3.50": its header, then 120 segments of 64 samples, segment s
// sampled s x 100 throughout.
class ViWaveformReader : public ViReader {
public:
    explicit ViWaveformReader(ScriptedPrompt& prompt)
        : ViReader(prompt, F::WaveformRetrieval, "01,10,8E,00", "01,03,8E,00,00,44")
    {
    }
    const char* Name() const override { return "Dornix VI waveform"; }

    void Make() override
    {
        MakeVip("Waveform Log");
        ListBothRecords();
    }
    void Read() override
    {
        Page()->ListViewWave->setCurrentItem(Page()->ListViewWave->topLevelItem(1));
        Page()->ButtonReadWaveClick();
        AnswerPoll();
    }
    bool Running() const override { return Page() && Page()->ButtonStop->isEnabled(); }
    bool ReadOffered() override
    {
        AnswerPoll();
        return !Running() && !form->WaveformReading && Page()->ButtonReadWave->isEnabled();
    }
    void AnswerAskedFor() override
    {
        const int segment = form->WaveformWindowIndex;
        Reply(0x8E00, Window(2, segment, segment == 1 ? kHeader : Words(64, uint16_t(100 * segment))));
    }
    void AnswerOtherLog(int) override { Reply(0x8E00, Window(1, form->WaveformWindowIndex, Words(64, 7777))); }
    void AnswerOtherFirst() override { Reply(0x8E00, Window(2, form->WaveformWindowIndex + 3, Words(64, 7777))); }
    void AnswerPoll() override { Reply(0x8E02, {0, 2}); }
    bool HoldsOnlyAskedFor() const override
    {
        if (!Page())
            return true;
        const bool samples = !Samples().isEmpty();
        if (samples != Page()->ButtonSaveWave->isEnabled() && Page()->ListViewWave->currentItem() == Row())
            return false;
        return !samples || HoldsOnePass();
    }
    bool HoldsOnePass() const override
    {
        const QStringList values = Samples().split(u';');
        if (values.size() != 12 * 640)
            return false;
        // Block b holds segments 2 + 10 b .. 11 + 10 b; the voltages scale by PT / 36.2511.
        for (int b = 0; b < 12; ++b) {
            if (b % 6 >= 3)
                continue;
            for (int first : {0, 639}) {
                const int segment = 2 + 10 * b + first / 64;
                const double volts = std::round(100.0 * segment * *form->Meter.PtRatio / 36.2511 * 10) / 10;
                if (values[b * 640 + first].toDouble() != volts)
                    return false;
            }
        }
        return true;
    }
    bool ReadQueued() const override
    {
        for (const QString& request : form->PageQueue)
            if (request.startsWith(QLatin1String("01,10,8E,00")) && !request.endsWith(QLatin1String(",00,00")))
                return true;
        return form->WaveformReading && form->PageQueue.contains(QStringLiteral("01,03,8E,00,00,44"));
    }
    bool KeepsPageWhileReading() const override { return false; }
    void ComeBack() override
    {
        Frame()->PageControlIndex->setCurrentIndex(0);
        ListBothRecords();
    }
    bool Shown() const override { return Page() != nullptr; }
    void WriteDataLogSettings() override { form->SendDataLog1Settings(); }

protected:
    QList<std::pair<uint16_t, int>> WildBlocks() const override { return {{0x8E00, 68}, {0x8E02, 2}}; }
    // Record, segment: a segment of the record read, or a window (segment 0) of the list.
    QString WindowRequestDiffers(const QList<uint8_t>& b) const override
    {
        if (WordAt(b, 2) == 0)
            return Differs({{"list window", form->WaveformWindowIndex, WordAt(b, 0)}});
        return Differs({{"record", form->WaveformReadIndex + 1, WordAt(b, 0)},
                        {"segment", form->WaveformWindowIndex, WordAt(b, 2)}});
    }
    void KeepTakenUp(uint16_t start, Words& w, std::mt19937&) override
    {
        if (start != 0x8E00)
            return;
        w[0] = 2;
        w[2] = 0x000B;
    }

private:
    inline static const Words kHeader = {2015, 3, 4, 5, 6, 7, 250, 0, 0, 0, 0, 1, 0, 0};

    TFrameQMP_Waveform* Page() const { return qobject_cast<TFrameQMP_Waveform*>(Frame()->CurrentPage.data()); }
    QTreeWidgetItem* Row() const { return Page() ? Page()->ListViewWave->topLevelItem(1) : nullptr; }
    QString Samples() const { return Row() ? Row()->text(4) : QString(); }
    static Words Window(int record, int segment, const Words& data)
    {
        Words w = {uint16_t(record), uint16_t(segment), 0x000B, 2};
        w += data;
        w.resize(68);
        return w;
    }
    // The pointer polled, and the list window of records 1 and 2.
    void ListBothRecords()
    {
        AnswerPoll();
        Words records;
        for (int ms : {1, 250})
            records += Words{2015, 3, 4, 5, 6, 7, uint16_t(ms), 0, 0, 0, 0, 0, 0, 0, 0, 0};
        Reply(0x8E00, Window(1, 0, records));
        form->PageQueue.clear();
    }
};

// The newest fifty of 120 event records, ten a window: records 71..120, record n's millisecond
// column carrying n.
class ViEventLogReader : public ViReader {
public:
    explicit ViEventLogReader(ScriptedPrompt& prompt)
        : ViReader(prompt, F::EventLogRetrieval, "01,10,8C,FE", "01,03,8C,FD,00,53")
    {
    }
    const char* Name() const override { return "Dornix VI event log"; }

    void Make() override
    {
        MakeVip("Event Log");
        Page()->ComboDataCount->setCurrentIndex(1);
        Page()->ComboDataCountChange();
        AnswerPoll();
        form->PageQueue.clear();
    }
    void Read() override { Page()->ButtonReadClick(); }
    bool Running() const override { return Page() && Page()->ButtonStop->isEnabled(); }
    bool ReadOffered() override
    {
        AnswerPoll();
        return !Running() && Page()->ButtonRead->isEnabled();
    }
    void AnswerAskedFor() override
    {
        const int count = std::clamp(form->EventLogRemaining - form->EventLogReadCount, 0, 10);
        Reply(0x8CFD, Records(form->EventLogNextRecord, count, 0));
    }
    void AnswerOtherLog(int) override { Reply(0x8CFD, Records(form->EventLogNextRecord - 30, 10, 5000)); }
    void AnswerOtherFirst() override { Reply(0x8CFD, Records(form->EventLogNextRecord + 3, 10, 5000)); }
    void AnswerPoll() override { Reply(0x8CFD, {kNewest}); }
    bool HoldsOnlyAskedFor() const override
    {
        if (!Page())
            return true;
        const QTreeWidget* list = Page()->ListViewEvent;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) != QString::number(71 + i)
                || list->topLevelItem(i)->text(2) != QString::number(71 + i))
                return false;
        return true;
    }
    bool HoldsOnePass() const override { return Page()->ListViewEvent->topLevelItemCount() == 50 && HoldsOnlyAskedFor(); }
    bool KeepsPageWhileReading() const override { return false; }
    bool Shown() const override { return Page() != nullptr; }
    void WriteDataLogSettings() override { form->SendDataLog1Settings(); }

protected:
    QList<std::pair<uint16_t, int>> WildBlocks() const override { return {{0x8CFD, 83}, {0x8CFD, 1}}; }
    // First record, count: from the next record, the records still wanted, ten at most.
    QString WindowRequestDiffers(const QList<uint8_t>& b) const override
    {
        const qint64 wanted = std::min<qint64>(10, qint64(form->EventLogRemaining) - form->EventLogReadCount);
        return Differs({{"first record", form->EventLogNextRecord, WordAt(b, 0)}, {"count", wanted, WordAt(b, 2)}});
    }
    void KeepTakenUp(uint16_t, Words& w, std::mt19937& random) override
    {
        if (w.size() == 83 && random() % 2 == 0)
            w[1] = uint16_t(form->EventLogNextRecord);
    }

private:
    static constexpr uint16_t kNewest = 120;

    TFrameQMP_EventLog* Page() const { return qobject_cast<TFrameQMP_EventLog*>(Frame()->CurrentPage.data()); }
    // A window of count records from first; record n's millisecond word is n + mark.
    static Words Records(int first, int count, int mark)
    {
        Words w = {kNewest, uint16_t(first), uint16_t(count)};
        for (int i = 0; i < count; ++i)
            w << 0x1803 << 0x0508 << uint16_t((30 << 8) | (i % 60)) << uint16_t(first + i + mark) << 1 << 230 << 90 << 3;
        w.resize(83);
        return w;
    }
};

// --- Selvar 680 ----------------------------------------------------------------------------------------

// 30 records of 16 bytes in data log 1 (15 a window), logging the frequency 50 + n / 100 Hz.
class SelvarDataLogReader : public SeriesReader<TFormSelvar680Form, TFormSelvar680> {
public:
    explicit SelvarDataLogReader(ScriptedPrompt& prompt)
        : SeriesReader(prompt, TFormSelvar680Form::DataLogRetrieval, "01,10,3B,00", "01,03,3B,00,00,7C")
    {
    }
    const char* Name() const override { return "Selvar 680 data log"; }

    void Make() override
    {
        NewForm(1);
        form->FormCreate();
        OpenReadings("Data Log");
        form->DataLogRegisterLists[0] = {QStringLiteral("2000: ") + form->DataLogRegisterLabel(0x2000)};
        // The meter reported its headers and register lists (the frequency in each log); the
        // settings stay as the test set them.
        for (uint16_t header : {uint16_t(0x1300), uint16_t(0x13C0), uint16_t(0x1480)}) {
            form->BeforeDecoding(header, {uint16_t(2 << 8 | 1), 15});
            QList<uint16_t> list(117, 0);
            list[0] = 0x2000;
            list[1] = 0x2001;
            form->BeforeDecoding(uint16_t(header + 2), list);
        }
        AnswerPoll();
    }
    void Read() override
    {
        prompt.answer(Answer::Yes, QStringLiteral("Are you sure you want to read the data log?"));
        Page()->ButtonReadAllClick();
    }
    bool Running() const override { return Page() && Page()->ButtonStopReading->isEnabled(); }
    bool ReadOffered() override
    {
        AnswerPoll();
        return !Running() && Page()->ButtonReadAll->isEnabled();
    }
    void AnswerAskedFor() override
    {
        form->F03Response(0x3B00, Window(0, form->DataLogReaders[0].RequestedFirstRecord, form->RecordsPerWindow[0], 0));
        form->F03Response(0x3C00, Status());
    }
    // Data log 2, then a log index the meter does not have.
    void AnswerOtherLog(int k) override
    {
        form->F03Response(0x3B00, Window(k % 2 == 0 ? 1 : 3, form->DataLogReaders[0].RequestedFirstRecord, 15, 5000));
    }
    void AnswerOtherFirst() override
    {
        form->F03Response(0x3B00, Window(0, form->DataLogReaders[0].RequestedFirstRecord + 5, 3, 5000));
    }
    void AnswerPoll() override
    {
        form->F03Response(0x3B00, {0, 0, 0, 0});
        form->F03Response(0x3C00, Status());
    }
    bool HoldsOnlyAskedFor() const override
    {
        const TStringGrid* grid = Page()->StringGridDataLog;
        for (int row = 1; row < grid->RowCount(); ++row)
            if (!grid->Cell(0, row).isEmpty()
                && (grid->Cell(0, row) != QString::number(row - 1)
                    || grid->Cell(2, row) != QString::number(50 + (row - 1) / 100.0, 'f', 2) + QStringLiteral(" Hz")))
                return false;
        return true;
    }
    bool HoldsOnePass() const override { return GridHoldsOnePass(Page()->StringGridDataLog); }
    bool Shown() const override { return Page() != nullptr; }
    void WriteDataLogSettings() override
    {
        TDataLogSettings& settings = form->DataLogSettings[0];
        settings.Registers = QStringLiteral("0");
        settings.Sectors = QStringLiteral("1");
        settings.Interval = QStringLiteral("1");
        settings.LoggingMode = 0;
        form->SendDataLog1Settings();
    }

protected:
    QList<std::pair<uint16_t, int>> WildBlocks() const override
    {
        return {{0x3B00, 124}, {0x3B00, 4}, {0x3C00, 12}};
    }
    // Log byte, 0, count byte, 0, first record (two words).
    QString WindowRequestDiffers(const QList<uint8_t>& b) const override
    {
        return Differs({{"log", 0, b.value(0)},
                        {"window count", form->RecordsPerWindow[0], b.value(2)},
                        {"first record", form->NextFirstRecord[0], PairAt(b, 4)}});
    }
    void KeepTakenUp(uint16_t start, Words& w, std::mt19937& random) override
    {
        if (start != 0x3B00)
            return;
        w[0] = 0;
        w[1] &= 0xFF00;
        if (random() % 2 == 0) {
            const qint32 first = form->DataLogReaders[0].RequestedFirstRecord;
            w[2] = uint16_t(quint32(first) >> 16);
            w[3] = uint16_t(first);
        }
    }

private:
    TFrameSv680_DataLog* Page() const { return qobject_cast<TFrameSv680_DataLog*>(Frame()->CurrentPage.data()); }
    // Log 1: 4096 records at most, 30 held, 16 bytes each, from 2026-01-01.
    static Words Status()
    {
        return {0, 4096, 0, 30, 16, 0, uint16_t((26 << 8) | 1), uint16_t(1 << 8), 0, uint16_t((26 << 8) | 1),
                uint16_t(2 << 8), 0};
    }
    // A window of log from first: record n logs 50 + (n + mark) / 100 Hz.
    static Words Window(int log, qint64 first, int count, int mark)
    {
        Words w = {uint16_t(log << 8), uint16_t(count << 8), uint16_t(first >> 16), uint16_t(first)};
        for (int k = 0; k < count; ++k) {
            const qint64 n = first + k;
            w << uint16_t(n >> 16) << uint16_t(n) << uint16_t((26 << 8) | 1) << uint16_t(2 << 8) << 0;
            w += SingleWords(50.0f + float(n + mark) / 100.0f);
            w << 0;
        }
        w.resize(124);
        return w;
    }
};

// --- Falko 350 -----------------------------------------------------------------------------------------

// Records 1..30, ten a window; the newest fifty asked for. Record r logs the voltage 200 + r.
class FalkoDataLogReader : public SeriesReader<TFormFalko350Form, TFormFalko350> {
public:
    explicit FalkoDataLogReader(ScriptedPrompt& prompt)
        : SeriesReader(prompt, TFormFalko350Form::DataLogRetrieval, "01,10,06,00", "01,03,06,00,00,7C")
    {
    }
    const char* Name() const override { return "Falko 350 data log"; }

    void Make() override
    {
        NewForm(1);
        form->FormCreate();
        form->DeviceAddress = 3;
        form->FirmwareVersion = QStringLiteral("2.11");
        form->HasDataLog = true;
        form->FreeDeviceUI();
        form->ShowDeviceUI();
        form->LoggingInterval = QStringLiteral("15");
        OpenReadings("Data Log");
        AnswerPoll();
    }
    void Read() override
    {
        prompt.answer(Answer::Yes, QStringLiteral("Are you sure you want to start reading it?"));
        Page()->ButtonReadClick();
        // The logged items, read first: Voltage and E_imp.
        Words items(37, 0xFFFF);
        const uint16_t logged[] = {4, 0x0200, 0x0201, 0x0300, 0x0301};
        std::copy(std::begin(logged), std::end(logged), items.begin() + 10);
        form->F03Response(0x0500, items);
    }
    bool Running() const override { return Page() && Page()->ButtonStop->isEnabled(); }
    bool ReadOffered() override
    {
        AnswerPoll();
        return !Running() && !form->DataLogReading && Page()->ButtonRead->isEnabled();
    }
    void AnswerAskedFor() override
    {
        const qint32 next = form->NextRecordNumber;
        form->F03Response(0x0600, Window(next, 10, std::clamp(31 - next, 0, 10), 0));
    }
    // Records of another request (five asked for).
    void AnswerOtherLog(int) override { form->F03Response(0x0600, Window(form->NextRecordNumber, 5, 5, 5000)); }
    void AnswerOtherFirst() override { form->F03Response(0x0600, Window(form->NextRecordNumber + 3, 10, 10, 5000)); }
    void AnswerPoll() override
    {
        Words status = {0, 64000, 0, 30, 10, 0, 30, 0, 1, 0x1801, 0x0100, 0, 0x1801, 0x0100, 0, 0};
        form->F03Response(0x0700, status);
    }
    bool HoldsOnlyAskedFor() const override
    {
        const TStringGrid* grid = Page()->StringGridDataLog;
        for (int row = 1; row < grid->RowCount(); ++row) {
            if (grid->Cell(0, row).isEmpty())
                continue;
            const Words volts = SingleWords(float(200 + row));
            if (grid->Cell(0, row) != QString::number(row)
                || grid->Cell(2, row) != form->FormatDataLogValue(0x0200, volts[0], volts[1]))
                return false;
        }
        return true;
    }
    bool HoldsOnePass() const override { return GridHoldsOnePass(Page()->StringGridDataLog); }
    bool Shown() const override { return Page() != nullptr; }
    void WriteDataLogSettings() override { form->SendDataLogSettings(); }

protected:
    QList<std::pair<uint16_t, int>> WildBlocks() const override { return {{0x0700, 16}, {0x0600, 124}}; }
    // 0, first record (two words), records a window x 256.
    QString WindowRequestDiffers(const QList<uint8_t>& b) const override
    {
        return Differs({{"first record", form->NextRecordNumber, PairAt(b, 2)},
                        {"window count", form->RecordsPerWindow, WordAt(b, 6) >> 8},
                        {"low byte of the count word", 0, WordAt(b, 6) & 0xFF}});
    }
    void KeepTakenUp(uint16_t start, Words& w, std::mt19937& random) override
    {
        if (start == 0x0700) {
            w[15] = 0;  // not being erased
            return;
        }
        if (random() % 2 == 0) {
            const qint64 next = form->NextRecordNumber;
            w[1] = uint16_t(next >> 16);
            w[2] = uint16_t(next);
        }
    }

private:
    TFrameFK38_DataLog* Page() const { return qobject_cast<TFrameFK38_DataLog*>(Frame()->CurrentPage.data()); }
    // A window from first echoing the records asked for: record r logs 200 + r + mark volts.
    static Words Window(qint32 first, int echo, int count, int mark)
    {
        Words w = {0, uint16_t(quint32(first) >> 16), uint16_t(first), uint16_t(echo << 8 | count)};
        for (int i = 0; i < count && w.size() + 7 <= 124; ++i) {
            const qint32 r = first + i;
            w << 0x1801 << 0x0100 << uint16_t(r);
            w += SingleWords(float(200 + r + mark));
            w << 0 << uint16_t(100 * r);
        }
        w.resize(124);
        return w;
    }
};

// --- the situations -------------------------------------------------------------------------------------

enum class Outcome { GoesOn, Ends, EndsUnlessPageKept };

struct Situation {
    const char* name;
    std::function<void(Reader&)> play;
    Outcome outcome;
    QString message;  // told when the read ended, none when empty
};

// Takes what the meter is asked until a request the reader tells (the others answered).
QString TakeUntil(Reader& reader, const std::function<bool(const QString&)>& wanted)
{
    for (int i = 0; i < 20; ++i) {
        // As queued: addressed to 01.
        const QString request = QStringLiteral("01") + reader.Next().mid(2);
        if (wanted(request))
            return request;
        reader.Logic().AfterResponse();
    }
    return {};
}

void RefuseWindowRequest(Reader& reader)
{
    const QString write = TakeUntil(reader, [&](const QString& r) { return reader.IsWindowWrite(r); });
    ASSERT_FALSE(write.isEmpty());
    reader.Logic().ExceptionReceived(0x90, 2);
    reader.Logic().AfterResponse();
}

void GiveUpWindowRead(Reader& reader)
{
    const QString read = TakeUntil(reader, [&](const QString& r) { return reader.IsWindowRead(r); });
    ASSERT_FALSE(read.isEmpty());
    for (int attempt = 1; attempt <= 4; ++attempt) {
        if (attempt > 1) {
            ASSERT_EQ(reader.Next().mid(2), read.mid(2)) << "asked again after a failure";
        }
        reader.Logic().ResponseFailed(false);
        reader.Logic().AfterResponse();
    }
}

void StopAndStartPolling(Reader& reader)
{
    reader.Connection().Started = false;
    reader.Logic().PollingStopped();
    reader.Logic().NotifyCommState();
    reader.Connection().Started = true;
    reader.Logic().PollingStarted();
    reader.Logic().NotifyCommState();
    reader.Logic().PageQueue.clear();
}

const QList<Situation>& Situations()
{
    static const QList<Situation> rows = {
        {"a window of another log is asked for again", [](Reader& r) { r.AnswerOtherLog(0); }, Outcome::GoesOn, {}},
        {"windows of other logs four times in a row end the read",
         [](Reader& r) {
             for (int k = 0; k < 4; ++k)
                 r.AnswerOtherLog(k);
         },
         Outcome::Ends,
         RetrievalGuard::MismatchText()},
        {"a mismatched first record is asked for again", [](Reader& r) { r.AnswerOtherFirst(); }, Outcome::GoesOn, {}},
        {"mismatched first records four times in a row end the read",
         [](Reader& r) {
             for (int k = 0; k < 4; ++k)
                 r.AnswerOtherFirst();
         },
         Outcome::Ends,
         RetrievalGuard::MismatchText()},
        {"a refused window request ends the read", &RefuseWindowRequest, Outcome::Ends, RetrievalGuard::RefusedText(2)},
        {"a window read given up ends the read", &GiveUpWindowRead, Outcome::Ends, RetrievalGuard::GivenUpText()},
        {"the page left", [](Reader& r) { r.LeavePage(); }, Outcome::EndsUnlessPageKept, {}},
        {"the polling stopped and started", &StopAndStartPolling, Outcome::Ends, {}},
        {"Read pressed again starts afresh",
         [](Reader& r) {
             r.AnswerAskedFor();
             r.AnswerAskedFor();
             r.Read();
             // A window of the first read still on its way.
             r.AnswerOtherFirst();
         },
         Outcome::GoesOn,
         {}},
    };
    return rows;
}

class RecordRetrieval : public ::testing::Test {
protected:
    static constexpr int kReaders = 5;
    // The event log's own test plays these situations on its page (DornixVIRecordLogsTest).
    static constexpr int kSituationReaders = 4;
    std::unique_ptr<Reader> MakeReader(int which)
    {
        switch (which) {
        case 0: return std::make_unique<ViWaveformReader>(prompt);
        case 1: return std::make_unique<ViDataLogReader>(prompt);
        case 2: return std::make_unique<FalkoDataLogReader>(prompt);
        case 3: return std::make_unique<SelvarDataLogReader>(prompt);
        default: return std::make_unique<ViEventLogReader>(prompt);
        }
    }

    PinnedLocale locale;
    ScriptedPrompt prompt;
};

TEST_F(RecordRetrieval, EveryReaderEndsOrGoesOnAndShowsOnlyTheRecordsAskedFor)
{
    for (int which = 0; which < kSituationReaders; ++which) {
        for (const Situation& situation : Situations()) {
            std::unique_ptr<Reader> reader = MakeReader(which);
            SCOPED_TRACE(std::string(reader->Name()) + ": " + situation.name);
            reader->Make();
            reader->Read();
            ASSERT_TRUE(reader->Running());
            reader->ExpectWindowAsMeant("the first window");
            reader->AnswerAskedFor();
            reader->ExpectWindowAsMeant("the second window");
            situation.play(*reader);
            reader->ExpectWindowAsMeant(situation.name);

            const bool goesOn = situation.outcome == Outcome::GoesOn
                                || (situation.outcome == Outcome::EndsUnlessPageKept && reader->KeepsPageWhileReading());
            EXPECT_EQ(reader->Running(), goesOn);
            EXPECT_TRUE(reader->HoldsOnlyAskedFor());
            if (!situation.message.isEmpty() && !goesOn)
                prompt.answer(Answer::Ok, situation.message);
            const qsizetype told = prompt.records().size();
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(prompt.records().size() - told, situation.message.isEmpty() || goesOn ? 0 : 1);

            if (goesOn) {
                EXPECT_TRUE(reader->ReadQueued()) << "the read asks on";
                reader->AnswerUntilDone();
                EXPECT_FALSE(reader->Running()) << "the read comes to its end";
                EXPECT_TRUE(reader->HoldsOnePass());
                continue;
            }
            EXPECT_FALSE(reader->ReadQueued()) << "nothing of the ended read is asked for";
            if (situation.outcome == Outcome::EndsUnlessPageKept)
                reader->ComeBack();
            // Nothing restarts the read: Read is offered, and the window asked for last, late,
            // is not taken up.
            EXPECT_TRUE(reader->ReadOffered());
            reader->AnswerAskedFor();
            EXPECT_FALSE(reader->ReadQueued());
            EXPECT_FALSE(reader->Running());
            EXPECT_TRUE(reader->HoldsOnlyAskedFor());
        }
    }
}

// Answers every box as the user would let it pass (Yes to a question, OK to the rest) and
// keeps what each said, for the stretch of a test that cannot know which boxes come.
class PassingPrompt final : public CancellingPrompt {
public:
    PassingPrompt() : m_previous(&InstalledPrompt()) { SetPrompt(this); }
    ~PassingPrompt() override { SetPrompt(m_previous); }
    PassingPrompt(const PassingPrompt&) = delete;
    PassingPrompt& operator=(const PassingPrompt&) = delete;

    Answer message(const QString&, const QString& text, Icon, Buttons buttons) override
    {
        texts << text;
        return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
    }

    QStringList texts;

private:
    UserPrompt* m_previous;
};

// Seeded random runs of every reader: after Read, the meter answers the read, its polls or with
// wild replies (random counts, record numbers and indexes in the blocks the reader takes), and
// the data-log settings "Import and Update Device" writes go out at a random point (in the first run
// right after the first window, the moment a read stood stuck at). No reply handler fails (a
// failure would come out of the handler here), no box tells of a request that could not be built,
// and once the meter answers as asked the read ends: whole, or ended with its message and none of
// its requests left queued, Read offered again.
TEST_F(RecordRetrieval, EveryReadEndsWhateverTheMeterRepliesAndWhenSettingsAreWritten)
{
    constexpr int kRuns = 12;
    constexpr int kSteps = 24;
    for (int which = 0; which < kReaders; ++which) {
        for (int run = 0; run < kRuns; ++run) {
            std::unique_ptr<Reader> reader = MakeReader(which);
            SCOPED_TRACE(std::string(reader->Name()) + ", run " + std::to_string(run));
            std::mt19937 random(std::uint32_t(1000 * which + run));
            reader->Make();
            reader->Read();
            ASSERT_TRUE(reader->Running());
            reader->ExpectWindowAsMeant("the first window");
            PassingPrompt boxes;
            reader->AnswerAskedFor();
            reader->ExpectWindowAsMeant("the second window");
            const int importAt = run == 0 ? 0 : int(random() % (2 * kSteps));
            for (int step = 0; step < kSteps && reader->Shown(); ++step) {
                if (step == importAt)
                    reader->WriteDataLogSettings();
                switch (random() % 4) {
                case 0: reader->AnswerAskedFor(); break;
                case 1: reader->AnswerPoll(); break;
                default: reader->AnswerWild(random); break;
                }
                QCoreApplication::sendPostedEvents();
                reader->ExpectWindowAsMeant(step == importAt ? "after the settings write" : "after a reply");
            }
            if (!reader->Shown())
                reader->ComeBack();
            ASSERT_TRUE(reader->Shown());
            // The meter answers as asked from now on.
            reader->AnswerUntilDone();
            QCoreApplication::sendPostedEvents();
            EXPECT_FALSE(reader->Running()) << "the read ends";
            EXPECT_FALSE(reader->ReadQueued()) << "nothing of an ended read is asked for";
            EXPECT_TRUE(reader->ReadOffered());
            for (const QString& text : boxes.texts)
                EXPECT_FALSE(text.contains(QLatin1String("outside 0.."))) << text.toStdString();
        }
    }
}

// The moment a read stood stuck at: the data-log settings of "Import and Update Device" written
// right after the first window was asked for. The data-log readers whose reader state the write resets end with their message;
// the others read on to their end.
TEST_F(RecordRetrieval, ImportAndUpdateDuringAReadEndsItOrLetsItFinish)
{
    for (int which = 0; which < kReaders; ++which) {
        std::unique_ptr<Reader> reader = MakeReader(which);
        SCOPED_TRACE(reader->Name());
        reader->Make();
        reader->Read();
        ASSERT_TRUE(reader->Running());
        reader->ExpectWindowAsMeant("the first window");
        PassingPrompt boxes;
        reader->WriteDataLogSettings();
        // The window asked for before the write comes, then the meter answers as asked.
        reader->AnswerUntilDone();
        QCoreApplication::sendPostedEvents();
        EXPECT_FALSE(reader->Running());
        EXPECT_FALSE(reader->ReadQueued());
        const bool resetByTheWrite = QLatin1String(reader->Name()).endsWith(QLatin1String("data log"))
                                     && !QLatin1String(reader->Name()).startsWith(QLatin1String("Falko"));
        EXPECT_EQ(boxes.texts.contains(RetrievalGuard::UnaskableText()), resetByTheWrite) << boxes.texts.join(u'|').toStdString();
    }
}

}  // namespace
