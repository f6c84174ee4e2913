#include "device/ChildLookup.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// A page's rows can be rebuilt while the page lives (an input renamed, a list refilled): the
// lookup never hands out a control that is gone, and a name that has no control yet is found
// once it is made.
TEST(ChildLookup, FindsControlsMadeLaterAndNeverOneThatIsGone)
{
    QWidget page;
    ChildLookup lookup(&page);
    EXPECT_EQ(lookup.find<QLabel>(QStringLiteral("LabelName1")), nullptr);

    auto* first = new QLabel(&page);
    first->setObjectName(QStringLiteral("LabelName1"));
    EXPECT_EQ(lookup.find<QLabel>(QStringLiteral("LabelName1")), first);

    delete first;
    EXPECT_EQ(lookup.find<QLabel>(QStringLiteral("LabelName1")), nullptr);
    auto* second = new QLabel(&page);
    second->setObjectName(QStringLiteral("LabelName1"));
    EXPECT_EQ(lookup.find<QLabel>(QStringLiteral("LabelName1")), second);

    // Asked for as another class, the name gives what the tree holds of that class.
    EXPECT_EQ(lookup.find<QLineEdit>(QStringLiteral("LabelName1")), nullptr);
    EXPECT_EQ(lookup.find<QWidget>(QStringLiteral("LabelName1")), second);

    // Another page: nothing of the first is remembered.
    QWidget other;
    lookup.reset(&other);
    EXPECT_EQ(lookup.find<QLabel>(QStringLiteral("LabelName1")), nullptr);
}
