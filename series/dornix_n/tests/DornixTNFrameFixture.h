#pragma once

#include "DornixTNModelFill.h"
#include "DornixTNTestSupport.h"

#include "app/frmPModbus.h"
#include "series/dornix_n/frmDornixTN.h"
#include "series/dornix_n/frmQN_Page.h"
#include "tests/support/ScriptedPrompt.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// The data words of a write, as numbers.
inline QList<int> WordsOf(const QString& write)
{
    const QStringList bytes = write.split(',').mid(7);
    QList<int> words;
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        words << (bytes[i].toInt(nullptr, 16) << 8 | bytes[i + 1].toInt(nullptr, 16));
    return words;
}

// "01,10,19,00,00,11,22" -> "1900"; "01,03,19,00,00,11" -> "r1900x11".
inline QStringList Shapes(const QStringList& requests)
{
    QStringList shapes;
    for (const QString& r : requests) {
        const QString start = r.mid(6, 2) + r.mid(9, 2);
        shapes << (r.mid(3, 2) == "03" ? "r" + start + "x" + r.mid(15, 2) : start);
    }
    return shapes;
}

// A page standing in for any page class of the series: it records what the frame calls on it
// and carries whatever named controls a test gives it.
class TNRecordingPage : public TFrameQN_Page {
public:
    TNRecordingPage(TFormDornixTN* owner, const char* pageClass)
        : TFrameQN_Page(owner)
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

    template <class T = QLabel>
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

// A Dornix-N window with its own frame on a connection that may poll.
class DornixTNFrameFixture : public ::testing::Test {
protected:
    void Make(int model, const char* firmware = "3.01", bool polling = true, bool network = false)
    {
        form.reset();
        connection = std::make_unique<TFormPModbus>();
        connection->ConnectionName = QStringLiteral("COM4");
        connection->Started = polling;
        connection->IsNetwork = network;
        form = std::make_unique<TFormDornixTNForm>(nullptr, model, &TFormDeviceUI::Create<TFormDornixTN>);
        form->Connection = connection.get();
        form->FirmwareVersion = QString::fromLatin1(firmware);
        form->FormCreate();
    }

    // A settings model every writer converts, with the baud rates of the lists, the device at
    // address 9 and an empty page queue.
    void FillSettings()
    {
        FillTNModel(form->Settings, QStringLiteral("9"));
        form->Settings.SetText("Baudrate", "9600");
        form->Settings.SetText("Baudrate2", "19200");
        form->PageQueue.clear();
    }

    TFormDornixTN* Frame() const { return static_cast<TFormDornixTN*>(form->UIFrame); }

    // Puts a recording page of the class in place of the page shown, as the page switch does,
    // without PageCreated (tests call what they examine).
    TNRecordingPage* Show(const char* pageClass, int pageIndex = 0)
    {
        delete Frame()->CurrentPage.data();
        auto* page = new TNRecordingPage(Frame(), pageClass);
        Frame()->CurrentPage = page;
        Frame()->PageIndex = pageIndex;
        return page;
    }

    // Shows the page of an index through the frame (PageCreated included) as the page class T.
    template <class T>
    T* Open(int pageIndex)
    {
        Frame()->ShowPage(pageIndex);
        return qobject_cast<T*>(Frame()->CurrentPage.data());
    }

    QString Text(const char* name) const
    {
        auto* label = Frame()->Control<QLabel>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }

    TNShell shell;
    ScriptedPrompt prompt;
    std::unique_ptr<TFormPModbus> connection;
    std::unique_ptr<TFormDornixTNForm> form;
};
