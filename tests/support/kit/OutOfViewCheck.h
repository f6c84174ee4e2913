#pragma once

// What the series' out-of-view tests share: a reading page fed the blocks it polls, once in view
// all along and once while out of view, must show the same texts once it is in view again, and
// while out of view it must show nothing new and format nothing for its value labels.

#include "device/DevicePage.h"
#include "device/KeptStates.h"
#include "device/ValueLabel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <utility>

namespace OutOfView {

// A block a page polls: its start and word count.
struct BlockShape {
    uint16_t start;
    int count;
};

// One feed: blocks with their words, in the order they come.
using Feed = QList<std::pair<uint16_t, QList<uint16_t>>>;

// A device form's logging values as one text: what its blocks feed besides the page's texts.
template <class Form>
std::function<QString()> LogValuesOf(const Form* form)
{
    return [form] {
        QStringList values;
        for (const auto& category : form->LogValues)
            for (double v : category)
                values << QString::number(v);
        return values.join(u',');
    };
}

inline void Settle()
{
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::sendPostedEvents();
}

// A word read as a character stays out of the scripts the test fonts cannot shape, also a
// character a page makes of one register's low byte and the next one's high byte.
inline uint16_t ShapedWord(uint16_t word)
{
    const auto unshaped = [](int byte) { return (byte >= 0x05 && byte <= 0x1F) || (byte >= 0xA8 && byte <= 0xAB); };
    if (unshaped(word >> 8))
        word ^= 0x4000;
    if (unshaped(word & 0xFF))
        word ^= 0x0040;
    return word;
}

// One block of the shape with seeded words: as often the meter's extremes and small numbers as
// any word; coil and input states as a reply gives them, each as often off as on.
inline QList<uint16_t> RandomBlock(const BlockShape& shape, std::mt19937& random)
{
    QList<uint16_t> words;
    for (int i = 0; i < shape.count; ++i) {
        if (shape.start == CoilStatesKey || shape.start == InputStatesKey) {
            words << uint16_t(random() % 2);
            continue;
        }
        switch (random() % 4) {
        case 0:
            words << uint16_t(random() % 10);
            break;
        case 1:
            words << uint16_t(random() % 1000);
            break;
        default:
            words << ShapedWord(uint16_t(random()));
            break;
        }
    }
    return words;
}

// Every block of the shapes, seeded; with unlike, each block differs from the one of its start
// there (a few states drawn alike would show as they did).
inline Feed RandomFeed(const QList<BlockShape>& shapes, std::mt19937& random, const Feed* unlike = nullptr)
{
    Feed feed;
    for (const BlockShape& shape : shapes) {
        QList<uint16_t> words = RandomBlock(shape, random);
        if (unlike)
            for (const auto& [start, other] : *unlike)
                if (start == shape.start)
                    while (words == other)
                        words = RandomBlock(shape, random);
        feed.append({shape.start, words});
    }
    return feed;
}

// What a page shows: every label's text and every list cell, by the control's object name. A
// value label hidden on the page (by the wiring, on a tab not shown) counts with the text it was
// given, which it shows once shown.
inline QStringList ShownTexts(const QWidget* page)
{
    QStringList texts;
    for (const QLabel* label : page->findChildren<QLabel*>()) {
        const auto* value = qobject_cast<const TValueLabel*>(label);
        texts << label->objectName() + u'=' + (value && !value->isVisibleTo(page) ? value->GivenText() : label->text());
    }
    for (const QTreeWidget* list : page->findChildren<QTreeWidget*>())
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            for (int c = 0; c < list->columnCount(); ++c)
                texts << QStringLiteral("%1[%2,%3]=%4").arg(list->objectName()).arg(r).arg(c).arg(list->topLevelItem(r)->text(c));
    return texts;
}

// The value labels shown on the page holding a text they were given but have not shown.
inline QStringList WaitingLabels(const QWidget* page)
{
    QStringList names;
    for (const TValueLabel* label : page->findChildren<TValueLabel*>())
        if (label->Waiting() && label->isVisibleTo(page))
            names << label->objectName();
    return names;
}

// The texts the value labels were given last, shown or waiting (a label out of view on a page in
// view, on a tab not shown, waits too).
inline QStringList GivenTexts(const QWidget* page)
{
    QStringList texts;
    for (const TValueLabel* label : page->findChildren<TValueLabel*>())
        texts << label->objectName() + u'=' + label->GivenText();
    return texts;
}

// One reading page of a series under the check.
struct Case {
    // Feeds one block as the meter's reply (through the logic form, as polling does).
    std::function<void(uint16_t, const QList<uint16_t>&)> reply;
    // The page shown, in a window that is shown.
    TDevicePage* page = nullptr;
    // What the blocks feed besides the page's texts (the logic form's state, its logging values);
    // it must follow every block at once, in view or not.
    std::function<QString()> state;
    // Fed before the blocks (in view), and after them: blocks that change how the page's blocks
    // read (a ratio, a reading mode), which must not change how the blocks kept before them read.
    Feed setUp;
    // Fed after the blocks: a block that changes how the page's blocks read (a ratio, a reading
    // mode), which must not change how the blocks kept before it read.
    Feed then;
    // Extra things the page shows (charts), compared as texts.
    std::function<QStringList()> shown;
};

// Feeds: the set-up, first, then in view second, third and the change (the reference); the set-up
// and first again, then out of view second, third and the set-up once more: nothing shown changes
// and no value label is given a text (nothing is formatted); then the change: the state follows at once; once in view
// the page shows exactly the reference.
inline void Check(const Case& c, const QList<BlockShape>& shapes, std::mt19937& random)
{
    // The third unlike the first, so that what the page shows in the end is not what it showed
    // before it left the view.
    const Feed first = RandomFeed(shapes, random), second = RandomFeed(shapes, random),
               third = RandomFeed(shapes, random, &first);
    const auto feed = [&](const Feed& blocks) {
        for (const auto& [start, words] : blocks)
            c.reply(start, words);
        Settle();
    };
    const auto shown = [&] { return ShownTexts(c.page) + (c.shown ? c.shown() : QStringList()); };
    const auto state = [&] { return c.state ? c.state() : QString(); };

    Settle();
    ASSERT_FALSE(c.page->OutOfView());
    feed(c.setUp);
    feed(first);
    feed(second);
    feed(third);
    feed(c.then);
    const QStringList reference = shown();
    const QString referenceState = state();
    // Labels out of view on the page in view (a part scrolled away) wait in either run.
    const QStringList referenceWaiting = WaitingLabels(c.page);

    feed(c.setUp);
    feed(first);
    const QStringList before = shown(), beforeGiven = GivenTexts(c.page);
    ASSERT_NE(before, reference) << "the blocks show nothing";
    c.page->hide();
    Settle();
    ASSERT_TRUE(c.page->OutOfView());
    feed(second);
    feed(third);
    // The blocks that change how the page's blocks read, again with the words they have (a meter
    // sends them so until they change), change nothing: the kept blocks stay kept.
    feed(c.setUp);
    EXPECT_EQ(shown(), before) << "a block out of view changed what the page shows";
    EXPECT_EQ(GivenTexts(c.page), beforeGiven) << "a block out of view was formatted for its labels";
    // The change formats the kept blocks first (their texts wait); nothing else.
    feed(c.then);
    EXPECT_EQ(state(), referenceState) << "what a block feeds besides the page waited for the page";
    c.page->show();
    Settle();
    EXPECT_FALSE(c.page->OutOfView());
    EXPECT_EQ(shown(), reference) << "once in view the page does not show what it would have shown";
    EXPECT_EQ(WaitingLabels(c.page), referenceWaiting);
}

// A workspace as the main window's: the device window beside another window, which a way back
// into view lays over it, maximises over it or moves away. Its scroll bars show as needed, so it
// can also be scrolled away from the device window. The device window is the test's: it leaves
// the workspace with it.
class Workspace {
public:
    explicit Workspace(QWidget* deviceWindow)
        : m_deviceWindow(deviceWindow)
    {
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area.resize(1300, 800);
        device = area.addSubWindow(deviceWindow);
        NewOther();
        Reset();
    }
    ~Workspace()
    {
        if (m_deviceWindow) {
            m_deviceWindow->hide();
            m_deviceWindow->setParent(nullptr);
        }
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // Both windows shown normal side by side, the workspace scrolled to its start.
    void Reset()
    {
        if (!other)
            NewOther();
        device->showNormal();
        device->setGeometry(0, 0, 1100, 700);
        other->showNormal();
        other->setGeometry(Beside());
        area.horizontalScrollBar()->setValue(0);
        area.verticalScrollBar()->setValue(0);
    }
    // The other window (anew after one was closed) over the whole workspace, on top.
    void LayOver()
    {
        if (!other)
            NewOther();
        other->show();
        other->setGeometry(area.viewport()->rect());
        other->raise();
    }
    void NewOther()
    {
        other = area.addSubWindow(new QWidget);
        other->setWindowTitle(QStringLiteral("other"));
    }
    QRect Beside() const { return {1110, 0, 180, 120}; }

    QMdiArea area;
    QMdiSubWindow* device = nullptr;
    QPointer<QMdiSubWindow> other;

private:
    QPointer<QWidget> m_deviceWindow;
};

// A way out of view and back into it: what the user does, or what another window does.
struct Way {
    const char* name;
    std::function<void(Workspace&, QWidget* page)> leave, back;
};

// Every way a page of a device window leaves the view and comes back into it.
inline const QList<Way>& Ways()
{
    static const QList<Way> ways = {
        {"laid over and closed", [](Workspace& w, QWidget*) { w.LayOver(); },
         [](Workspace& w, QWidget*) {
             w.other->close();
             w.other = nullptr;
         }},
        {"laid over and moved away", [](Workspace& w, QWidget*) { w.LayOver(); },
         [](Workspace& w, QWidget*) { w.other->setGeometry(w.Beside()); }},
        {"maximised over and restored", [](Workspace& w, QWidget*) { w.other->showMaximized(); },
         [](Workspace& w, QWidget*) { w.other->showNormal(); }},
        {"maximised over and minimised", [](Workspace& w, QWidget*) { w.other->showMaximized(); },
         [](Workspace& w, QWidget*) { w.other->showMinimized(); }},
        {"minimised and restored", [](Workspace& w, QWidget*) { w.device->showMinimized(); },
         [](Workspace& w, QWidget*) { w.device->showNormal(); }},
        {"hidden and shown", [](Workspace&, QWidget* page) { page->hide(); },
         [](Workspace&, QWidget* page) { page->show(); }},
        {"scrolled away and back",
         [](Workspace& w, QWidget*) {
             // A window far right gives the workspace room to scroll the device window away.
             w.other->setGeometry(3000, 0, 180, 120);
             Settle();
             w.area.horizontalScrollBar()->setValue(w.area.horizontalScrollBar()->maximum());
         },
         [](Workspace& w, QWidget*) { w.area.horizontalScrollBar()->setValue(0); }},
    };
    return ways;
}

// Runs the page's own cover check (its period is 0 in these tests) and what it shows.
inline void RunCoverCheck()
{
    Settle();
    QCoreApplication::processEvents();
    Settle();
}

}  // namespace OutOfView
