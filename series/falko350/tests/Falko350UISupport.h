#pragma once

#include "device/frmPModbus.h"
#include "series/falko350/frmFK36_RTMetering.h"
#include "series/falko350/frmFK38_DataLog.h"
#include "series/falko350/frmFK38_DataLogSettings.h"
#include "series/falko350/frmFK38_RTMetering.h"
#include "series/falko350/frmFK3_ChangePassword.h"
#include "series/falko350/frmFK3_DeviceInfo.h"
#include "series/falko350/frmFK3_GeneralSettings.h"
#include "series/falko350/frmFalko350.h"
#include "series/falko350/frmFalko350Form.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

// A DC device window with its own frame on a connection that polls, built as an
// identification leaves it: for the model, firmware and data log reported.
class FalkoWindowTest : public ::testing::Test {
protected:
    using Form = TFormFalko350Form;

    void Make(int model, const char* firmware = "2.11", bool hasDataLog = true, bool network = false)
    {
        form.reset();
        connection = std::make_unique<TFormPModbus>();
        connection->ConnectionName = QStringLiteral("COM4");
        connection->IsNetwork = network;
        connection->Started = true;
        form = std::make_unique<Form>(nullptr, model, &TFormDeviceUI::Create<TFormFalko350>);
        form->FormCreate();
        form->resize(1000, 700);
        form->DeviceAddress = 3;
        form->Connection = connection.get();
        form->FirmwareVersion = QLatin1String(firmware);
        // A window built with a firmware has heard its meter's identity; one without has not.
        if (*firmware)
            form->IdentityText = QStringLiteral("identified");
        form->HasDataLog = hasDataLog;
        form->DataLogReading = true;
        form->FreeDeviceUI();
        form->ShowDeviceUI();
        StopFirstShow(form.get());
    }

    TFormFalko350* Frame() const { return qobject_cast<TFormFalko350*>(form->UIFrame); }

    // Shows the page of a node as a click on it does; the page's reads are dropped.
    template <class T>
    T* Open(const char* caption, bool settings = false)
    {
        QTreeWidget* tree = settings ? Frame()->TreeViewSettings : Frame()->TreeViewData;
        Frame()->PageControlIndex->setCurrentIndex(settings ? 1 : 0);
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(tree, QLatin1String(caption));
        EXPECT_TRUE(node) << caption;
        tree->setCurrentItem(nullptr);
        tree->setCurrentItem(node);
        pageReads = form->PageQueue;
        form->PageQueue.clear();
        return qobject_cast<T*>(Frame()->CurrentPage.data());
    }

    // The meter holds what the model says: each read the page shown asked for when it opened is
    // answered with the words the writes (function 16 requests) put in its registers, 0 where they
    // put none. The page then shows what the meter reported, and its commands write from it.
    // held: registers the meter holds beside them.
    void AnswerPageReads(const QStringList& writes, QHash<uint16_t, uint16_t> held = {})
    {
        for (const QString& write : writes) {
            const QStringList bytes = write.split(u',');
            if (bytes.size() < 7 || bytes[1] != QLatin1String("10"))
                continue;
            const uint16_t start = uint16_t((bytes[2] + bytes[3]).toUInt(nullptr, 16));
            const int count = int((bytes[4] + bytes[5]).toUInt(nullptr, 16));
            for (int k = 0; k < count && 8 + 2 * k < bytes.size(); ++k)
                held.insert(uint16_t(start + k), uint16_t((bytes[7 + 2 * k] + bytes[8 + 2 * k]).toUInt(nullptr, 16)));
        }
        for (const QString& read : std::exchange(pageReads, {})) {
            const QStringList bytes = read.split(u',');
            if (bytes.size() < 6 || bytes[1] != QLatin1String("03"))
                continue;
            const uint16_t start = uint16_t((bytes[2] + bytes[3]).toUInt(nullptr, 16));
            QList<uint16_t> words;
            for (int k = 0; k < int((bytes[4] + bytes[5]).toUInt(nullptr, 16)); ++k)
                words << held.value(uint16_t(start + k), 0);
            form->F03Response(start, words);
        }
    }
    QStringList pageReads;

    template <class T = QLabel>
    T* Find(const char* name) const
    {
        return Frame()->CurrentPage ? Frame()->CurrentPage->findChild<T*>(QLatin1String(name)) : nullptr;
    }
    QString Text(const char* name) const
    {
        auto* label = Find<QLabel>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }

    PinnedLocale locale;
    ScriptedPrompt prompt;
    std::unique_ptr<TFormPModbus> connection;
    std::unique_ptr<Form> form;
};
