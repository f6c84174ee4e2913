#include "series/falko350/frmFalko350.h"

#include "app/frmPModbus.h"
#include "series/falko350/frmFalko350Form.h"
#include "series/falko350/tests/Falko350TestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPrompt.h"

#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Form = TFormFalko350Form;

QStringList Captions(const QTreeWidget* tree)
{
    QStringList captions;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        captions << tree->topLevelItem(i)->text(0);
    return captions;
}

// A DC device window with its own frame, on a connection that polls.
class Falko350FrameTest : public ::testing::Test {
protected:
    void Make(int model, const char* firmware, bool hasDataLog)
    {
        form.reset();
        connection = std::make_unique<TFormPModbus>();
        connection->ConnectionName = QStringLiteral("COM4");
        connection->Started = true;
        form = std::make_unique<Form>(nullptr, model, &TFormDeviceUI::Create<TFormFalko350>);
        form->FormCreate();
        form->DeviceAddress = 3;
        form->Connection = connection.get();
        // As an identification leaves the window: the frame is built anew for what was reported.
        form->FirmwareVersion = QLatin1String(firmware);
        form->HasDataLog = hasDataLog;
        form->DataLogReading = true;
        form->FreeDeviceUI();
        form->ShowDeviceUI();
    }

    TFormFalko350* Frame() const { return qobject_cast<TFormFalko350*>(form->UIFrame); }

    QString PageText() const
    {
        auto* label = Frame()->CurrentPage ? Frame()->CurrentPage->findChild<QLabel*>(QStringLiteral("LabelPageCaption"))
                                           : nullptr;
        return label ? label->text() : QString();
    }

    void Select(QTreeWidget* tree, const QString& caption)
    {
        if (tree == Frame()->TreeViewSettings)
            Frame()->PageControlIndex->setCurrentIndex(1);
        tree->setCurrentItem(TFormDeviceUI::FindNodeByPath(tree, caption));
    }

    ScriptedPrompt prompt;
    std::unique_ptr<TFormPModbus> connection;
    std::unique_ptr<Form> form;
};

TEST_F(Falko350FrameTest, TreesShowTheDataLogOnlyForA380WithOne)
{
    const struct {
        int model;
        const char* firmware;
        bool hasDataLog;
        QStringList readings;
        QStringList settings;
    } rows[] = {
        {0, "2.11", true, {"Real-Time Metering", "Device Information"}, {"General"}},
        {1, "2.00", true, {"Real-Time Metering", "Device Information"}, {"General"}},
        {1, "2.01", false, {"Real-Time Metering", "Device Information"}, {"General"}},
        {1, "2.01", true, {"Real-Time Metering", "Data Log", "Device Information"}, {"General", "Data Log"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.model) + row.firmware + (row.hasDataLog ? " with log" : ""));
        Make(row.model, row.firmware, row.hasDataLog);
        ASSERT_NE(Frame(), nullptr);
        EXPECT_EQ(Captions(Frame()->TreeViewData), row.readings);
        EXPECT_EQ(Captions(Frame()->TreeViewSettings), row.settings);
        EXPECT_FALSE(form->DataLogReading) << "a new frame ends any retrieval";
    }
}

TEST_F(Falko350FrameTest, NodesShowTheirPagesAndQueueTheirReads)
{
    Make(1, "2.11", true);
    Frame()->TimerOnShowTimer();  // the first show
    EXPECT_EQ(Frame()->PageIndex, Form::PageRealTime);
    EXPECT_EQ(PageText(), QStringLiteral("Real-Time Metering"));
    EXPECT_EQ(Frame()->LabelSheetPath->text(), QStringLiteral("Readings > Real-Time Metering"));
    EXPECT_EQ(form->LogQueue, QStringList{QStringLiteral("99,03,F0,00,00,09")}) << "a frame built while polling";

    const struct {
        bool settings;
        const char* node;
        int page;
        QStringList reads;
    } rows[] = {
        {false, "Device Information", Form::PageDeviceInfo,
         {"01,03,F0,00,00,09", "01,03,F0,40,00,10", "01,03,F2,00,00,0A"}},
        {false, "Data Log", Form::PageDataLog, {"01,03,05,00,00,25"}},
        {true, "General", Form::PageGeneralSettings, {"01,03,01,00,00,22", "01,03,01,25,00,01", "01,03,01,2A,00,06"}},
        {true, "Data Log", Form::PageDataLogSettings, {"01,03,05,00,00,25"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.node);
        form->PageQueue.clear();
        Select(row.settings ? Frame()->TreeViewSettings : Frame()->TreeViewData, QLatin1String(row.node));
        EXPECT_EQ(Frame()->PageIndex, row.page);
        EXPECT_EQ(PageText(), QLatin1String(row.node));
        EXPECT_EQ(Frame()->LabelSheetPath->text(),
                  QLatin1String(row.settings ? "Settings > " : "Readings > ") + QLatin1String(row.node));
        EXPECT_EQ(form->PageQueue, row.reads);
    }

    // The page of a settings group sent from the menu is shown without reading it.
    form->PageQueue.clear();
    Frame()->SelectSettingsPath(QStringLiteral("General"));
    EXPECT_EQ(Frame()->PageIndex, Form::PageGeneralSettings);
    EXPECT_TRUE(form->PageQueue.isEmpty());

    EXPECT_EQ(Frame()->CreatePage(7), nullptr);
    form->DataLogReading = true;
    connection->Started = false;
    form->NotifyCommState();
    EXPECT_FALSE(form->DataLogReading) << "a stopped connection ends a retrieval";
}

}  // namespace
