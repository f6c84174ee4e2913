// What a window makes of its meter does not depend on the order the meter's replies came in.
// A window meets a meter of one register image in the usual order: the identity, then the reads
// it queues to learn the meter, then every page of both trees shown in turn, each page's reads and
// the polls answered (window A; each reply it gave is noted). A fresh window over the same meter
// is then identified, and the replies A was given (the blocks of one image, so that overlapping
// blocks agree) are handed to it in a generated order: as A had them, reversed, shuffled by two
// seeds, and as A had them with a read failing at its first place and answered last (each read
// the identity queued, and three drawn). The settings file exported from the model, each settings
// page shown from the model (every text, list, box, slider and picker of it) and each readings page
// given the replies it had in A (which show by the ratios and modes decoded before) must be what A
// exports and shows.
// Meters of seeded words, with the words that say how other words read laid as meters hold them
// (LaidMeters.h). A CTest test per device type, firmware step and share of the orders.

#include "tests/support/kit/QueuedRequest.h"
#include "tests/properties/LaidMeters.h"
#include "tests/properties/SeriesExceptions.h"
#include "tests/properties/SettingsImageWalk.h"
#include "tests/support/kit/RefusedRead.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSet>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace props;

// One reply as the meter gave it: the function, the first register or coil, the words (a coil's or
// input's state in the low bit).
struct Reply {
    int function = 3;
    uint16_t start = 0;
    QList<uint16_t> words;
    // A read the meter refused (its exception code; words: as many as it asked for, each 0), or
    // left unanswered (kTimedOut).
    int exception = 0;
    static constexpr int kTimedOut = -1;

    bool SameRead(const Reply& other) const
    {
        return function == other.function && start == other.start && words.size() == other.words.size();
    }
    QString Name() const
    {
        return QStringLiteral("%1 x%2 (function %3)")
            .arg(QStringLiteral("0x%1").arg(start, 4, 16, QLatin1Char('0')))
            .arg(words.size())
            .arg(function);
    }
};

// A device window of one type over a meter of one register image on a polling serial line. The
// first (Walked) plays the query loop: each request answered at once from the image, each reply
// noted but the identity that came first. The second (Identified) answers only the identification:
// the replies are handed to it (Feed).
class OrderWindow final : public smoke::SettingsWindow {
public:
    enum class Mode { Walked, Identified };

    // refused: the reads the meter refuses, by function and start, with their exception (0: 02).
    OrderWindow(const smoke::TypeRow& row, const char* firmware, const RegisterImage& image, Mode mode,
                const QList<Reply>& refused = {})
        : SettingsWindow(row.type)
        , m_row(row)
        , m_firmware(firmware)
        , m_image(image)
        , m_mode(mode)
        , m_refused(refused)
    {
        Start();
    }

    // Every replied read after the identity, in the order the meter gave them.
    const QList<Reply>& Replies() const { return m_replies; }
    // The reads the identity queued to learn the meter, as queued.
    QStringList LearningReads() const { return m_learning; }

    // Every node of both trees shown in turn, each page's reads answered.
    void WalkTrees()
    {
        for (bool settings : {true, false}) {
            for (const QString& path : Paths(settings)) {
                if (!ShowNode(settings, path))
                    continue;
                const qsizetype before = m_replies.size();
                Drain();
                if (!settings)
                    m_readingReplies.insert(path, m_replies.mid(before));
            }
        }
    }
    // The replies each readings page was given while it was shown.
    const QHash<QString, QList<Reply>>& ReadingReplies() const { return m_readingReplies; }

    // The readings page of the path shown, then given the replies.
    TDevicePage* ShowReadings(const QString& path, const QList<Reply>& replies)
    {
        if (!ShowNode(false, path))
            return nullptr;
        QCoreApplication::sendPostedEvents();
        Feed(replies);
        return Frame() ? qobject_cast<TDevicePage*>(Frame()->CurrentPage.data()) : nullptr;
    }

    // The replies handed to the window as the connection hands them.
    void Feed(const QList<Reply>& replies)
    {
        for (const Reply& reply : replies) {
            if (!m_device)
                return;
            const QPointer<TFormDeviceUI> frame = Frame();
            if (reply.exception == Reply::kTimedOut) {
                // No answer in time: the read failed once.
                m_device->LastRequest = ReadRequestOf(reply.function, reply.start, int(reply.words.size()));
                m_device->ResponseFailed(true);
            } else if (reply.exception != 0) {
                // The refusal of the read, as the connection hands it with the read it answers.
                RefuseRead(*m_device, reply.start, int(reply.words.size()), reply.exception, reply.function);
            } else if (reply.function == 1 || reply.function == 2) {
                QList<bool> bits;
                for (uint16_t word : reply.words)
                    bits << bool(word & 1);
                if (reply.function == 1)
                    m_device->F01Response(reply.start, bits);
                else
                    m_device->F02Response(reply.start, bits);
            } else {
                m_device->F03Response(reply.start, reply.words);
            }
            m_device->AfterResponse();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // A reply that changed the meter's model made the frame anew: the window in use shows
            // it, its first-show timer run here, on the view the user was on.
            if (m_device && !Frame())
                m_device->ShowDeviceUI();
            if (Frame() && Frame() != frame) {
                StopFirstShow(m_device);
                Frame()->TimerOnShowTimer();
                QCoreApplication::sendPostedEvents();
            }
        }
    }

    // The settings page of the path shown from the model as it stands, its reads left unanswered.
    TDevicePage* ShowFromModel(const QString& path)
    {
        if (!ShowNode(true, path))
            return nullptr;
        QCoreApplication::sendPostedEvents();
        return Frame() ? qobject_cast<TDevicePage*>(Frame()->CurrentPage.data()) : nullptr;
    }

    // The settings page of the path shown anew and its reads answered, as the user meets it.
    TDevicePage* ShowAndAnswer(const QString& path)
    {
        if (!ShowNode(true, path))
            return nullptr;
        QCoreApplication::sendPostedEvents();
        Drain();
        return ShownPage();
    }

    // The settings page shown.
    TDevicePage* ShownPage() const
    {
        return Frame() ? qobject_cast<TDevicePage*>(Frame()->CurrentPage.data()) : nullptr;
    }

