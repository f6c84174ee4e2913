#include "app/InstanceSlots.h"
#include "app/frmLogo.h"

#include <QMap>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class FakeSlotStore : public InstanceSlotStore {
public:
    bool isAvailable() override { return available; }
    QString value(int slot) override
    {
        std::lock_guard guard(mutex);
        return values.value(slot);
    }
    void setValue(int slot, const QString& folder) override
    {
        std::lock_guard guard(mutex);
        values[slot] = folder;
    }
    bool available = true;
    QMap<int, QString> values;
    std::mutex mutex;
};

class InstanceSlotsTest : public ::testing::Test {
protected:
    std::unique_ptr<InstanceClaim> start(const QString& folder)
    {
        auto copy = std::make_unique<InstanceClaim>(store, folder, locks.path());
        lastResult = copy->checkAndClaim();
        return copy;
    }
    QTemporaryDir locks;
    FakeSlotStore store;
    InstanceStart lastResult = InstanceStart::Run;
};

TEST_F(InstanceSlotsTest, FirstStartClaimsTheFirstSlot)
{
    auto copy = start(QStringLiteral("/opt/a/"));
    EXPECT_EQ(lastResult, InstanceStart::Run);
    EXPECT_EQ(copy->claimedSlot(), 1);
    EXPECT_EQ(store.values.value(1), QStringLiteral("/opt/a/"));
    for (int slot = 2; slot <= InstanceSlotCount; ++slot)
        EXPECT_TRUE(store.values.value(slot).isEmpty()) << slot;
}

TEST_F(InstanceSlotsTest, SecondStartFromTheSameFolderEnds)
{
    auto first = start(QStringLiteral("/opt/a/"));
    auto second = start(QStringLiteral("/opt/a/"));
    EXPECT_EQ(lastResult, InstanceStart::SameFolderRuns);
    EXPECT_EQ(second->claimedSlot(), 0);
    // The refused copy leaves the running one's slot alone when it ends.
    second.reset();
    EXPECT_EQ(store.values.value(1), QStringLiteral("/opt/a/"));
}

TEST_F(InstanceSlotsTest, FolderComparisonIsExact)
{
    auto first = start(QStringLiteral("/opt/a/"));
    auto second = start(QStringLiteral("/opt/A/"));
    EXPECT_EQ(lastResult, InstanceStart::Run);
    EXPECT_EQ(second->claimedSlot(), 2);
}

TEST_F(InstanceSlotsTest, EightCopiesRunAndANinthEnds)
{
    std::vector<std::unique_ptr<InstanceClaim>> copies;
    for (int i = 1; i <= InstanceSlotCount; ++i) {
        copies.push_back(start(QStringLiteral("/opt/%1/").arg(i)));
        ASSERT_EQ(lastResult, InstanceStart::Run) << i;
        EXPECT_EQ(copies.back()->claimedSlot(), i);
    }
    auto ninth = start(QStringLiteral("/opt/9/"));
    EXPECT_EQ(lastResult, InstanceStart::NoFreeSlot);

    // A copy that ends frees only its own slot, which the next start takes.
    copies[4].reset();
    EXPECT_TRUE(store.values.value(5).isEmpty());
    auto next = start(QStringLiteral("/opt/9/"));
    EXPECT_EQ(lastResult, InstanceStart::Run);
    EXPECT_EQ(next->claimedSlot(), 5);
}

TEST_F(InstanceSlotsTest, StaleSlotsClearWhenNoCopyRuns)
{
    // Left behind by copies that ended abnormally.
    store.values[1] = QStringLiteral("/opt/a/");
    store.values[3] = QStringLiteral("/opt/b/");
    auto copy = start(QStringLiteral("/opt/a/"));
    EXPECT_EQ(lastResult, InstanceStart::Run);
    EXPECT_EQ(copy->claimedSlot(), 1);
    EXPECT_TRUE(store.values.value(3).isEmpty());
}

TEST_F(InstanceSlotsTest, StaleSlotsStayWhileAnotherCopyRuns)
{
    auto running = start(QStringLiteral("/opt/c/"));
    store.values[2] = QStringLiteral("/opt/a/");
    auto copy = start(QStringLiteral("/opt/a/"));
    EXPECT_EQ(lastResult, InstanceStart::SameFolderRuns);

    // Once the running copy ends, the stale slot is cleared at the next start.
    running.reset();
    copy = start(QStringLiteral("/opt/a/"));
    EXPECT_EQ(lastResult, InstanceStart::Run);
    EXPECT_EQ(copy->claimedSlot(), 1);
    EXPECT_TRUE(store.values.value(2).isEmpty());
}

