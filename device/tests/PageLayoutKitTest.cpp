// The layout parts of the page kit: the sector bar and its scale, a list's design height, a
// group that fills the column, a scroll area that follows its content, and the text-size rule
// for controls styled by a style sheet.

#include "device/PageColumn.h"
#include "device/PageTextSize.h"
#include "device/ReportList.h"
#include "device/SectorBar.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
}

struct ScaleCase {
    int maximum;
    QList<int> marks;
    QList<int> hidden;
};

TEST(SectorBarTest, EveryShownMarkStandsUnderTheBarPositionItNames)
{
    const ScaleCase cases[] = {
        {63, {0, 10, 20, 30, 40, 50, 60, 63}, {}},
        // The newer scale reuses six of the eight marks and hides the other two.
        {100, {0, 20, 40, 60, 80, 100, 60, 63}, {6, 7}},
    };
    for (const ScaleCase& row : cases) {
        for (int width : {300, 640}) {
            QWidget window;
            auto* column = new QVBoxLayout(&window);
            auto* bar = new TSectorBar(&window);
            bar->setMaximum(row.maximum);
            bar->setTickPosition(QSlider::TicksBelow);
            auto* scale = new TSectorScale(bar, &window);
            for (int i = 0; i < row.marks.size(); ++i)
                scale->AddMark(QStringLiteral("Mark%1").arg(i), row.marks[i]);
            for (int i : row.hidden)
                scale->Marks()[i]->hide();
            column->addWidget(bar);
            column->addWidget(scale);
            window.resize(width, 80);
            window.show();
            Settle();
            for (int i = 0; i < row.marks.size(); ++i) {
                if (row.hidden.contains(i))
                    continue;
                const QLabel* mark = scale->Marks()[i];
                const int under = bar->mapTo(&window, QPoint(bar->PositionOf(row.marks[i]), 0)).x();
                const QRect shown(mark->mapTo(&window, QPoint(0, 0)), mark->size());
                SCOPED_TRACE(testing::Message() << "max " << row.maximum << ", width " << width << ", mark " << row.marks[i]);
                // Centred on its position, or held inside the scale at either end.
                EXPECT_TRUE(std::abs(shown.center().x() - under) <= 1 || shown.left() == scale->mapTo(&window, QPoint(0, 0)).x()
                            || shown.right() == scale->mapTo(&window, QPoint(scale->width() - 1, 0)).x());
                EXPECT_LE(shown.left(), under);
                EXPECT_GE(shown.right(), under);
            }
            // The ends of the bar are the ends of the scale's range.
            EXPECT_LT(bar->PositionOf(0), bar->PositionOf(row.maximum / 2));
            EXPECT_LT(bar->PositionOf(row.maximum / 2), bar->PositionOf(row.maximum));
        }
    }
}

TEST(SectorBarTest, TheSelectionCoversTheSectorsOfThisLog)
{
    QWidget window;
    auto* bar = new TSectorBar(&window);
    bar->setMaximum(100);
    bar->resize(400, 30);
    window.show();
    EXPECT_TRUE(bar->SelectionRect().isEmpty()) << "nothing selected before the model is shown";
    bar->SetSelection(30, 55);
    const QRect selection = bar->SelectionRect();
    EXPECT_EQ(selection.left(), bar->PositionOf(30));
    EXPECT_EQ(selection.right() + 1, bar->PositionOf(55));
    bar->SetSelection(55, 55);
    EXPECT_TRUE(bar->SelectionRect().isEmpty()) << "a log of no sectors";
}

TEST(ReportListTest, DesignHeightIsTheLeastHeightAndScalesWithTheTextSize)
{
    for (int points : {8, 16, 24}) {
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        QTreeWidget* list = NewReportList(&page, QStringLiteral("ListViewSOE"));
        SetDesignHeight(list, 330);
        column->addWidget(list);
        column->addStretch(1);
        auto* buttons = new QLabel(QStringLiteral("buttons"), &page);
        column->addWidget(buttons);
        FillColumnWith(column, list);
        ApplyTextSize(&page, points);
        page.resize(600, 400 * points / 8 + 300);
        page.show();
        Settle();
        SCOPED_TRACE(points);
        EXPECT_GE(list->height(), 330 * points / 8);
        // The list takes the room; the buttons stay below it, at the bottom.
        EXPECT_GE(list->height(), page.height() - buttons->height() - 60);
        EXPECT_GE(buttons->y(), list->geometry().bottom());
    }
}

TEST(ScrollAreaTest, ContentGrowsWhenItsTextsGrowAfterItWasShown)
{
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* value = new QLabel(content);
    column->addWidget(value);
    area.setWidget(content);
    KeepFittedToContent(&area);
    area.resize(200, 100);
    area.show();
    Settle();
    value->setText(QStringLiteral("a value far wider than the window it is shown in, 113077539.8 kWh"));
    Settle();
    EXPECT_GE(value->width(), value->sizeHint().width()) << "the value is shown whole; the area scrolls";
}

TEST(PageTextSizeTest, ControlsStyledBySheetsTakeThePageSize)
{
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* caption = new QLabel(QStringLiteral("Volts AN"), &page);
    auto* value = new QLabel(QStringLiteral("230.4 V"), &page);
    value->setStyleSheet(QStringLiteral("QLabel { color: blue; }"));
    column->addWidget(caption);
    column->addWidget(value);
    // Polished while the page was built: the sheet fixes its font then.
    value->ensurePolished();
    ApplyTextSize(&page, 24);
    page.ensurePolished();
    EXPECT_EQ(caption->font().pointSize(), 24);
    EXPECT_EQ(value->font().pointSize(), 24);
}

} // namespace