    // Presses the button as the user does with every reply in: the meter answers from now on as the
    // query loop asks (from the image). The writes it queued, in order.
    QList<Written> Press(QPushButton* button)
    {
        m_mode = Mode::Walked;
        m_writes.clear();
        button->click();
        QCoreApplication::sendPostedEvents();
        Drain();
        return m_writes;
    }

    // The settings file of the model as it stands.
    QByteArray Exported(const QString& file)
    {
        QFile::remove(file);
        if (m_device)
            m_device->ExportSettings(file, false);
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

private:
    QStringList Paths(bool settings) const
    {
        if (!Frame())
            return {};
        return settings ? SettingsPaths() : smoke::TreeLeaves(Frame()->TreeViewData);
    }

    bool ShowNode(bool settings, const QString& path)
    {
        if (m_device && !Frame()) {
            m_device->ShowDeviceUI();  // a model change left the window without its frame
            StopFirstShow(m_device);
        }
        if (!Frame())
            return false;
        QTreeWidget* tree = settings ? Frame()->TreeViewSettings : Frame()->TreeViewData;
        // Shown anew from the model, also where the node is the one selected.
        tree->setCurrentItem(nullptr);
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(tree, path);
        if (!node)
            return false;
        Frame()->PageControlIndex->setCurrentWidget(settings ? Frame()->TabSheetParaSet : Frame()->TabSheetDataView);
        tree->setCurrentItem(node);
        return true;
    }

    void Drain() override
    {
        if (m_mode == Mode::Identified) {
            smoke::DrainIdentification(m_connection, m_device, [this](const QString& request) { Answer(request, true); });
            if (m_device)
                m_learning = m_device->IdentityReads();
            return;
        }
        smoke::DrainQueries(
            m_connection, m_device, 600, 3, [this](const QString& request, bool identity) { Answer(request, identity); },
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
        if (parsed) {
            const uint8_t slave = parsed->slave();
            const auto start = uint16_t(std::max(parsed->word(3), 0));
            const int count = std::max(parsed->word(5), 0);
            Reply reply{parsed->function(), start, {}};
            switch (parsed->function()) {
            case 0x01:
            case 0x02: {
                QList<bool> bits;
                for (int k = 0; k < count; ++k) {
                    bits << bool(m_image.Now(uint16_t(start + k)) & 1);
                    reply.words << uint16_t(bits.back());
                }
                if (parsed->function() == 0x01)
                    m_connection.ModbusRtuF01Response(slave, start, bits);
                else
                    m_connection.ModbusRtuF02Response(slave, start, bits);
                break;
            }
            case 0x03:
            case 0x04: {
                const auto refusal = std::find_if(m_refused.begin(), m_refused.end(), [&](const Reply& r) {
                    return r.function == parsed->function() && r.start == start;
                });
                if (!identity && refusal != m_refused.end()) {
                    reply.words = QList<uint16_t>(count, 0);
                    reply.exception = refusal->exception != 0 ? refusal->exception : 2;
                    m_connection.ModbusRtuFExResponse(slave, uint8_t(parsed->function() | 0x80), uint8_t(reply.exception));
                    break;
                }
                QList<uint16_t> words = identity ? m_row.Identity(count, m_firmware) : QList<uint16_t>();
                for (int k = int(words.size()); k < count; ++k)
                    words << m_image.Now(uint16_t(start + k));
                reply.words = words;
                m_connection.ModbusRtuF03Response(slave, start, words);
                break;
            }
            default:
                TakeWrite(*parsed, request, m_image, m_writes, m_connection);
                break;
            }
            // The identity that came first starts both windows alike.
            if (parsed->function() <= 0x04 && (m_identified || !identity))
                m_replies << reply;
            m_identified = m_identified || identity;
        }
        m_connection.ModbusRtuAfterResponse();
    }

    smoke::TypeRow m_row;
    const char* m_firmware;
    RegisterImage m_image;
    Mode m_mode;
    QString m_identityRequest;
    bool m_identified = false;
    QList<Reply> m_replies;
    QHash<QString, QList<Reply>> m_readingReplies;
    QStringList m_learning;
    QList<Reply> m_refused;
    QList<Written> m_writes;
};

// --- what a window shows --------------------------------------------------------------------------

// Every text, list, box, picker, slider and table a page shows, each under its name and kind.
QStringList PageTexts(const QWidget* page)
{
    QStringList texts;
    for (const QWidget* w : page->findChildren<QWidget*>()) {
        // The entry of a clock write begins at the computer's time, whatever the meter reported.
        if (!w->isVisibleTo(page) || w->objectName().endsWith(QLatin1String("CustomTime")))
            continue;
        QString shown;
        if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            if (qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) || qobject_cast<QComboBox*>(edit->parentWidget()))
                continue;
            shown = edit->text() + (edit->isReadOnly() ? QStringLiteral(" [read-only]") : QString());
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            shown = QStringLiteral("%1 (%2 of %3)").arg(combo->currentText()).arg(combo->currentIndex()).arg(combo->count());
        } else if (const auto* picker = qobject_cast<const QDateTimeEdit*>(w)) {
            shown = picker->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        } else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) {
            shown = spin->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            if (!button->isCheckable())
                continue;
            shown = button->text() + (button->isChecked() ? QStringLiteral(": checked") : QStringLiteral(": not checked"));
        } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
            shown = label->text();
        } else if (const auto* slider = qobject_cast<const QSlider*>(w)) {
            shown = QString::number(slider->value());
        } else if (const auto* table = qobject_cast<const QTableWidget*>(w)) {
            for (int r = 0; r < table->rowCount(); ++r)
                for (int c = 0; c < table->columnCount(); ++c)
                    if (const QTableWidgetItem* item = table->item(r, c))
                        shown += QStringLiteral("[%1,%2]%3 ").arg(r).arg(c).arg(item->text());
        } else if (const auto* list = qobject_cast<const QListWidget*>(w)) {
            for (int r = 0; r < list->count(); ++r)
                shown += list->item(r)->text() + u';';
        } else if (const auto* text = qobject_cast<const QPlainTextEdit*>(w)) {
            shown = text->toPlainText();
        } else if (const auto* rich = qobject_cast<const QTextEdit*>(w)) {
            shown = rich->toPlainText();
        } else {
            continue;
        }
        texts << QStringLiteral("%1 %2: %3").arg(QLatin1String(w->metaObject()->className()), w->objectName(), shown);
    }
    return texts;
}

