#include "device/tests/DeviceTestDoubles.h"

#include "foundation/ModalBoxes.h"
#include "foundation/UserPrompt.h"
#include "device/PageDialog.h"

#include "tests/support/kit/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

void RunPostedEvents() { QCoreApplication::sendPostedEvents(); }

// A device window whose frame a reply rebuilds while one of its boxes is open.
class FrameRebuiltDuringABox : public ::testing::Test {
protected:
    void TearDown() override { PageDialogRunner = nullptr; }

    // What the identity reply does when it adopts another model.
    void Rebuild()
    {
        logic.FreeDeviceUI();
        logic.ShowDeviceUI();
    }

    FakeShell shell;
    ScriptedPrompt prompt;
    RotatingLogic logic{true};
};

TEST_F(FrameRebuiltDuringABox, TheOldFrameLivesUntilTheHandlerHasReturned)
{
    // Each row opens one kind of box the way a page handler does, with the rebuild happening
    // while it is open.
    const struct {
        const char* box;
        std::function<void(ScriptedPrompt&, std::function<void()>)> script;
        std::function<void(QWidget* owner)> open;
    } rows[] = {
        {"question", [](ScriptedPrompt& p, auto during) { p.answer(UserPrompt::Answer::Yes).whileOpen(during); },
         [](QWidget*) { Prompt().confirm(QStringLiteral("Are you sure?")); }},
        {"input box", [](ScriptedPrompt& p, auto during) { p.answerInput(QStringLiteral("5")).whileOpen(during); },
         [](QWidget*) { Prompt().input(QStringLiteral("Preset"), QStringLiteral("Value"), QString()); }},
        {"password", [](ScriptedPrompt& p, auto during) { p.answerPassword(QStringLiteral("0")).whileOpen(during); },
         [](QWidget*) { Prompt().password(QStringLiteral("Password"), QStringLiteral("Password")); }},
        {"file chooser", [](ScriptedPrompt& p, auto during) { p.answerSaveFile(std::nullopt).whileOpen(during); },
         [](QWidget*) { Prompt().saveFile(QStringLiteral("Save"), QString(), QStringLiteral("Text (*.txt)")); }},
        {"page dialog",
         [](ScriptedPrompt&, auto during) {
             PageDialogRunner = [during](QDialog&) {
                 during();
                 return int(QDialog::Accepted);
             };
         },
         [](QWidget* owner) { EXPECT_EQ(RunPageDialog(new QDialog(owner)), QDialog::Accepted); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.box);
        QPointer<TFormDeviceUI> old = logic.UIFrame;
        ASSERT_TRUE(old);
        row.script(prompt, [&] {
            EXPECT_TRUE(ModalBoxes::Open());
            Rebuild();
        });
        row.open(old);
        PageDialogRunner = nullptr;

        // Back in the handler: its frame is still there, out of view; the window shows the new one.
        ASSERT_TRUE(old);
        EXPECT_FALSE(old->isVisibleTo(&logic));
        EXPECT_NE(logic.UIFrame, old.data());
        EXPECT_NE(logic.UIFrame, nullptr);
        EXPECT_FALSE(ModalBoxes::Open());
        // Once the handler has returned to the event loop, the old frame goes.
        RunPostedEvents();
        EXPECT_TRUE(old.isNull());
    }
    EXPECT_EQ(prompt.pendingAnswers(), 0);
}

TEST_F(FrameRebuiltDuringABox, NoBoxNoWait)
{
    QPointer<TFormDeviceUI> old = logic.UIFrame;
    Rebuild();
    EXPECT_TRUE(old.isNull());
}

TEST_F(FrameRebuiltDuringABox, AFrameWaitsForEveryBoxOfTheHandler)
{
    QPointer<TFormDeviceUI> old = logic.UIFrame;
    // A box opened from within another: the frame waits for the outer one.
    prompt.answer(UserPrompt::Answer::Yes).whileOpen([&] {
        prompt.answer(UserPrompt::Answer::Ok).whileOpen([&] { Rebuild(); });
        Prompt().info(QStringLiteral("inner"));
        RunPostedEvents();  // the outer box's event loop runs on
        EXPECT_TRUE(old);
    });
    Prompt().confirm(QStringLiteral("outer"));
    EXPECT_TRUE(old);

    // A second box of the same handler, opened before the event loop ran: the frame waits for it
    // too, although the first one closed and events are handled while the second is open.
    prompt.answer(UserPrompt::Answer::Ok).whileOpen([&] {
        RunPostedEvents();
        EXPECT_TRUE(old);
    });
    Prompt().info(QStringLiteral("second"));
    EXPECT_TRUE(old);
    RunPostedEvents();
    EXPECT_TRUE(old.isNull());
}

TEST(RunPageDialog, TheDialogIsFreedOnceAfterItsRun)
{
    struct Row {
        const char* name;
        bool parentGoesDuringTheRun;
    } rows[] = {{"parent stays", false}, {"parent goes during the run", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* parent = new QWidget;
        QPointer<QWidget> parentAlive = parent;
        QPointer<QDialog> dialog = new QDialog(parent);
        bool openDuringRun = false;
        PageDialogRunner = [&](QDialog& shown) {
            openDuringRun = ModalBoxes::Open();
            shown.setResult(QDialog::Accepted);
            if (row.parentGoesDuringTheRun)
                delete parent;  // frees the dialog with it
            return int(QDialog::Accepted);
        };
        EXPECT_EQ(RunPageDialog(dialog), QDialog::Accepted);
        PageDialogRunner = nullptr;
        EXPECT_TRUE(openDuringRun);
        EXPECT_TRUE(dialog.isNull());
        EXPECT_EQ(parentAlive.isNull(), row.parentGoesDuringTheRun);
        delete parentAlive.data();
    }
}

} // namespace
