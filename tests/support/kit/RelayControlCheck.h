#pragma once

// What the series' relay tests share: a relay's "Control" switches the relay away from the state
// the meter reported last, also while the page is out of view and the state label still shows an
// older state (it waits to be shown), and the label shows the newest state once in view; the state
// is read once the password box is answered, a page made anew knows no state until it received a
// coil reply (an input-state reply is none), a Disconnect and Connect keep the state of the same
// meter, and at every moment another meter may answer Control decides from no state of the one
// before (CheckTheMeterMoments).

#include "foundation/WireWord.h"
#include "foundation/glbMain.h"
#include "device/DevicePage.h"
#include "device/frmDeviceLogic.h"
#include "device/RelaySwitch.h"
#include "device/frmPModbus.h"
#include "tests/support/kit/MeterMoments.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QList>
#include <QPointer>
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
    // The identity reply of the n-th other meter of the window's model (n = 1, 2; each unlike the
    // one before), through the logic form as polling gives it (CheckTheMeterMoments).
    std::function<void(int)> otherIdentity;
};

// The input states an input-state reply carries: more than any relay page shows.
inline constexpr int Inputs = 16;

// The series' read of the relay states: coils 0 .. coils - 1.
inline QString CoilsRead(const Case& c)
{
    return RelayStatesRead({.address = c.address, .coils = c.coils});
}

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

// The write a relay's "Control" queues to switch it on or off.
inline QStringList SwitchWrite(const Case& c, const Relay& relay, bool on)
{
    return QStringList{c.address + QStringLiteral(",05") + WordToQueryBytes(ProgramWord(relay.coil))
                       + (on ? QStringLiteral(",FF,00") : QStringLiteral(",00,00"))}
           + c.after;
}

inline QString SwitchQuestion(const Relay& relay, bool on)
{
    return QStringLiteral("Are you sure you want to switch Relay %1 %2?")
        .arg(relay.name, on ? QStringLiteral("on") : QStringLiteral("off"));
}

// Clicks the relay's "Control" with Yes scripted to the question that switches it on (or off);
// what it queued.
inline QStringList Switch(const Case& c, const Relay& relay, bool on, ScriptedPrompt& prompt)
{
    c.takeRequests();
    prompt.answer(UserPrompt::Answer::Yes, SwitchQuestion(relay, on));
    relay.button->click();
    EXPECT_EQ(prompt.pendingAnswers(), 0);
    return c.takeRequests();
}