// What the window shows and files of its meter: each settings page's texts, then the settings file.
struct Shown {
    QHash<QString, QStringList> pages;
    QStringList file;
};

// The lines of a settings file; none of them is bookkeeping today (the file holds the model).
QStringList FileLines(const QByteArray& bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    for (QString& line : lines)
        line = line.trimmed();
    return lines;
}

// What the window shows and files: the settings file, each settings page from the model, then each
// readings page given the replies it was given in the usual order (what the window decoded of its
// meter before, its ratios and reading modes, says how they read).
Shown ShownBy(OrderWindow& window, const QString& folder, const QHash<QString, QList<Reply>>& readings)
{
    Shown shown;
    shown.file = FileLines(window.Exported(folder + QStringLiteral("/settings.pmt")));
    for (const QString& path : window.SettingsPaths())
        if (const TDevicePage* page = window.ShowFromModel(path))
            shown.pages.insert(QStringLiteral("Settings > ") + path, PageTexts(page));
    QStringList paths = readings.keys();
    std::sort(paths.begin(), paths.end());
    for (const QString& path : paths)
        if (const TDevicePage* page = window.ShowReadings(path, readings.value(path)))
            shown.pages.insert(QStringLiteral("Readings > ") + path, PageTexts(page));
    return shown;
}

// The differences between what two windows show, as lines.
QStringList Differences(const Shown& natural, const Shown& other)
{
    QStringList faults;
    const auto compare = [&](const QString& where, const QStringList& want, const QStringList& got) {
        const qsizetype n = std::max(want.size(), got.size());
        for (qsizetype k = 0; k < n; ++k) {
            const QString w = k < want.size() ? want[k] : QStringLiteral("(nothing)");
            const QString g = k < got.size() ? got[k] : QStringLiteral("(nothing)");
            if (w != g)
                faults << QStringLiteral("%1: '%2', in the usual order '%3'").arg(where, g, w);
        }
    };
    compare(QStringLiteral("settings file"), natural.file, other.file);
    QStringList paths = natural.pages.keys();
    for (const QString& path : other.pages.keys())
        if (!paths.contains(path))
            paths << path;
    std::sort(paths.begin(), paths.end());
    for (const QString& path : paths)
        compare(QStringLiteral("page ") + path, natural.pages.value(path), other.pages.value(path));
    return faults;
}

// --- the orders -----------------------------------------------------------------------------------

struct Order {
    QString name;
    QList<Reply> replies;
};

// The orders of one meter's replies: as they came, reversed, shuffled by two seeds, each read the
// identity queued failing, and three other reads drawn failing. A read fails at its first place and
// every reply of it is held back (what would have read it again came before its retry), then
// answered last.
QList<Order> OrdersOf(const QList<Reply>& replies, const QList<Reply>& learning, uint32_t seed)
{
    QList<Order> orders;
    orders << Order{QStringLiteral("as the meter gave them"), replies};
    QList<Reply> reversed = replies;
    std::reverse(reversed.begin(), reversed.end());
    orders << Order{QStringLiteral("reversed"), reversed};
    for (uint32_t k = 0; k < 2; ++k) {
        QList<Reply> shuffled = replies;
        std::mt19937 random(seed * 31u + k);
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        orders << Order{QStringLiteral("shuffled by seed %1").arg(seed * 31u + k), shuffled};
    }
    QList<Reply> failing;
    const auto listed = [&](const Reply& read) {
        return std::any_of(failing.begin(), failing.end(), [&](const Reply& f) { return f.SameRead(read); });
    };
    for (const Reply& read : learning)
        if (!listed(read))
            failing << read;
    std::mt19937 random(seed * 131u + 7u);
    for (int k = 0; k < 3 && !replies.isEmpty(); ++k)
        if (const Reply& drawn = replies[qsizetype(random() % replies.size())]; !listed(drawn))
            failing << drawn;
    for (const Reply& held : failing) {
        QList<Reply> late;
        QList<Reply> last;
        qsizetype at = -1;
        for (const Reply& reply : replies) {
            if (at < 0 && reply.SameRead(held))
                at = late.size();
            (reply.SameRead(held) ? last : late) << reply;
        }
        if (at < 0)
            continue;  // a read the identity queued that no reply answered
        orders << Order{QStringLiteral("with %1 failing at its place %2 and answered last").arg(held.Name()).arg(at),
                        late + last};
    }
    return orders;
}

// The reads as the window queued them ("01,03,F0,C0,00,06"), as replies to look for.
QList<Reply> ReadsOf(const QStringList& requests)
{
    QList<Reply> reads;
    for (const QString& request : requests) {
        const auto parsed = ParseQueuedRequest(request);
        if (!parsed)
            continue;
        reads << Reply{parsed->function(), uint16_t(std::max(parsed->word(3), 0)),
                       QList<uint16_t>(std::max(parsed->word(5), 0), 0)};
    }
    return reads;
}

// --- the branches ---------------------------------------------------------------------------------

struct Branch {
    smoke::TypeRow row;
    std::string firmware;
    // The share of the seeds a test takes.
    int share = 0;
    int shares = 1;
};


// The firmwares from which a series reads its meter otherwise: its pages and their reads laid out
// anew (each series' LayoutFirmwareSteps, which a test below holds this table to), the reads its
// identity queues included.
// Each series' orders are split into shares (each a meter of its own) so that a test stays short.
// Every type meets its newest and oldest firmware; the steps between, every type of the series or
// (firstTypeOnly, a series of many steps) the first.
struct ReadSteps {
    const char* series;
    std::vector<std::string> firmwares;
    int shares;
    bool firstTypeOnly = false;
};
const ReadSteps kReadSteps[] = {
    {"Dornix", {}, 2},
    {"DornixZ", {}, 3},
    {"DornixN", {"2.01", "3.01", "3.12"}, 3},
    {"DornixVI", {"1.40", "2.01", "2.10", "2.21", "2.35", "3.01", "3.15", "3.20", "3.30", "3.31", "3.50", "3.60", "3.67", "5.01"}, 4, true},
    {"Falko350", {"2.01", "2.11"}, 2},
    {"Selvar680", {"2.10", "2.20", "2.60"}, 4},
};

