#include "foundation/CancellingPrompt.h"
#include "foundation/UserPrompt.h"

#include "tests/support/QtPrinters.h"

#include <QStringList>
#include <QUrl>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Answer = UserPrompt::Answer;
using Buttons = UserPrompt::Buttons;
using Icon = UserPrompt::Icon;

// The error output while it is alive (what the code writes there is no fault of the test).
class ErrorOutput {
public:
    ErrorOutput() : m_previous(qInstallMessageHandler(Record)) { Texts().clear(); }
    ~ErrorOutput() { qInstallMessageHandler(m_previous); }
    QString Text() const { return Texts().join(QLatin1Char('\n')); }

private:
    static QStringList& Texts()
    {
        static QStringList texts;
        return texts;
    }
    static void Record(QtMsgType, const QMessageLogContext&, const QString& text) { Texts().append(text); }
    QtMessageHandler m_previous;
};

// A box whatever its buttons, then every entry box and chooser, through Prompt() as the program
// asks them: each is cancelled, and each message box's caption and text go to the error output.
void ExpectEveryBoxCancelled()
{
    const struct {
        const char* caption;
        Icon icon;
        Buttons buttons;
    } boxes[] = {
        {"Prompt", Icon::Information, Buttons::Ok},
        {"Warning", Icon::Warning, Buttons::OkCancel},
        {"Confirm", Icon::Question, Buttons::YesNo},
        {"Confirm", Icon::Question, Buttons::YesNoCancel},
        {"Warning", Icon::Warning, Buttons::YesNoDefaultNo},
        {"Error", Icon::Error, Buttons::Ok},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(int(box.buttons));
        const ErrorOutput errors;
        const QString text = QStringLiteral("Clear the data log of meter %1?").arg(int(box.buttons));
        EXPECT_EQ(Prompt().message(QString::fromLatin1(box.caption), text, box.icon, box.buttons), Answer::Cancel);
        EXPECT_TRUE(errors.Text().contains(QString::fromLatin1(box.caption))) << errors.Text().toStdString();
        EXPECT_TRUE(errors.Text().contains(text)) << errors.Text().toStdString();
    }
    const ErrorOutput errors;
    EXPECT_FALSE(Prompt().confirm(QStringLiteral("Are you sure you want to switch Relay 1 on?")));
    EXPECT_EQ(Prompt().input(QStringLiteral("Preset"), QStringLiteral("Value"), QStringLiteral("5")), std::nullopt);
    EXPECT_EQ(Prompt().password(QStringLiteral("Password"), QStringLiteral("Range: 0000~9999")), std::nullopt);
    QString filter = QStringLiteral("Text (*.txt)");
    EXPECT_EQ(Prompt().openFile(QStringLiteral("Open"), QStringLiteral("/tmp"), filter, &filter), std::nullopt);
    EXPECT_EQ(Prompt().saveFile(QStringLiteral("Save"), QStringLiteral("/tmp/a.txt"), filter, &filter), std::nullopt);
    EXPECT_EQ(filter, QStringLiteral("Text (*.txt)"));
    EXPECT_EQ(Prompt().chooseFolder(QStringLiteral("Folder"), QStringLiteral("/tmp")), std::nullopt);
    EXPECT_FALSE(Desktop().openUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/Tivora.pdf"))));
}

// Nobody can answer a box asked before the program installs its own (the kit's tests never
// install them): it is cancelled, as by a person who closes it, never answered Yes or Ok for
// them, and said on the error output. The same once the program's boxes are withdrawn.
TEST(UserPromptTest, ABoxAskedBeforeTheProgramsBoxesAreInstalledIsCancelled)
{
    ExpectEveryBoxCancelled();

    // Boxes that agree to everything, installed as the program's and withdrawn.
    class Agreeing final : public CancellingPrompt {
    public:
        Answer message(const QString&, const QString&, Icon, Buttons) override { return Answer::Yes; }
    } agreeing;
    class Opening final : public DesktopServices {
    public:
        bool openUrl(const QUrl&) override { return true; }
    } opening;
    SetProgramPrompt(&agreeing, &opening);
    EXPECT_TRUE(Prompt().confirm(QStringLiteral("Installed?")));
    SetProgramPrompt(nullptr, nullptr);
    ExpectEveryBoxCancelled();
}

}  // namespace