// For each relay, on the page open shows anew (the page it showed before freed) in view, its
// commands enabled, on a window of logic:
// - a page made anew after a state was reported on the page before asks to switch the relay on
//   until it received a coil reply, also one that came while it was out of view and waits there;
//   an input-state reply (function 02) is no coil reply: neither before the first coil reply
//   (pages that read their inputs first) nor after it does one decide the question;
// - on a network line the state is the one of the moment the password box was answered: a reply
//   that came while the box was open decides the question and the write;
// - polling stopped (Disconnect) and started again: the same meter answers, its state decides.
inline void CheckTheStateOfTheMoment(const std::function<Case()>& open, TFormDeviceLogic& logic,
                                     ScriptedPrompt& prompt)
{
    ASSERT_NE(logic.Connection, nullptr);
    Case c = open();
    for (qsizetype r = 0; r < c.relays.size(); ++r) {
        for (bool newest : {true, false}) {
            SCOPED_TRACE("relay " + c.relays[r].name.toStdString() + (newest ? ", reported on" : ", reported off"));
            const QList<bool> allOn(c.coils, true), allOff(c.coils, false);
            const QList<bool>& reported = newest ? allOn : allOff;
            const QList<bool>& other = newest ? allOff : allOn;
            // A state on the page before; the page made anew has received none.
            c.reportCoils(allOn);
            Settle();
            const QPointer<TDevicePage> before = c.page;
            c = open();
            Settle();
            ASSERT_TRUE(before.isNull()) << "the page was not made anew";
            ASSERT_FALSE(c.page->OutOfView());
            const Relay relay = c.relays[r];
            ASSERT_TRUE(relay.button && relay.label && relay.button->isEnabled());
            EXPECT_EQ(Switch(c, relay, true, prompt), SwitchWrite(c, relay, true)) << "a state of the page before";
            // Every input reported on, as a page that reads its inputs first receives them.
            logic.F02Response(0, QList<bool>(Inputs, true));
            Settle();
            EXPECT_EQ(Switch(c, relay, true, prompt), SwitchWrite(c, relay, true))
                << "an input-state reply counted as a coil reply: a state of the page before";

            // Its first reply comes while it is out of view: the label waits, the state counts.
            c.page->hide();
            Settle();
            ASSERT_TRUE(c.page->OutOfView());
            c.reportCoils(reported);
            Settle();
            EXPECT_EQ(relay.label->text(), QString()) << "the state showed while out of view";
            EXPECT_EQ(Switch(c, relay, !newest, prompt), SwitchWrite(c, relay, !newest)) << "a reply received out of view";
            // Inputs in the other state after it: the coils' state still decides.
            logic.F02Response(0, QList<bool>(Inputs, !newest));
            Settle();
            EXPECT_EQ(Switch(c, relay, !newest, prompt), SwitchWrite(c, relay, !newest))
                << "an input-state reply taken for the coils' state";
            c.page->show();
            Settle();

            // On a network line the other state comes while the password box is open.
            logic.Connection->IsNetwork = true;
            logic.MeterPassword = QStringLiteral("1234");
            logic.PasswordAccepted = false;
            c.reportCoils(other);
            Settle();
            c.takeRequests();
            prompt.answerPassword(QStringLiteral("1234")).whileOpen([&c, &reported] { c.reportCoils(reported); });
            prompt.answer(UserPrompt::Answer::Yes, SwitchQuestion(relay, !newest));
            relay.button->click();
            EXPECT_EQ(prompt.pendingAnswers(), 0);
            EXPECT_EQ(c.takeRequests(), SwitchWrite(c, relay, !newest)) << "a reply while the password box was open";
            logic.Connection->IsNetwork = false;
            logic.PasswordAccepted = false;

            // Disconnect and Connect again: the state of the same meter stays.
            c.reportCoils(allOn);
            Settle();
            logic.PollingStopped();
            logic.PollingStarted();
            EXPECT_EQ(Switch(c, relay, false, prompt), SwitchWrite(c, relay, false)) << "the state from before Disconnect";
            c.reportCoils(reported);
            Settle();
            EXPECT_EQ(Switch(c, relay, !newest, prompt), SwitchWrite(c, relay, !newest));
        }
    }
}

// Clicks the relay's "Control" where it waits for the relay states: it asks nothing, sends
// nothing but the read of the states, and says what it waits for under the caption of its
// question (the records before from).
inline void ExpectItWaits(const Case& c, const Relay& relay, ScriptedPrompt& prompt, const QString& caption)
{
    c.takeRequests();
    const QString told = TFormDeviceLogic::NotReportedText(RelayStatesWaitedFor(), true);
    const qsizetype before = prompt.records().size();
    prompt.answer(UserPrompt::Answer::Ok, told);
    relay.button->click();
    EXPECT_EQ(prompt.pendingAnswers(), 0) << "Control was silent";
    ASSERT_EQ(prompt.records().size(), before + 1) << "a question was asked";
    EXPECT_EQ(prompt.records().last().caption, caption);
    EXPECT_EQ(c.takeRequests(), QStringList{CoilsRead(c)}) << "no read of the states, or a switch";
}