const ReadSteps& StepsRowOf(const char* series)
{
    for (const ReadSteps& steps : kReadSteps)
        if (QLatin1String(steps.series) == QLatin1String(series))
            return steps;
    static const ReadSteps none{"", {}, 2};
    return none;
}

int SharesOf(const char* series) { return StepsRowOf(series).shares; }

// The first row of the series in the table of types.
bool FirstTypeOf(const smoke::TypeRow& row)
{
    for (const smoke::TypeRow& other : smoke::Rows)
        if (QLatin1String(other.series) == QLatin1String(row.series))
            return other.type == row.type;
    return false;
}

std::vector<std::string> StepsOf(const char* series) { return StepsRowOf(series).firmwares; }

std::vector<Branch> ReadBranches()
{
    std::vector<Branch> branches;
    for (const smoke::TypeRow& row : smoke::Rows) {
        std::set<std::string> firmwares;
        for (const char* firmware : row.firmwares)
            if (firmware)
                firmwares.insert(firmware);
        if (!StepsRowOf(row.series).firstTypeOnly || FirstTypeOf(row))
            for (const std::string& version : StepsOf(row.series))
                firmwares.insert(version);
        for (const std::string& firmware : firmwares)
            for (int share = 0; share < SharesOf(row.series); ++share)
                branches.push_back({row, firmware, share, SharesOf(row.series)});
    }
    return branches;
}

const std::vector<Branch>& Branches()
{
    static const std::vector<Branch> branches = ReadBranches();
    return branches;
}

void PrintTo(const Branch& branch, std::ostream* os)
{
    *os << branch.row.series << " type " << branch.row.type << " firmware " << branch.firmware << " share "
        << branch.share + 1 << " of " << branch.shares;
}

std::string BranchName(const ::testing::TestParamInfo<Branch>& info)
{
    std::string firmware = info.param.firmware.empty() ? "any" : info.param.firmware;
    std::replace(firmware.begin(), firmware.end(), '.', '_');
    return std::string(info.param.row.series) + "_" + std::to_string(info.param.row.type) + "_fw" + firmware + "_share"
        + std::to_string(info.param.share + 1) + "of" + std::to_string(info.param.shares);
}

class ReplyOrder : public ::testing::TestWithParam<Branch> {};

TEST_P(ReplyOrder, TheSettingsAndTheirFileAreTheSameWhateverOrderTheRepliesCameIn)
{
    const Branch& branch = GetParam();
    PropertyPrompt prompt;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const char* firmware = branch.firmware.c_str();
    // One meter a branch; its input codes and laid words differ from type to type.
    const uint32_t seed = 1 + uint32_t(branch.row.type);
    SCOPED_TRACE("meter of seed " + std::to_string(seed));
    const RegisterImage meter = LaidMeterOf(branch.row, QString::fromStdString(branch.firmware), seed);
    QList<Reply> replies;
    QHash<QString, QList<Reply>> readings;
    Shown natural;
    {
        OrderWindow walked(branch.row, firmware, meter, OrderWindow::Mode::Walked);
        ASSERT_NE(walked.Frame(), nullptr);
        walked.WalkTrees();
        replies = walked.Replies();
        readings = walked.ReadingReplies();
        natural = ShownBy(walked, folder.path(), readings);
    }
    ASSERT_FALSE(replies.isEmpty());
    QList<Reply> learning;
    {
        OrderWindow probe(branch.row, firmware, meter, OrderWindow::Mode::Identified);
        learning = ReadsOf(probe.LearningReads());
    }
    // The share's orders: the first, the first + shares, ...
    const QList<Order> orders = OrdersOf(replies, learning, seed);
    for (qsizetype k = branch.share; k < orders.size(); k += branch.shares) {
        const Order& order = orders[k];
        OrderWindow fed(branch.row, firmware, meter, OrderWindow::Mode::Identified);
        ASSERT_NE(fed.Frame(), nullptr);
        fed.Feed(order.replies);
        const QStringList faults = Differences(natural, ShownBy(fed, folder.path(), readings));
        QStringList shown = faults.mid(0, 20);
        if (faults.size() > shown.size())
            shown << QStringLiteral("... and %1 more").arg(faults.size() - shown.size());
        EXPECT_TRUE(faults.isEmpty()) << "the " << replies.size() << " replies " << order.name.toStdString() << ":\n"
                                      << shown.join(u'\n').toStdString();
    }
    // One share of each branch: a meter that refuses as lacking (02) a read that learns it and a
    // read drawn from the rest gives the same in the order it answered, reversed and shuffled.
    if (branch.share != int(seed % uint32_t(branch.shares)))
        return;
    QList<Reply> refused;
    std::mt19937 draw(seed * 977u + 3u);
    QList<Reply> answeredLearning;
    for (const Reply& read : learning)
        if (read.function == 3 && std::any_of(replies.begin(), replies.end(), [&](const Reply& r) { return r.SameRead(read); }))
            answeredLearning << read;
    if (!answeredLearning.isEmpty())
        refused << answeredLearning[qsizetype(draw() % answeredLearning.size())];
    if (const Reply& drawn = replies[qsizetype(draw() % replies.size())]; drawn.function == 3)
        refused << drawn;
    QStringList names;
    for (const Reply& read : refused)
        names << read.Name();
    SCOPED_TRACE("the meter refusing as lacking " + names.join(QStringLiteral(", ")).toStdString());
    QList<Reply> refusing;
    Shown refusedNatural;
    {
        OrderWindow walked(branch.row, firmware, meter, OrderWindow::Mode::Walked, refused);
        ASSERT_NE(walked.Frame(), nullptr);
        walked.WalkTrees();
        refusing = walked.Replies();
        refusedNatural = ShownBy(walked, folder.path(), walked.ReadingReplies());
        readings = walked.ReadingReplies();
    }
    ASSERT_TRUE(std::any_of(refusing.begin(), refusing.end(), [](const Reply& r) { return r.exception != 0; }));
    QList<Order> refusedOrders = OrdersOf(refusing, {}, seed).mid(0, 3);
    for (const Order& order : refusedOrders) {
        OrderWindow fed(branch.row, firmware, meter, OrderWindow::Mode::Identified);
        ASSERT_NE(fed.Frame(), nullptr);
        fed.Feed(order.replies);
        const QStringList faults = Differences(refusedNatural, ShownBy(fed, folder.path(), readings));
        QStringList shown = faults.mid(0, 20);
        if (faults.size() > shown.size())
            shown << QStringLiteral("... and %1 more").arg(faults.size() - shown.size());
        EXPECT_TRUE(faults.isEmpty()) << "the " << refusing.size() << " replies " << order.name.toStdString() << ":\n"
                                      << shown.join(u'\n').toStdString();
    }
}

