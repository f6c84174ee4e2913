// Every settings page of every device type, shown with the meter's replies: a value the user typed
// into an edit stays through the page's replies arriving again (a read-back, another page's
// write), and the page says it holds unsent changes; before anything was typed it says nothing.

#include "foundation/CancellingPrompt.h"
#include "foundation/DeviceTypes.h"
#include "foundation/UserPrompt.h"
#include "app/frmDevice.h"
#include "comm/ModbusFrame.h"
#include "device/DevicePage.h"
#include "device/SettingsControls.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"
#include "tests/smoke/DeviceWindowWalk.h"
#include "tests/smoke/SmokeDeviceTypes.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace smoke;

class NoPrompt final : public CancellingPrompt {
public:
    NoPrompt() { SetPrompt(this); }
    ~NoPrompt() override { SetPrompt(nullptr); }
    Answer message(const QString&, const QString&, Icon, Buttons buttons) override
    {
        return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
    }
};

// The same words for the same registers every time they are read.
uint16_t WordAt(uint16_t address)
{
    uint32_t x = address * 2654435761u;
    x ^= x >> 15;
    return uint16_t(x % 50);
}

struct ReadReply {
    uint16_t start;
    QList<uint16_t> words;
};

// A window of the type on a serial line that polls, its query loop played by hand: every read
// answered at once, the reads of the page shown remembered to be answered again.
class SettingsWalk final : public SettingsWindow {
public:
    explicit SettingsWalk(const TypeRow& row)
        : SettingsWindow(row.type)
        , m_row(row)
    {
        Start();
    }
    ~SettingsWalk() override = default;

    // The page's reads answered again, as a read-back or a later showing brings them.
    void AnswerAgain()
    {
        for (const ReadReply& reply : m_replies) {
            m_device->F03Response(reply.start, reply.words);
            m_device->AfterResponse();
        }
        QCoreApplication::sendPostedEvents();
    }

private:
    void PageShown() override { m_replies.clear(); }
    void Drain() override
    {
        DrainQueries(
            m_connection, m_device, 150, 3,
            [this](const QString& request, bool identity) { Answer(request, identity); },
            [](const QString&, const std::function<void()>& action) { action(); });
    }

    void Answer(const QString& request, bool identity)
    {
        const WalkReplies replies{
            [](uint16_t start, int count) {
                QList<bool> bits;
                for (int k = 0; k < count; ++k)
                    bits << bool(WordAt(uint16_t(start + k)) & 1);
                return bits;
            },
            [&](uint16_t start, int count) {
                QList<uint16_t> words = identity ? m_row.Identity(count, m_row.firmwares[0]) : QList<uint16_t>();
                for (int k = int(words.size()); k < count; ++k)
                    words << WordAt(uint16_t(start + k));
                if (!identity)
                    m_replies.append({start, words});
                return words;
            }};
        AnswerRequest(m_connection, request, false, replies);
    }

    TypeRow m_row;
    QList<ReadReply> m_replies;
};

QStringList ChangedControls(const TDevicePage* page)
{
    QStringList names;
    for (const QWidget* control : page->findChildren<QWidget*>())
        if (SettingsRecord::Changed(control))
            names << control->objectName();
    return names;
}

bool NoticeShown(const TDevicePage* page)
{
    const QLabel* notice = page->findChild<QLabel*>(QStringLiteral("LabelUnsentChanges"));
    return notice && !notice->isHidden();
}

class SettingsPageEditsTest : public ::testing::TestWithParam<TypeRow> {};

TEST_P(SettingsPageEditsTest, TypedValuesStayThroughRepliesOnEverySettingsPage)
{
    NoPrompt prompt;
    SettingsWalk walk(GetParam());
    ASSERT_NE(walk.Frame(), nullptr);
    int pagesWithEdits = 0;
    for (const QString& path : walk.SettingsPaths()) {
        SCOPED_TRACE(path.toStdString());
        TDevicePage* page = walk.Select(path);
        if (!page)
            continue;
        const QString pageClass = page->PageClass();
        SCOPED_TRACE(pageClass.toStdString());
        const QList<QLineEdit*> edits = TypableEdits(page);
        if (edits.isEmpty())
            continue;
        ++pagesWithEdits;
        // The page's own replies change nothing the user did.
        EXPECT_TRUE(ChangedControls(page).isEmpty()) << ChangedControls(page).join(u',').toStdString();
        EXPECT_FALSE(NoticeShown(page));

        QStringList typed;
        for (qsizetype i = 0; i < edits.size(); ++i) {
            EXPECT_TRUE(SettingsRecord::Noted(edits[i])) << edits[i]->objectName().toStdString() << " has no record";
            edits[i]->setText(QString::number(700 + i));
            typed << edits[i]->text();  // as an input mask shows it
        }
        EXPECT_TRUE(NoticeShown(page));

        walk.AnswerAgain();
        ASSERT_EQ(walk.Frame()->CurrentPage.data(), page);
        for (qsizetype i = 0; i < edits.size(); ++i)
            EXPECT_EQ(edits[i]->text(), typed[i]) << edits[i]->objectName().toStdString();
        EXPECT_TRUE(NoticeShown(page));
    }
    EXPECT_GT(pagesWithEdits, 0);
}

INSTANTIATE_TEST_SUITE_P(Types, SettingsPageEditsTest, ::testing::ValuesIn(Rows),
                         [](const ::testing::TestParamInfo<TypeRow>& info) {
                             return std::string(info.param.series) + "_" + std::to_string(info.param.type);
                         });

}  // namespace
