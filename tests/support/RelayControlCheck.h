#pragma once

// What the series' relay tests share: a relay's "Control" switches the relay away from the state
// the meter reported last, also while the page is out of view and the state label still shows an
// older state (it waits to be shown), and the label shows the newest state once in view.

#include "app/WireWord.h"
#include "app/glbMain.h"
#include "device/DevicePage.h"
#include "tests/support/ScriptedPrompt.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace RelayControl {

struct Relay {
    // The relay as the question names it ("1", "312").
    QString name;
    int coil = 0;
    QAbstractButton* button = nullptr;
    QLabel* label = nullptr;
};

struct Case {
    // A coil reply from coil 0, through the logic form as polling gives it.
    std::function<void(const QList<bool>&)> reportCoils;
    // The page shown, in a window that is shown, its commands enabled.
    TDevicePage* page = nullptr;
    int coils = 2;
    QList<Relay> relays;
    // The requests queued since the last call; the queue is emptied.
    std::function<QStringList()> takeRequests;
    // The address byte the series' coil writes go to.
    QString address = QStringLiteral("01");
    // What the series queues after the write (a read of the coils back).
    QStringList after;
};

inline void Settle()
{
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::sendPostedEvents();
}

// For each relay, switched on and switched off: a state reported in view, then the other one while
// the page is out of view. The label still shows the former; "Control" asks to switch from the
// newest (No sends nothing, Yes sends the write to the other state); once in view the label shows
// the newest.
inline void Check(const Case& c, ScriptedPrompt& prompt)
{
    const auto text = [](bool on) { return on ? QStringLiteral("ON") : QStringLiteral("OFF"); };
    for (const Relay& relay : c.relays) {
        ASSERT_TRUE(relay.button && relay.label) << relay.name.toStdString();
        for (bool newest : {true, false}) {
            SCOPED_TRACE("relay " + relay.name.toStdString() + (newest ? " switched on" : " switched off")
                         + " out of view");
            QList<bool> states(c.coils, false);
            states[relay.coil] = !newest;
            c.page->show();
            Settle();
            ASSERT_FALSE(c.page->OutOfView());
            c.reportCoils(states);
            Settle();
            ASSERT_EQ(relay.label->text(), text(!newest));
            c.page->hide();
            Settle();
            ASSERT_TRUE(c.page->OutOfView());
            states[relay.coil] = newest;
            c.reportCoils(states);
            Settle();
            EXPECT_EQ(relay.label->text(), text(!newest)) << "the state showed while out of view";
            c.takeRequests();
            ASSERT_TRUE(relay.button->isEnabled());
            const QString question = QStringLiteral("Are you sure you want to switch Relay %1 %2?")
                                         .arg(relay.name, newest ? QStringLiteral("off") : QStringLiteral("on"));
            prompt.answer(UserPrompt::Answer::No, question);
            relay.button->click();
            EXPECT_EQ(c.takeRequests(), QStringList());
            prompt.answer(UserPrompt::Answer::Yes, question);
            relay.button->click();
            EXPECT_EQ(c.takeRequests(),
                      QStringList{c.address + QStringLiteral(",05") + WordToQueryBytes(ProgramWord(relay.coil))
                                  + (newest ? QStringLiteral(",00,00") : QStringLiteral(",FF,00"))}
                          + c.after);
            EXPECT_EQ(prompt.pendingAnswers(), 0);
            c.page->show();
            Settle();
            EXPECT_EQ(relay.label->text(), text(newest));
        }
    }
}

}  // namespace RelayControl