// The table of firmware steps is each series' own.
TEST(ReplyOrderCoverage, EverySeriesReadsItsMeterOtherwiseFromTheStepsTheTableNames)
{
    for (const smoke::TypeRow& row : smoke::Rows) {
        OrderWindow window(row, row.firmwares[0], RegisterImage(Fill::Zeros, 0, {}, row.type), OrderWindow::Mode::Identified);
        ASSERT_NE(window.Device(), nullptr);
        std::vector<std::string> steps;
        for (const char* step : window.Device()->LayoutFirmwareSteps())
            steps.push_back(step);
        // The Falko 360 (type 14) reads and writes the same at every firmware; the 380 steps. The
        // Dornix VI's incremental energy (2.35) changes its reading pages only: a branch of the
        // table, no step of its settings.
        const bool oneBand = std::string(row.series) == "Falko350" && row.type == 14;
        std::vector<std::string> expected = oneBand ? std::vector<std::string>{} : StepsOf(row.series);
        if (std::string(row.series) == "DornixVI")
            std::erase(expected, std::string("2.35"));
        EXPECT_EQ(steps, expected) << row.series << " type " << row.type;
    }
}

INSTANTIATE_TEST_SUITE_P(Branches, ReplyOrder, ::testing::ValuesIn(Branches()), BranchName);

// --- the page the user has open -------------------------------------------------------------------

// The blocks a series reads other values by (the input codes and ratios, the frequency option, the
// analog outputs' parameters and types, the divider output kind, the data logs' headers), by their
// first register: each is made to fail, to be refused and to come late while a page is open.
struct ReadByBlocks {
    const char* series;
    std::vector<uint16_t> starts;
};
const ReadByBlocks kReadByBlocks[] = {
    {"Dornix", {0x0100}},
    {"DornixZ", {0x0400, 0x1000}},
    {"DornixN", {0xF080, 0xF0C0, 0x0100, 0x1000}},
    {"DornixVI", {0xF1F0, 0xF112, 0x1000, 0x109E, 0x10D0, 0x1100, 0x11C0, 0x1280}},
    {"Falko350", {0xF200, 0x0100}},
    {"Selvar680", {0x080F, 0x1300, 0x13C0, 0x1480}},
};

const std::vector<uint16_t>& ReadByStarts(const char* series)
{
    for (const ReadByBlocks& blocks : kReadByBlocks)
        if (QLatin1String(blocks.series) == QLatin1String(series))
            return blocks.starts;
    static const std::vector<uint16_t> none;
    return none;
}

// The meters of the open-page property: image k holds the k-th value of each row (the last where a
// row has fewer), so that every value the blocks others are read by hold meets a page, with a
// setpoint or point of each kind read by them (the other words drawn by the seed).
const LaidWord kOpenPageWords[] = {
    // The current input: ampere, milliampere (200, 668) and millivolt (100, 333) codes, before and
    // from firmware 3.01; the alarm outputs on a current and an active power.
    {"DornixN", 0xF085, {5, 200, 668, 100, 333}},
    {"DornixN", 0xF0C5, {5, 200, 668, 100, 333}},
    {"DornixN", 0x03C7, {7}},
    {"DornixN", 0x03CA, {11}},
    {"DornixN", 0x190A, {10}},
    {"DornixN", 0x190D, {17}},
    // The current input (ampere, milliampere, millivolt 333 and 100), the frequency option (0:
    // hundredths of a hertz, 3: tenths); alarm rules 1 to 4 on Frequency, I A, Watt A and Volts AN.
    {"DornixVI", 0xF1F0, {5, 200, 333, 100}},
    {"DornixVI", 0xF112, {0, 3, 3, 0}},
    {"DornixVI", 0x1046 + 8, {0}},
    {"DornixVI", 0x1046 + 13, {9}},
    {"DornixVI", 0x1046 + 18, {14}},
    {"DornixVI", 0x1046 + 23, {1}},
    // The analog outputs of both module groups: each range (0 ~ 20mA, 4 ~ 20mA, 0 ~ 5V, 1 ~ 5V)
    // and each kind of parameter they follow (frequency, voltage, current, power, power factor,
    // reactive and apparent power), with their curves' slopes.
    {"DornixVI", 0x10A9, {0, 1, 2, 3}},
    {"DornixVI", 0x10BB, {3, 2, 1, 0}},
    {"DornixVI", 0x10C2, {0, 9, 14, 26}},
    {"DornixVI", 0x10C3, {1, 18, 22, 0}},
    {"DornixVI", 0x10C4, {9, 0, 5, 14}},
    {"DornixVI", 0x10C5, {26, 1, 0, 22}},
    {"DornixVI", 0x10D0, {3, 2, 1, 3}},
    {"DornixVI", 0x10D9, {2, 3, 3, 1}},
    {"DornixVI", 0x10E2, {1, 3, 2, 2}},
    {"DornixVI", 0x10EB, {3, 1, 3, 2}},
    // Data-log headers of different sizes.
    {"DornixVI", 0x1100, {kDrawnHeader}},
    {"DornixVI", 0x1101, {kDrawnInterval}},
    {"DornixVI", 0x11C0, {kDrawnHeader}},
    {"DornixVI", 0x11C1, {kDrawnInterval}},
    {"DornixVI", 0x1280, {kDrawnHeader}},
    {"DornixVI", 0x1281, {kDrawnInterval}},
    // The divider output kind (word 5 of the 360's option block: none, mV, V twice, mA) with a
    // U-max of its own; the analog output kind.
    {"Falko350", 0xF200, {0, 1, 0, 1, 2}},
    {"Falko350", 0xF205, {0, 1, 2, 3, 4}},
    {"Falko350", 0xF206, {0, 1, 2, 3, 4}},
    {"Falko350", 0x0104, {50, 75, 100, 20, 80}},
    {"Selvar680", 0x1300, {kDrawnHeader}},
    {"Selvar680", 0x1301, {kDrawnInterval}},
    {"Selvar680", 0x13C0, {kDrawnHeader}},
    {"Selvar680", 0x13C1, {kDrawnInterval}},
    {"Selvar680", 0x1480, {kDrawnHeader}},
    {"Selvar680", 0x1481, {kDrawnInterval}},
    // Alarm rules 1 to 3 on I A, Watt A and Volts AN.
    {"Dornix", 0x0330 + 4, {9}},
    {"Dornix", 0x0330 + 7, {14}},
    {"Dornix", 0x0330 + 10, {1}},
};

