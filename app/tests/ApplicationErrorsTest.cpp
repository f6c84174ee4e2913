#include "app/TivoraApplication.h"

#include "foundation/CancellingPrompt.h"
#include "foundation/glbMain.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Answer = UserPrompt::Answer;

// An object whose event handler fails the way a write builder does on a text without a number.
class FailingReceiver : public QObject {
public:
    int delivered = 0;
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++delivered;
        ParseIntLoose(QStringLiteral("12.5"));
        return true;
    }
};

// A prompt whose error box itself meets a failing handler (a timer or paint while it is open).
class ReenteringPrompt : public CancellingPrompt {
public:
    QStringList shown;
    bool innerResult = true;
    Answer message(const QString&, const QString& text, Icon, Buttons) override
    {
        shown.append(text);
        innerResult = DeliverShowingErrors([]() -> bool { throw std::runtime_error("again"); });
        return Answer::Ok;
    }
};

} // namespace

TEST(ApplicationErrorDisplay, AnExceptionLeavingAHandlerIsShownAndTheProgramGoesOn)
{
    {
        ScriptedPrompt prompt; // a handler that ends normally: its result, no box
        EXPECT_TRUE(DeliverShowingErrors([] { return true; }));
        EXPECT_FALSE(DeliverShowingErrors([] { return false; }));
        EXPECT_TRUE(prompt.records().isEmpty());
    }
    {
        ScriptedPrompt prompt; // a conversion error out of an event handler
        prompt.answer(Answer::Ok, "'12.5' is not a valid integer value");
        FailingReceiver receiver;
        QEvent event(QEvent::User);
        EXPECT_FALSE(DeliverShowingErrors([&] { return QCoreApplication::sendEvent(&receiver, &event); }));
        EXPECT_EQ(receiver.delivered, 1);
        EXPECT_EQ(prompt.captions(), QStringList{"Error"});
        EXPECT_EQ(prompt.records().first().icon, UserPrompt::Icon::Error);
    }
    {
        ScriptedPrompt prompt; // through a button's click signal, another kind of exception
        prompt.answer(Answer::Ok, "disk full").answer(Answer::Ok, "unknown error");
        QPushButton button;
        int clicks = 0;
        QObject::connect(&button, &QPushButton::clicked, [&] {
            if (++clicks == 1)
                throw std::runtime_error("disk full");
            throw 42;
        });
        EXPECT_FALSE(DeliverShowingErrors([&] { button.click(); return true; }));
        EXPECT_FALSE(DeliverShowingErrors([&] { button.click(); return true; }));
        EXPECT_EQ(clicks, 2);
    }
}

TEST(ApplicationErrorDisplay, AFailureWhileTheBoxIsOpenIsNotShownAgain)
{
    ReenteringPrompt prompt;
    SetPrompt(&prompt);
    EXPECT_FALSE(DeliverShowingErrors([]() -> bool { throw ConversionError(QStringLiteral("first")); }));
    EXPECT_FALSE(prompt.innerResult);
    EXPECT_EQ(prompt.shown, QStringList{"first"});
    // Once the box is closed the next failure is shown again.
    EXPECT_FALSE(DeliverShowingErrors([]() -> bool { throw ConversionError(QStringLiteral("second")); }));
    EXPECT_EQ(prompt.shown, (QStringList{"first", "second"}));
    SetPrompt(nullptr);
}
