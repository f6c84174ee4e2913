#pragma once

#include "DornixTNModelFill.h"
#include "DornixTNTestSupport.h"

#include "device/frmPModbus.h"
#include "series/dornix_n/frmDornixTN.h"
#include "series/dornix_n/frmQN_Page.h"
#include "tests/support/RegisterWords.h"
#include "tests/support/kit/ScriptedPrompt.h"
#include "tests/support/kit/SeriesFrameFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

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

class TNRecordingPage : public RecordingPage<TFrameQN_Page, TFormDornixTN, QLabel> {
public:
    using RecordingPage::RecordingPage;
};

// A Dornix-N window with its own frame on a connection that may poll.
class DornixTNFrameFixture
    : public SeriesFrameFixture<TFormDornixTNForm, TFormDornixTN, TNRecordingPage, TNShell> {
protected:
    void Make(int model, const char* firmware = "3.01", bool polling = true, bool network = false)
    {
        MakeWindow(model, firmware, polling, network);
    }

    // A settings model every writer converts, with the baud rates of the lists, the device at
    // address 9, the meter's energy reading reported (tenths) and an empty page queue.
    void FillSettings()
    {
        FillTNModel(form->Settings, QStringLiteral("9"));
        form->Settings.SetText("Baudrate", "9600");
        form->Settings.SetText("Baudrate2", "19200");
        ReportEnergyReading(*form, 0);
        form->PageQueue.clear();
    }

    // Shows the page of an index through the frame (PageCreated included) as the page class T.
    template <class T>
    T* Open(int pageIndex)
    {
        Frame()->ShowPage(pageIndex);
        return qobject_cast<T*>(Frame()->CurrentPage.data());
    }

    // A window of the model and firmware showing the page of an index as the page class T.
    template <class T>
    T* OpenPage(int model, const char* firmware, int pageIndex)
    {
        Make(model, firmware);
        return Open<T>(pageIndex);
    }

    QString Text(const char* name) const
    {
        auto* label = Frame()->Control<QLabel>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
};