int OpenPageImages(const char* series)
{
    size_t images = 1;
    for (const LaidWord& word : kOpenPageWords)
        if (QLatin1String(word.series) == QLatin1String(series))
            images = std::max(images, word.values.size());
    return int(images);
}

RegisterImage OpenPageMeter(const smoke::TypeRow& row, const QString& firmware, int image)
{
    return LaidMeterOf(row, firmware, uint32_t(101 + 17 * row.type + image), kOpenPageWords,
                       [image](size_t values) { return std::min(size_t(image), values - 1); });
}

// One meter of one series, firmware and image, and one block others are read by.
struct OpenPageBranch {
    smoke::TypeRow row;
    std::string firmware;
    int image = 0;
    uint16_t block = 0;
    // The share of the settings pages a test takes (every parts-th from part), so that it stays short.
    int part = 0;
    int parts = 1;
};

// Each series at a firmware with each layout of the blocks others are read by: the hardware block
// before and from 3.01 (Dornix-N), the current input and frequency option from 3.01 and none below
// (Dornix VI, models with data logs), the 360 and 380 (Falko), both Selvar types.
struct OpenPageMeterRow {
    int type;
    const char* firmware;
};
const OpenPageMeterRow kOpenPageMeters[] = {
    {12, "3.01"}, {0, ""}, {4, "5.01"}, {4, "2.01"}, {11, "5.01"}, {9, "2.10"}, {14, "2.60"}, {15, "2.60"}, {16, "2.35"}, {17, "2.60"},
};

// The series of many settings pages take them in two tests.
int OpenPageParts(const char* series)
{
    return QLatin1String(series) == QLatin1String("DornixVI") || QLatin1String(series) == QLatin1String("Selvar680") ? 2 : 1;
}

std::vector<OpenPageBranch> OpenPageBranches()
{
    std::vector<OpenPageBranch> branches;
    for (const OpenPageMeterRow& meter : kOpenPageMeters)
        for (const smoke::TypeRow& row : smoke::Rows)
            if (row.type == meter.type)
                for (int image = 0; image < OpenPageImages(row.series); ++image)
                    for (uint16_t block : ReadByStarts(row.series))
                        for (int part = 0; part < OpenPageParts(row.series); ++part)
                            branches.push_back({row, meter.firmware, image, block, part, OpenPageParts(row.series)});
    return branches;
}

void PrintTo(const OpenPageBranch& branch, std::ostream* os)
{
    *os << branch.row.series << " type " << branch.row.type << " firmware " << branch.firmware << " image "
        << branch.image + 1 << " block 0x" << std::hex << branch.block << std::dec << " pages " << branch.part + 1 << " of "
        << branch.parts;
}

std::string OpenPageName(const ::testing::TestParamInfo<OpenPageBranch>& info)
{
    std::string firmware = info.param.firmware.empty() ? "any" : info.param.firmware;
    std::replace(firmware.begin(), firmware.end(), '.', '_');
    return std::string(info.param.row.series) + "_" + std::to_string(info.param.row.type) + "_fw" + firmware + "_image"
        + std::to_string(info.param.image + 1) + "_block" + QString::number(info.param.block, 16).toUpper().toStdString()
        + (info.param.parts > 1 ? "_pages" + std::to_string(info.param.part + 1) + "of" + std::to_string(info.param.parts) : "");
}

// An order of the replies as the open page meets them, the window it is judged against (the meter
// that answers the block, or the one that refuses it as lacking) and what the meter does with the
// block from then on.
struct OpenPageOrder {
    QString name;
    QList<Reply> replies;
    bool lacking = false;
    QList<Reply> refusing;
};

Reply RefusalOf(const Reply& read, int exception)
{
    Reply refusal = read;
    refusal.words = QList<uint16_t>(read.words.size(), 0);
    refusal.exception = exception;
    return refusal;
}

// The replies with the block's first read failing at its place (no answer: kTimedOut, or refused
// with the exception; 0: not answered yet), its other replies held back.
QList<Reply> FailingAtItsPlace(const QList<Reply>& replies, uint16_t block, int exception)
{
    QList<Reply> failing;
    bool failed = false;
    for (const Reply& reply : replies) {
        if (reply.function != 3 || reply.start != block)
            failing << reply;
        else if (!std::exchange(failed, true) && exception != 0)
            failing << RefusalOf(reply, exception);
    }
    return failing;
}

// The orders a block others are read by meets: failing once (a time-out) and answered last; refused
// with 01, 02 and 03 (after the page's own blocks, last); refused with 04 at its place and
// answered last; reported and then refused.
QList<OpenPageOrder> OpenPageOrders(const QList<Reply>& replies, const QList<Reply>& refusedReplies, uint16_t block)
{
    const auto isBlock = [&](const Reply& reply) { return reply.function == 3 && reply.start == block; };
    QList<Reply> others;
    QList<Reply> own;
    for (const Reply& reply : replies)
        (isBlock(reply) ? own : others) << reply;
    QList<OpenPageOrder> orders;
    if (own.isEmpty())
        return orders;
    const auto failingOnce = [&](int exception) { return FailingAtItsPlace(replies, block, exception) + own; };
    orders << OpenPageOrder{QStringLiteral("failing once (no answer) and answered last"), failingOnce(Reply::kTimedOut), false, {}};
    QList<Reply> refusedOthers;
    QList<Reply> refusals;
    for (const Reply& reply : refusedReplies)
        (isBlock(reply) ? refusals : refusedOthers) << reply;
    for (int exception : {1, 2, 3}) {
        QList<Reply> late;
        for (const Reply& refusal : refusals)
            late << RefusalOf(refusal, exception);
        orders << OpenPageOrder{QStringLiteral("refused with %1 after the rest").arg(exception, 2, 10, QLatin1Char('0')),
                                refusedOthers + late, true, {RefusalOf(own.first(), exception)}};
    }
    orders << OpenPageOrder{QStringLiteral("refused with 04 at its place and answered last"), failingOnce(4), false, {}};
    orders << OpenPageOrder{QStringLiteral("reported, then refused with 02"), replies + QList<Reply>{RefusalOf(own.first(), 2)},
                            false, {RefusalOf(own.first(), 2)}};
    return orders;
}

