#pragma once

// What the series' out-of-view tests share: a reading page fed the blocks it polls, once in view
// all along and once while out of view, must show the same texts once it is in view again, and
// while out of view it must show nothing new and format nothing for its value labels.

#include "device/DevicePage.h"
#include "device/ValueLabel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QList>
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

// Every block of the shapes with seeded words: as often the meter's extremes and small numbers
// as any word.
inline Feed RandomFeed(const QList<BlockShape>& shapes, std::mt19937& random)
{
    Feed feed;
    for (const BlockShape& shape : shapes) {
        QList<uint16_t> words;
        for (int i = 0; i < shape.count; ++i) {
            switch (random() % 4) {
            case 0:
                words << uint16_t(random() % 10);
                break;
            case 1:
                words << uint16_t(random() % 1000);
                break;
            default: {
                uint16_t word = uint16_t(random());
                // A word read as a character stays out of the scripts the test fonts cannot shape.
                const int high = word >> 8;
                if ((high >= 0x05 && high <= 0x1F) || (high >= 0xA8 && high <= 0xAB))
                    word ^= 0x4000;
                words << word;
                break;
            }
            }
        }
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
    const Feed first = RandomFeed(shapes, random), second = RandomFeed(shapes, random),
               third = RandomFeed(shapes, random);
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

}  // namespace OutOfView
