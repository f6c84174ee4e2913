#pragma once

#include "DornixZTestSupport.h"

#include "series/dornix_z/frmDornixZPages.h"

#include <QLabel>
#include <QTreeWidget>

#include <cstring>

// A Dornix-Z window with its real frame, shown once (page 0), registered with a connection that
// polls; the queues start empty.
class ZPageFixture : public ::testing::Test {
protected:
    void SetUp() override { Make(4); }

    void Make(int modelNumber, bool network = false)
    {
        form.reset();
        connection = std::make_unique<TFormPModbus>();
        connection->ConnectionName = QStringLiteral("COM4");
        connection->IsNetwork = network;
        connection->Started = true;
        form = std::make_unique<TFormDornixZForm>(nullptr, modelNumber, &TFormDeviceUI::Create<TFormDornixZ>);
        form->FormCreate();
        form->DeviceAddress = 0x1C;
        form->Connection = connection.get();
        form->AddressChangePauseMs = 0;
        Frame()->TimerOnShowTimer();
        form->PageQueue.clear();
        form->LogQueue.clear();
    }

    TFormDornixZ* Frame() const { return static_cast<TFormDornixZ*>(form->UIFrame); }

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

    ZShell shell;
    ScriptedPrompt prompt;
    PinnedLocale locale;
    std::unique_ptr<TFormPModbus> connection;
    std::unique_ptr<TFormDornixZForm> form;
};

// An IEEE single as the two words a meter sends, high word first.
inline QList<uint16_t> ZFloatWords(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return {uint16_t(bits >> 16), uint16_t(bits & 0xFFFF)};
}

// A 32-bit value as two words, high word first.
inline QList<uint16_t> ZPair(uint32_t value) { return {uint16_t(value >> 16), uint16_t(value & 0xFFFF)}; }