// A settings page as the user meets it: what it shows, and what its first Update Device, untouched,
// put on the wire and said (none: the page has no Update Device to press).
struct MetPage {
    QStringList shown;
    std::optional<QList<Written>> writes;
    QStringList said;
};

// What an untouched Update Device of the page shown does.
void PressUpdate(OrderWindow& window, const TDevicePage* page, PropertyPrompt& prompt, MetPage& met)
{
    const QList<QPushButton*> buttons = ImageWindow::UpdateButtons(page);
    if (buttons.isEmpty())
        return;
    prompt.messages.clear();
    met.writes = window.Press(buttons.first());
    met.said = prompt.messages;
}

// The settings pages of the paths of a walked window, each shown anew, its reads answered and its
// Update Device pressed untouched, by path.
QHash<QString, MetPage> SettingsPagesOf(OrderWindow& window, PropertyPrompt& prompt, const QStringList& paths)
{
    QHash<QString, MetPage> pages;
    for (const QString& path : paths) {
        const TDevicePage* page = window.ShowAndAnswer(path);
        if (!page)
            continue;
        MetPage met{PageTexts(page), std::nullopt, {}};
        PressUpdate(window, page, prompt, met);
        pages.insert(path, met);
    }
    return pages;
}

// Whether a settings group's rows name this path.
bool RowGroupMatches(const ExceptionRow& row, const QString& path)
{
    if (!row.group)
        return true;
    const QStringList names = QString::fromLatin1(row.group).split(u'|');
    return std::any_of(names.begin(), names.end(), [&](const QString& name) { return path.contains(name); });
}

QString Hex4(uint16_t word) { return QStringLiteral("0x") + QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper(); }

// The words an untouched page's Update put on the wire that are not the image's, but the bits the
// series writes as its fixed commands; in a block the meter refused as lacking (none of whose words
// it reported), those the window walked in the usual order wrote there.
QStringList WritesNotOfTheImage(const QList<Written>& writes, const RegisterImage& meter, const QList<ExceptionRow>& rows,
                                const QString& path, const QList<Reply>& lacking, const QList<Written>& usual)
{
    const auto inLacking = [&](uint16_t address) {
        return std::any_of(lacking.begin(), lacking.end(), [&](const Reply& block) {
            return block.start <= address && address < block.start + block.words.size();
        });
    };
    const auto usualWord = [&](uint16_t address) -> std::optional<uint16_t> {
        for (const Written& write : usual)
            if (write.start <= address && address < write.start + write.words.size())
                return write.words[address - write.start];
        return std::nullopt;
    };
    QStringList faults;
    for (const Written& write : writes) {
        for (qsizetype k = 0; k < write.words.size(); ++k) {
            const auto address = uint16_t(write.start + k);
            uint16_t free = 0;
            for (const ExceptionRow& row : rows)
                if (row.kind == RowKind::Fixed && row.Covers(address) && RowGroupMatches(row, path))
                    free |= row.mask;
            const uint16_t got = write.words[k];
            if (inLacking(address)) {
                if (const std::optional<uint16_t> want = usualWord(address); !want || ((got ^ *want) & ~free) != 0)
                    faults << QStringLiteral("register %1 of the block refused as lacking written %2, in the usual order %3 (%4)")
                                  .arg(Hex4(address), Hex4(got), want ? Hex4(*want) : QStringLiteral("not written"),
                                       write.request.left(60));
                continue;
            }
            const uint16_t want = meter.Held(address);
            if (((got ^ want) & ~free) != 0)
                faults << QStringLiteral("register %1 written %2, the meter holds %3 (%4)")
                              .arg(Hex4(address), Hex4(got), Hex4(want), write.request.left(60));
        }
    }
    return faults;
}

class ReplyOrderOnTheOpenPage : public ::testing::TestWithParam<OpenPageBranch> {};

