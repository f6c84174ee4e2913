#pragma once

#include "DornixZTestSupport.h"

#include "series/dornix_z/frmQZ_Page.h"
#include "tests/support/RegisterWords.h"
#include "tests/support/kit/FirstShowTimers.h"

#include <QLabel>
#include <QTest>
#include <QTreeWidget>


// A Dornix-Z window with its real frame, shown once (page 0); the queues start empty.
class ZPageFixture : public DornixZFixture {
protected:
    void SetUp() override { Make(4); }

    void Make(int modelNumber, bool network = false)
    {
        DornixZFixture::Make(modelNumber, network, &TFormDeviceUI::Create<TFormDornixZ>);
        // The meter has told its identity: its pages' commands go through the write gate.
        MarkIdentified();
        Frame()->TimerOnShowTimer();
        form->PageQueue.clear();
        form->LogQueue.clear();
    }

    TFormDornixZ* Frame() const { return static_cast<TFormDornixZ*>(form->UIFrame); }

    // A window shown at its address that knows nothing of its meter.
    void ShowUnheardWindow()
    {
        Make(4);
        form->ForgetMeterReports();
        StopFirstShow(form.get());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // Selects the page's node as a user would; its one-shot reads are dropped.
    template <class T = TFrameQZ_Page>
    T* Show(int pageId)
    {
        QTreeWidget* tree = pageId <= 42 ? Frame()->TreeViewData : Frame()->TreeViewSettings;
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(tree, TFormDornixZ::PagePath(pageId));
        EXPECT_NE(node, nullptr) << pageId;
        tree->setCurrentItem(node);
        form->PageQueue.clear();
        return qobject_cast<T*>(Frame()->CurrentPage.data());
    }

    QLabel* Label(const QString& name) const
    {
        return Frame()->CurrentPage ? Frame()->CurrentPage->findChild<QLabel*>(name) : nullptr;
    }
    QString Text(const QString& name) const
    {
        const QLabel* label = Label(name);
        return label ? label->text() : QStringLiteral("<no label>");
    }

    void Reply(uint16_t start, const QList<uint16_t>& words) { form->F03Response(start, words); }

};

// An IEEE single as the two words a meter sends, high word first.
inline QList<uint16_t> ZFloatWords(float value) { return SingleWords(value); }

// A 32-bit value as two words, high word first.
inline QList<uint16_t> ZPair(uint32_t value) { return {uint16_t(value >> 16), uint16_t(value & 0xFFFF)}; }