// The command by the moments another meter may answer or the same one answers again (MeterMoments),
// for each relay, on a page open shows (in view, its commands enabled) whose labels show every
// relay on, the state the old meter reported:
// - a Disconnect and Connect: Control decides from the kept state (it asks to switch off);
// - the user's edit to another address, a move to another connection, another identity: Control
//   asks nothing and sends no switch while the labels still show the old meter's states; it reads
//   the states and says it waits for them (also where the state goes while its question is open),
//   then decides from the new meter's states, unlike the old, once reported. A page the moment
//   made anew (the program's factory makes the frame anew at every moment) shows nothing of the
//   old meter and asks, as a page that received nothing, to switch on until the new meter's
//   states come.
inline void CheckTheMeterMoments(const std::function<Case()>& open, TFormDeviceLogic& logic, ScriptedPrompt& prompt)
{
    ASSERT_NE(logic.Connection, nullptr);
    for (const MeterMomentCase& moment : MeterMoments()) {
        SCOPED_TRACE(moment.name);
        Case c = open();
        ASSERT_TRUE(c.otherIdentity) << "no other identity to give the window";
        const QList<bool> allOn(c.coils, true), allOff(c.coils, false);
        c.reportCoils(allOn);
        Settle();
        ASSERT_FALSE(c.page->OutOfView());
        for (const Relay& relay : c.relays)
            ASSERT_EQ(relay.label->text(), QStringLiteral("ON"));
        // The caption the series asks its question under.
        c.takeRequests();
        prompt.answer(UserPrompt::Answer::No, SwitchQuestion(c.relays.first(), false));
        c.relays.first().button->click();
        ASSERT_EQ(prompt.pendingAnswers(), 0);
        const QString caption = prompt.records().last().caption;

        const QPointer<TDevicePage> before = c.page;
        ApplyMeterMoment(logic, *logic.Connection, moment.moment, [&c] { c.otherIdentity(1); });
        Settle();
        if (!moment.kept && moment.moment != MeterMoment::OtherIdentity) {
            // The user's moment: the window has not heard the meter behind it. Control waits for
            // its identity and sends nothing; the identity reply then names the new meter.
            if (before.isNull())
                c = open();
            Settle();
            c.takeRequests();
            prompt.answer(UserPrompt::Answer::Ok,
                          TFormDeviceLogic::NotReportedText(TFormDeviceLogic::IdentityWaitedFor(), true));
            c.relays.first().button->click();
            EXPECT_EQ(prompt.pendingAnswers(), 0) << "Control did not wait for the identity";
            EXPECT_EQ(c.takeRequests(), QStringList()) << "a request to a meter not identified";
            c.otherIdentity(1);
            Settle();
        }
        const bool madeAnew = before.isNull();
        if (madeAnew) {
            ASSERT_FALSE(moment.kept) << "the page went with the same meter";
            c = open();
            Settle();
        }
        ASSERT_TRUE(logic.Connection && logic.Connection->IsPolling());
        for (const Relay& relay : c.relays) {
            SCOPED_TRACE("relay " + relay.name.toStdString());
            ASSERT_TRUE(relay.button->isEnabled());
            if (moment.kept) {
                EXPECT_EQ(Switch(c, relay, false, prompt), SwitchWrite(c, relay, false)) << "the kept state";
            } else if (madeAnew) {
                EXPECT_EQ(relay.label->text(), QString());
                EXPECT_EQ(Switch(c, relay, true, prompt), SwitchWrite(c, relay, true));
            } else {
                EXPECT_EQ(relay.label->text(), QStringLiteral("ON")) << "the labels are not the case checked";
                ExpectItWaits(c, relay, prompt, caption);
            }
        }
        if (moment.kept)
            continue;
        // The new meter's states, unlike the old one's.
        c.reportCoils(allOff);
        Settle();
        for (const Relay& relay : c.relays)
            EXPECT_EQ(Switch(c, relay, true, prompt), SwitchWrite(c, relay, true)) << "the new meter's state";

        // The states go while the question is open (the page it was asked from leaves with its
        // frame once the question is answered): no switch goes.
        {
            const Relay& relay = c.relays.first();
            c.takeRequests();
            const QString told = TFormDeviceLogic::NotReportedText(RelayStatesWaitedFor(), true);
            // What the moment queues itself (a line edit's Connect: the page's reads) is set aside.
            prompt.answer(UserPrompt::Answer::Yes, SwitchQuestion(relay, true)).whileOpen([&] {
                ApplyMeterMoment(logic, *logic.Connection, moment.moment, [&c] { c.otherIdentity(2); });
                c.takeRequests();
            });
            prompt.answer(UserPrompt::Answer::Ok, told);
            relay.button->click();
            EXPECT_EQ(prompt.pendingAnswers(), 0) << "the switch went without a word";
            EXPECT_EQ(c.takeRequests(), QStringList{CoilsRead(c)}) << "a switch decided from states that went";
        }
        // The next row's window has heard its meter's identity again.
        if (moment.moment != MeterMoment::OtherIdentity) {
            c.otherIdentity(2);
            Settle();
        }
    }
}

}  // namespace RelayControl