// Each settings page in turn is shown first and stays open while the meter's replies come in each
// order: it shows what the window walked in the usual order shows (every text, list, box and
// picker), without being shown anew; its Update Device, untouched, writes the meter's words (and
// says what it said in the usual order).
TEST_P(ReplyOrderOnTheOpenPage, ThePageShownFollowsTheRepliesAndWritesBackTheMetersWords)
{
    const OpenPageBranch& branch = GetParam();
    PropertyPrompt prompt;
    const char* firmware = branch.firmware.c_str();
    const QString firmwareText = QString::fromStdString(branch.firmware);
    const RegisterImage meter = OpenPageMeter(branch.row, firmwareText, branch.image);
    QList<ExceptionRow> rows;
    for (const ExceptionRow& row : SeriesExceptions::Of(QLatin1String(branch.row.series), firmwareText))
        if (row.type < 0 || row.type == branch.row.type)
            rows << row;
    QList<Reply> replies;
    QHash<QString, MetPage> natural;
    QStringList paths;
    {
        OrderWindow walked(branch.row, firmware, meter, OrderWindow::Mode::Walked);
        ASSERT_NE(walked.Frame(), nullptr);
        walked.WalkTrees();
        replies = walked.Replies();
        const QStringList all = walked.SettingsPaths();
        for (qsizetype k = branch.part; k < all.size(); k += branch.parts)
            paths << all[k];
        natural = SettingsPagesOf(walked, prompt, paths);
    }
    const auto isBlock = [&](const Reply& reply) { return reply.function == 3 && reply.start == branch.block; };
    if (std::none_of(replies.begin(), replies.end(), isBlock))
        GTEST_SKIP() << "the meter of this firmware is not read by this block";
    // The meter that refuses the block as lacking, walked in the usual order.
    QList<Reply> refusedReplies;
    QHash<QString, MetPage> refusedNatural;
    {
        OrderWindow walked(branch.row, firmware, meter, OrderWindow::Mode::Walked, {Reply{3, branch.block, {}, 2}});
        ASSERT_NE(walked.Frame(), nullptr);
        walked.WalkTrees();
        refusedReplies = walked.Replies();
        refusedNatural = SettingsPagesOf(walked, prompt, paths);
    }
    QStringList faults;
    for (const OpenPageOrder& order : OpenPageOrders(replies, refusedReplies, branch.block)) {
        const QHash<QString, MetPage>& usual = order.lacking ? refusedNatural : natural;
        for (const QString& path : paths) {
            OrderWindow fed(branch.row, firmware, meter, OrderWindow::Mode::Identified, order.refusing);
            ASSERT_NE(fed.Frame(), nullptr);
            if (!fed.ShowFromModel(path))
                continue;
            prompt.messages.clear();
            fed.Feed(order.replies);
            const TDevicePage* page = fed.ShownPage();
            const QString where = QStringLiteral("%1, page %2").arg(order.name, path);
            if (!page) {
                faults << where + QStringLiteral(": the page is no longer shown");
                continue;
            }
            const MetPage want = usual.value(path);
            MetPage met{PageTexts(page), std::nullopt, {}};
            for (qsizetype k = 0; k < std::max(met.shown.size(), want.shown.size()); ++k) {
                const QString w = k < want.shown.size() ? want.shown[k] : QStringLiteral("(nothing)");
                const QString g = k < met.shown.size() ? met.shown[k] : QStringLiteral("(nothing)");
                if (w != g)
                    faults << QStringLiteral("%1: '%2', in the usual order '%3'").arg(where, g, w);
            }
            if (!prompt.messages.isEmpty())
                faults << where + QStringLiteral(": said while the replies came: ") + prompt.messages.join(QStringLiteral(" | "));
            PressUpdate(fed, page, prompt, met);
            if (met.writes.has_value() != want.writes.has_value()) {
                faults << where + (met.writes ? QStringLiteral(": an Update Device the usual order has not")
                                              : QStringLiteral(": no Update Device to press"));
                continue;
            }
            if (!met.writes)
                continue;
            for (const QString& fault : WritesNotOfTheImage(*met.writes, meter, rows, path,
                                                            order.lacking ? order.refusing : QList<Reply>(), *want.writes))
                faults << QStringLiteral("%1, Update Device: %2").arg(where, fault);
            if (met.said != want.said)
                faults << QStringLiteral("%1, Update Device said '%2', in the usual order '%3'")
                              .arg(where, met.said.join(QStringLiteral(" | ")), want.said.join(QStringLiteral(" | ")));
        }
    }
    // A device failure (04) once says nothing of the block: until its words come, the page open
    // shows, says and writes what it does while the read is not answered yet.
    for (const QString& path : paths) {
        MetPage met[2];
        for (int k = 0; k < 2; ++k) {
            OrderWindow fed(branch.row, firmware, meter, OrderWindow::Mode::Identified);
            ASSERT_NE(fed.Frame(), nullptr);
            if (!fed.ShowFromModel(path))
                break;
            fed.Feed(FailingAtItsPlace(replies, branch.block, k == 0 ? 0 : 4));
            if (const TDevicePage* page = fed.ShownPage()) {
                met[k].shown = PageTexts(page);
                PressUpdate(fed, page, prompt, met[k]);
            }
        }
        const QString where = QStringLiteral("refused once with 04, the words not come yet, page %1").arg(path);
        for (qsizetype k = 0; k < std::max(met[0].shown.size(), met[1].shown.size()); ++k) {
            const QString w = k < met[0].shown.size() ? met[0].shown[k] : QStringLiteral("(nothing)");
            const QString g = k < met[1].shown.size() ? met[1].shown[k] : QStringLiteral("(nothing)");
            if (w != g)
                faults << QStringLiteral("%1: '%2', not answered yet '%3'").arg(where, g, w);
        }
        if (met[1].said != met[0].said)
            faults << QStringLiteral("%1, Update Device said '%2', not answered yet '%3'")
                          .arg(where, met[1].said.join(QStringLiteral(" | ")), met[0].said.join(QStringLiteral(" | ")));
        const auto wire = [](const std::optional<QList<Written>>& writes) {
            QStringList requests;
            for (const Written& write : writes.value_or(QList<Written>()))
                requests << write.request;
            return requests;
        };
        if (wire(met[1].writes) != wire(met[0].writes))
            faults << QStringLiteral("%1, Update Device wrote %2, not answered yet %3")
                          .arg(where, wire(met[1].writes).join(QStringLiteral(" ")), wire(met[0].writes).join(QStringLiteral(" ")));
        // Not answered yet, the untouched page writes the meter's words or waits for the block, saying
        // so; it never writes a default or refuses a field nobody typed.
        const QString waiting = QStringLiteral("the block's words not come yet, page %1").arg(path);
        if (met[0].writes) {
            for (const QString& fault : WritesNotOfTheImage(*met[0].writes, meter, rows, path, {}, {}))
                faults << QStringLiteral("%1, Update Device: %2").arg(waiting, fault);
            const bool waits = std::any_of(met[0].said.begin(), met[0].said.end(), [](const QString& text) {
                return text.contains(QStringLiteral("has not reported"));
            });
            if (met[0].writes->isEmpty() && natural.value(path).writes.value_or(QList<Written>()).size() > 0 && !waits)
                faults << QStringLiteral("%1, Update Device wrote nothing and said '%2'")
                              .arg(waiting, met[0].said.join(QStringLiteral(" | ")));
        }
    }
    QStringList listed = faults.mid(0, 30);
    if (faults.size() > listed.size())
        listed << QStringLiteral("... and %1 more").arg(faults.size() - listed.size());
    EXPECT_TRUE(faults.isEmpty()) << listed.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Meters, ReplyOrderOnTheOpenPage, ::testing::ValuesIn(OpenPageBranches()), OpenPageName);

}  // namespace