TEST_F(InstanceSlotsTest, UnavailableStoreOrLockFolderEnds)
{
    store.available = false;
    start(QStringLiteral("/opt/a/"));
    EXPECT_EQ(lastResult, InstanceStart::StoreUnavailable);

    store.available = true;
    InstanceClaim copy(store, QStringLiteral("/opt/a/"), locks.filePath(QStringLiteral("missing/folder")));
    EXPECT_EQ(copy.checkAndClaim(), InstanceStart::LockUnavailable);
    EXPECT_TRUE(store.values.value(1).isEmpty());
}

TEST_F(InstanceSlotsTest, CopiesStartedTogetherFromOneFolderNeverBothRun)
{
    for (int round = 0; round < 20; ++round) {
        std::vector<std::unique_ptr<InstanceClaim>> copies;
        for (int i = 0; i < 6; ++i)
            copies.push_back(std::make_unique<InstanceClaim>(store, QStringLiteral("/opt/same/"), locks.path()));
        std::atomic<int> running = 0;
        std::vector<std::thread> threads;
        for (auto& copy : copies) {
            threads.emplace_back([&running, &copy] {
                if (copy->checkAndClaim() == InstanceStart::Run)
                    ++running;
            });
        }
        for (auto& thread : threads)
            thread.join();
        ASSERT_EQ(running.load(), 1) << "round " << round;
        copies.clear();
        for (int slot = 1; slot <= InstanceSlotCount; ++slot)
            ASSERT_TRUE(store.values.value(slot).isEmpty()) << slot;
    }
}

TEST(SplashWindowTest, WaitKeepsTheEventLoopRunning)
{
    TFormLogo logo;
    bool eventHandled = false;
    QTimer::singleShot(0, &logo, [&eventHandled] { eventHandled = true; });
    logo.showFor(1);
    EXPECT_TRUE(eventHandled);
    EXPECT_TRUE(logo.isVisible());
    EXPECT_EQ(logo.size(), QSize(514, 303));
    EXPECT_TRUE(logo.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(logo.windowFlags().testFlag(Qt::FramelessWindowHint));
}

// Notes, for every box asked for, whether the splash was still there at that moment.
class SplashWatchingPrompt final : public UserPrompt {
public:
    explicit SplashWatchingPrompt(const QPointer<TFormLogo>& splash) : m_splash(splash) {}
    Answer message(const QString&, const QString&, Icon, Buttons) override { return note(Answer::Ok); }
    std::optional<QString> input(const QString&, const QString&, const QString&, const QFont*) override
    {
        return note(std::optional<QString>());
    }
    std::optional<QString> password(const QString&, const QString&) override { return note(std::optional<QString>()); }
    std::optional<QString> openFile(const QString&, const QString&, const QString&, QString*, const QString&) override
    {
        return note(std::optional<QString>());
    }
    std::optional<QString> saveFile(const QString&, const QString&, const QString&, QString*, const QString&) override
    {
        return note(std::optional<QString>());
    }
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return note(std::optional<QString>()); }

    QList<bool> splashUpAtBox;

private:
    template <typename T>
    T note(T result)
    {
        splashUpAtBox.append(!m_splash.isNull());
        return result;
    }
    QPointer<TFormLogo> m_splash;
};

TEST(SplashWindowTest, EveryKindOfBoxWhileTheSplashIsUpFreesItFirst)
{
    const std::function<void()> boxes[] = {
        [] { Prompt().error(QStringLiteral("restoring failed")); },
        [] { Prompt().input(QStringLiteral("Name"), QStringLiteral("Name:"), QString()); },
        [] { Prompt().password(QStringLiteral("Password"), QStringLiteral("Password:")); },
        [] { Prompt().openFile(QStringLiteral("Open"), QString(), QString()); },
        [] { Prompt().saveFile(QStringLiteral("Save"), QString(), QString()); },
        [] { Prompt().chooseFolder(QStringLiteral("Folder"), QString()); },
    };
    for (const auto& box : boxes) {
        auto logo = std::make_unique<TFormLogo>();
        logo->show();
        SplashWatchingPrompt watching{QPointer<TFormLogo>(logo.get())};
        SetPrompt(&watching);
        {
            SplashPromptGuard guard(logo);
            box();
            box();
        }
        EXPECT_EQ(&InstalledPrompt(), &watching) << "the prompt in force before the guard is back";
        SetPrompt(nullptr);
        EXPECT_EQ(watching.splashUpAtBox, (QList<bool>{false, false}));
        EXPECT_EQ(logo, nullptr);
    }
}

TEST(SplashWindowTest, WithoutABoxTheSplashStaysUntilTheStartUpFreesIt)
{
    auto logo = std::make_unique<TFormLogo>();
    {
        SplashPromptGuard guard(logo);
    }
    EXPECT_NE(logo, nullptr);
}

} // namespace
