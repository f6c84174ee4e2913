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
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace props;

// One reply as the meter gave it: the function, the first register or coil, the words (a coil's or
// input's state in the low bit).
struct Reply {
    int function = 3;
    uint16_t start = 0;
    QList<uint16_t> words;
    // A read the meter refused (its exception code; words: as many as it asked for, each 0).
    int exception = 0;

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

    // refused: the reads the meter refuses as lacking (exception 02), by function and start.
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
            if (reply.exception != 0) {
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
                if (!identity && std::any_of(m_refused.begin(), m_refused.end(), [&](const Reply& r) {
                        return r.function == parsed->function() && r.start == start;
                    })) {
                    reply.words = QList<uint16_t>(count, 0);
                    reply.exception = 2;
                    m_connection.ModbusRtuFExResponse(slave, uint8_t(parsed->function() | 0x80), 2);
                    break;
                }
                QList<uint16_t> words = identity ? m_row.Identity(count, m_firmware) : QList<uint16_t>();
                for (int k = int(words.size()); k < count; ++k)
                    words << m_image.Now(uint16_t(start + k));
                reply.words = words;
                m_connection.ModbusRtuF03Response(slave, start, words);
                break;
            }
            case 0x06:
                m_image.Write(start, uint16_t(std::max(parsed->word(5), 0)));
                break;
            case 0x10:
                m_connection.ModbusRtuF10Response(slave, start, uint16_t(count));
                break;
            default:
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

}  // namespace
