#pragma once

#include "series/selvar680/tests/Selvar680TestSupport.h"

#include "device/frmPModbus.h"
#include "series/selvar680/frmSelvar680.h"
#include "series/selvar680/frmSv680_Alarm.h"
#include "series/selvar680/frmSv680_DIRO.h"
#include "series/selvar680/frmSv680_Demand.h"
#include "series/selvar680/frmSv680_Energy.h"
#include "series/selvar680/frmSv680_Event.h"
#include "series/selvar680/frmSv680_MeterInfo.h"
#include "series/selvar680/frmSv680_RealTime.h"
#include "series/selvar680/frmSv680_SOE.h"
#include "series/selvar680/frmSv687_Harmonious.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

// A submeter window with its own frame, on a connection that may poll.
class Selvar680FrameFixture : public ::testing::Test {
protected:
    void Make(int model, bool polling = true, bool network = false, bool noHarmonics = false)
    {
        form.reset();
        connection = std::make_unique<TFormPModbus>();
        connection->ConnectionName = QStringLiteral("COM4");
        connection->Started = polling;
        connection->IsNetwork = network;
        form = std::make_unique<TFormSelvar680Form>(nullptr, model, &TFormDeviceUI::Create<TFormSelvar680>);
        form->Connection = connection.get();
        // On its connection's list, as every window is: an edit of the line reaches it.
        connection->DeviceList.append(form.get());
        form->NoHarmonics = noHarmonics;
        form->FormCreate();
        // The meter has told its identity: the pages' commands go through the write gate.
        form->IdentityText = QStringLiteral("identified");
        // Tests choose their pages: the first-show selection must not replace one when a test
        // lets queued events run.
        if (Frame())
            Frame()->TimerOnShow->stop();
    }

    // The meter's display block as it reports it, with the power decimals given (0x0834).
    void ReportPowerDecimals(uint16_t decimals)
    {
        QList<uint16_t> display(6, 0);
        display[3] = decimals;
        form->DecodeRegisters(0x0831, display);
    }

    TFormSelvar680* Frame() const { return static_cast<TFormSelvar680*>(form->UIFrame); }

    template <class T = TFrameSv680_Page>
    T* Show(int pageIndex)
    {
        Frame()->ShowPage(pageIndex);
        return qobject_cast<T*>(Frame()->CurrentPage.data());
    }

    template <class T = QLabel>
    T* Control(const QString& name) const
    {
        return Frame()->CurrentPage ? Frame()->CurrentPage->findChild<T*>(name) : nullptr;
    }

    QString Text(const QString& name) const
    {
        const QLabel* label = Control(name);
        return label ? label->text() : QStringLiteral("<none>");
    }

    // The users of a test: entries as the logic form lists them, each with the channel code it
    // ends with, the first chosen by index.
    void ChooseUser(const QStringList& entries, int index)
    {
        form->UserChannelList = entries;
        form->UserChannelCodes.clear();
        for (const QString& entry : entries)
            form->UserChannelCodes << entry.section(QStringLiteral("(CH"), -1).left(3).toInt();
        form->SelectedUser = index;
        Frame()->RegistersResponse(0x083F, QList<uint16_t>(74, 0));
    }

    // A block of count registers, zero but for IEEE singles placed at the offsets given.
    static QList<uint16_t> Block(int count, const QList<QPair<int, float>>& singles = {})
    {
        QList<uint16_t> words(count, 0);
        for (const auto& [offset, value] : singles) {
            const QList<uint16_t> pair = SingleWords(value);
            words[offset] = pair[0];
            words[offset + 1] = pair[1];
        }
        return words;
    }

    PinnedLocale locale;
    SvShell shell;
    ScriptedPrompt prompt;
    std::unique_ptr<TFormPModbus> connection;
    std::unique_ptr<TFormSelvar680Form> form;
};
