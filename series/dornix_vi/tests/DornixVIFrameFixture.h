#pragma once

#include "DornixVITestSupport.h"

#include "app/frmPModbus.h"
#include "series/dornix_vi/frmDornixVI.h"
#include "series/dornix_vi/frmQM_Base.h"
#include "tests/support/ScriptedPrompt.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// A page standing in for any page class of the series: it records what the frame calls on it
// and carries whatever named controls a test gives it.
class ViRecordingPage : public TFrameQM_Page {
public:
    ViRecordingPage(TFormDornixVI* owner, const char* pageClass)
        : TFrameQM_Page(owner)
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

    template <class T = QPushButton>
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

// A Dornix VI window with its own frame on a connection that may poll.
class DornixVIFrameFixture : public ::testing::Test {
protected:
    void Make(int model, const char* firmware = "3.50", bool polling = true, bool network = false)
    {
        form.reset();
        connection = std::make_unique<TFormPModbus>();
        connection->ConnectionName = QStringLiteral("COM4");
        connection->Started = polling;
        connection->IsNetwork = network;
        form = std::make_unique<TFormDornixVIForm>(nullptr, model, &TFormDeviceUI::Create<TFormDornixVI>);
        form->Connection = connection.get();
        form->FirmwareVersion = QString::fromLatin1(firmware);
        form->FormCreate();
    }

    TFormDornixVI* Frame() const { return static_cast<TFormDornixVI*>(form->UIFrame); }

    // Puts a recording page of the class in place of the page shown, as the page switch does,
    // without PageCreated (tests call what they examine).
    ViRecordingPage* Show(const char* pageClass, int pageIndex = 0)
    {
        delete Frame()->CurrentPage.data();
        auto* page = new ViRecordingPage(Frame(), pageClass);
        Frame()->CurrentPage = page;
        Frame()->PageIndex = pageIndex;
        return page;
    }

    void SetPolling(bool polling) { connection->Started = polling; }

    ViShell shell;
    ScriptedPrompt prompt;
    std::unique_ptr<TFormPModbus> connection;
    std::unique_ptr<TFormDornixVIForm> form;
};
