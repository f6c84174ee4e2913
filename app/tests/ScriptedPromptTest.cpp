/*
 * Checks the scripted user that stands in for message boxes, choosers and the opening of URLs. A
 * test queues answers on a ScriptedPrompt, code asks through Prompt() and Desktop(), and the
 * prompts take the answers in queue order while the object records what was asked. Constructing
 * the object installs it in both places, and its destruction puts the earlier ones back. A prompt
 * without a fitting answer, or an answer left over at the end, becomes a test failure, which the
 * last test catches and checks.
 */
#include "tests/support/kit/ScriptedPrompt.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using Answer = UserPrompt::Answer;
using Buttons = UserPrompt::Buttons;
using Icon = UserPrompt::Icon;

TEST(ScriptedPromptTest, RecordsEveryPromptAndAnswersInOrder)
{
    UserPrompt* const before = &InstalledPrompt();
    DesktopServices* const desktopBefore = &Desktop();
    {
        ScriptedPrompt prompt;
        EXPECT_EQ(&InstalledPrompt(), &prompt);
        EXPECT_EQ(&Desktop(), &prompt);
        // The queue has to follow the order of the calls below. The optional second argument
        // depends on the kind: for a message box it is the text the box must show, for the open
        // chooser the filter the user picks.
        prompt.answer(Answer::Yes, QStringLiteral("Disconnect?"))
            .answer(Answer::Ok)
            .answerPassword(QStringLiteral("0000"))
            .answerOpenFile(QStringLiteral("/tmp/a.pmt"), QStringLiteral("Text (*.txt)"))
            .answerSaveFile(std::nullopt)
            .answerFolder(QStringLiteral("/tmp"))
            .answerInput(QStringLiteral("5"));

        EXPECT_TRUE(Prompt().confirm(QStringLiteral("Disconnect?")));
        Prompt().error(QStringLiteral("Port not found"));
        EXPECT_EQ(Prompt().password(QStringLiteral("Password"), QStringLiteral("Range: 0000~9999")),
                  QStringLiteral("0000"));
        // Passed by pointer, so it carries both the filter offered and the one chosen: the open
        // answer turns it into "Text (*.txt)", and the cancelled save below starts from that
        // value.
        QString filter = QStringLiteral("Device Settings file (*.pmt *.txt)");
        EXPECT_EQ(Prompt().openFile(QStringLiteral("Open"), QStringLiteral("/tmp"), QStringLiteral("x"), &filter,
                                    QStringLiteral("pmt")),
                  QStringLiteral("/tmp/a.pmt"));
        EXPECT_EQ(filter, QStringLiteral("Text (*.txt)"));
        EXPECT_EQ(Prompt().saveFile(QStringLiteral("Save"), QStringLiteral("Main (COM4,1).pmt"), QStringLiteral("x"),
                                    &filter),
                  std::nullopt);
        EXPECT_EQ(filter, QStringLiteral("Text (*.txt)")); // a cancelled chooser leaves it
        EXPECT_EQ(Prompt().chooseFolder(QStringLiteral("Folder"), QString()), QStringLiteral("/tmp"));
        EXPECT_EQ(Prompt().input(QStringLiteral("Caption"), QStringLiteral("Label"), QStringLiteral("1")),
                  QStringLiteral("5"));
        // Opening a URL uses up no queued answer; it is listed in openedUrls(), not among the
        // captions.
        EXPECT_TRUE(Desktop().openUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/Tivora.pdf"))));

        EXPECT_EQ(prompt.captions(), (QStringList{"Confirm", "Error", "Password", "Open", "Save", "Folder", "Caption"}));
        EXPECT_EQ(prompt.texts().mid(0, 3), (QStringList{"Disconnect?", "Port not found", "Range: 0000~9999"}));
        EXPECT_EQ(prompt.records()[0].buttons, Buttons::YesNo);
        EXPECT_EQ(prompt.records()[0].icon, Icon::Question);
        EXPECT_EQ(prompt.records()[1].icon, Icon::Error);
        EXPECT_EQ(prompt.records()[3].defaultSuffix, QStringLiteral("pmt"));
        EXPECT_EQ(prompt.records()[4].initial, QStringLiteral("Main (COM4,1).pmt"));
        EXPECT_EQ(prompt.openedUrls(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/Tivora.pdf"))});
        EXPECT_EQ(prompt.pendingAnswers(), 0);
    }
    EXPECT_EQ(&InstalledPrompt(), before);
    EXPECT_EQ(&Desktop(), desktopBefore);
}

TEST(ScriptedPromptTest, ShorthandsUseTheProgramsCaptionsAndIcons)
{
    ScriptedPrompt prompt;
    // The error, warning and info boxes use up an Ok each, though no result is looked at; the No
    // makes confirm return false.
    prompt.answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok).answer(Answer::No);
    Prompt().error(QStringLiteral("e"));
    Prompt().warning(QStringLiteral("w"));
    Prompt().info(QStringLiteral("i"));
    EXPECT_FALSE(Prompt().confirm(QStringLiteral("c")));
    EXPECT_EQ(prompt.captions(), (QStringList{"Error", "Warning", "Prompt", "Confirm"}));
    const Icon icons[] = {Icon::Error, Icon::Warning, Icon::Information, Icon::Question};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(prompt.records()[i].icon, icons[i]) << i;
}

TEST(ScriptedPromptTest, FailsTheTestOnPromptsNobodyScripted)
{
    // EXPECT_NONFATAL_FAILURE wants exactly one failure from its block, so the object lives inside
    // the braces, where its destructor's report counts too. An unscripted confirm must also return
    // false, or the inner EXPECT_FALSE would add a second failure.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompt prompt;
            EXPECT_FALSE(Prompt().confirm(QStringLiteral("Delete?")));
        },
        "Unscripted message box \"Confirm\": \"Delete?\"");
    // A wrong kind of answer is reported once: the unused input answer must not be reported again
    // at destruction.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompt prompt;
            prompt.answerInput(QStringLiteral("1"));
            Prompt().error(QStringLiteral("x"));
        },
        "Expected a input box");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompt prompt;
            prompt.answer(Answer::Yes);
            Prompt().error(QStringLiteral("x"));
        },
        "is not a button of the box");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompt prompt;
            prompt.answer(Answer::Yes, QStringLiteral("Sure?"));
            Prompt().confirm(QStringLiteral("Other?"));
        },
        "Expected the text \"Sure?\"");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompt prompt;
            prompt.answerSaveFile(QStringLiteral("/tmp/x"));
        },
        "save-file chooser answer was never asked for");
}
