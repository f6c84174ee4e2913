#pragma once

// A series window with its own frame on a connection that may poll, and a recording page to put
// in place of the page shown: what the series' frame tests share.

#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

// A page standing in for any page class of the series: it records what the frame calls on it
// and carries whatever named controls a test gives it (DefaultControl when none is named).
template <class PageBase, class FrameT, class DefaultControl>
class RecordingPage : public PageBase {
public:
    RecordingPage(FrameT* owner, const char* pageClass)
        : PageBase(owner)
        , m_class(QString::fromLatin1(pageClass))
    {
    }
    QString PageClass() const override { return m_class; }
    void UpdateFromModel() override { calls << QStringLiteral("UpdateFromModel"); }
    void StoreToModel() override { calls << QStringLiteral("StoreToModel"); }
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override
    {
        calls << QStringLiteral("ShowBlock %1 %2").arg(start, 4, 16, QLatin1Char('0')).arg(words.size());
    }

    template <class T = DefaultControl>
    T* Add(const QString& name)
    {
        auto* control = new T(this);
        control->setObjectName(name);
        return control;
    }

    QStringList calls;

private:
    QString m_class;
};

template <class FormT, class FrameT, class PageT, class ShellT>
class SeriesFrameFixture : public ::testing::Test {
protected:
    void MakeWindow(int model, const char* firmware, bool polling, bool network)
    {
        form.reset();
        connection = std::make_unique<TFormPModbus>();
        connection->ConnectionName = QStringLiteral("COM4");
        connection->Started = polling;
        connection->IsNetwork = network;
        form = std::make_unique<FormT>(nullptr, model, &TFormDeviceUI::Create<FrameT>);
        form->Connection = connection.get();
        form->FirmwareVersion = QString::fromLatin1(firmware);
        // A window made with a firmware has heard its meter's identity; one without has not.
        if (*firmware)
            form->IdentityText = QStringLiteral("identified");
        form->FormCreate();
        StopFirstShow(form.get());
    }

    FrameT* Frame() const { return static_cast<FrameT*>(form->UIFrame); }

    // Puts a recording page of the class in place of the page shown, as the page switch does,
    // without PageCreated (tests call what they examine).
    PageT* Show(const char* pageClass, int pageIndex = 0)
    {
        delete Frame()->CurrentPage.data();
        auto* page = new PageT(Frame(), pageClass);
        Frame()->CurrentPage = page;
        Frame()->PageIndex = pageIndex;
        return page;
    }

    ShellT shell;
    ScriptedPrompt prompt;
    std::unique_ptr<TFormPModbus> connection;
    std::unique_ptr<FormT> form;
};
