#include "DornixVIPageFixture.h"

#include "series/dornix_vi/DornixVIPageParts.h"
#include "series/dornix_vi/frmQMP_EventLog.h"
#include "series/dornix_vi/frmQM_IOModules1Settings.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/RegisterWords.h"
#include "tests/support/kit/MeterMoments.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using F = TFormDornixVIForm;
using Answer = UserPrompt::Answer;

// What one meter at the window's address reports: its identity (the same model and firmware,
// its own serial), the modules fitted, the module types with the analog-input flag in module 3's
// low byte, and its energy reading type.
struct Meter {
    const char* serial;
    uint16_t moduleThree;  // "C1", "F2": the type and the flag
    int energyType;
};

const Meter kFirst{"ABCD", 0x4331, 1};
const Meter kSecond{"WXYZ", 0x4632, 0};

QList<uint16_t> IdentityOf(const Meter& meter)
{
    return TextWords(QByteArray("CGx1") + meter.serial + "3.50EFGHIJ", 9);
}

// The commands of a Dornix VI window that decide from what the meter reported, after each moment
// at which the meter may be another (MeterMoments): each acts from the values of the meter it
// talks to, or says what it waits for and reads it, and is never silent.
class DornixVIMeterMomentsTest : public DornixVIPageFixture {
protected:
    // The window talks to the first meter, which reported everything the commands need.
    void Start(int pageIndex)
    {
        Make(2, "3.50");
        form->IdentityText = TFormDeviceLogic::IdentityTextOf(IdentityOf(kFirst));
        m_page = pageIndex;
        Open(pageIndex);
        Report(kFirst);
        form->PageQueue.clear();
    }

    void Report(const Meter& meter)
    {
        QList<uint16_t> status(10, 0);
        status[8] = 0x0011;  // ZRQ-IO11 and ZRQ-IO31 fitted
        Reply(0x102E, status);
        Reply(0xF200, {0x4130, 0, meter.moduleThree});
        QList<uint16_t> general(F::GeneralBlockCount, 0);
        general[1] = 1;
        general[6] = 1000;  // PT 100.0 / 100.0 V
        general[7] = 1000;
        general[8] = 5;  // CT 5 / 5 A
        general[9] = 5;
        general[F::EnergyReadingTypeWord] = uint16_t(meter.energyType);
        Reply(F::GeneralBlock, general);
    }

    // The moment; one that made the frame anew has the page opened again, as the user finds it.
    void Apply(MeterMoment moment)
    {
        const QPointer<TFormDeviceUI> frame = form->UIFrame;
        ApplyMeterMoment(*form, *connection, moment, [this] { Reply(0xF000, IdentityOf(kSecond)); });
        if (frame.isNull())
            Open(m_page);
        form->PageQueue.clear();
    }

    // The texts of the boxes the command showed since the last call.
    QStringList Told()
    {
        QStringList texts;
        for (qsizetype i = m_told; i < prompt.records().size(); ++i)
            texts << prompt.records()[i].caption + u'|' + prompt.records()[i].text;
        m_told = prompt.records().size();
        return texts;
    }

    static QString Waits(const char* caption, const char* what)
    {
        return QLatin1String(caption) + u'|' + TFormDeviceLogic::NotReportedText(QLatin1String(what), true);
    }

    PinnedLocale locale;

private:
    qsizetype m_told = 0;
    int m_page = 0;
};

// Module 3's type goes with the analog-input flag of the meter the window talks to.
TEST_F(DornixVIMeterMomentsTest, TheModuleThreeFlagIsTheMetersItTalksTo)
{
    const auto click = [this] {
        auto* page = qobject_cast<TFrameQM_IOModules1Settings*>(Frame()->CurrentPage.data());
        ASSERT_TRUE(page);
        page->findChild<QComboBox*>(QStringLiteral("ComboIOM1_Type"))->setCurrentIndex(0);
        page->findChild<QComboBox*>(QStringLiteral("ComboIOM3_Type"))->setCurrentIndex(1);  // ZRQ-IO32: "F"
        page->ButtonModuleType->click();
    };
    const auto written = [](char flag) {
        return QStringList{QStringLiteral("01,6A,F2,00,00,01,02,41,30"),
                           QStringLiteral("01,6A,F2,02,00,01,02,46,%1").arg(int(flag), 2, 16), QStringLiteral("01,03,F2,00,00,03")};
    };
    for (const MeterMomentCase& moment : MeterMoments()) {
        SCOPED_TRACE(moment.name);
        Start(F::PageIOModules1Settings);
        Apply(moment.moment);
        Told();
        if (moment.kept) {
            prompt.answer(Answer::Yes, TFrameQM_Page::SendQuestion());
            click();
            EXPECT_EQ(form->PageQueue, written('1')) << "the flag the same meter reported";
            EXPECT_TRUE(Told().filter(QStringLiteral("has not reported")).isEmpty());
            continue;
        }
        // What it decides from is read first, and the user told; nothing is written meanwhile.
        prompt.answer(Answer::Ok);
        click();
        EXPECT_EQ(Told(), QStringList{Waits("I/O Module Type", "fitted I/O modules")});
        EXPECT_EQ(form->PageQueue, QStringList{QStringLiteral("01,03,10,2E,00,0A")});
        Reply(0x102E, [] {
            QList<uint16_t> status(10, 0);
            status[8] = 0x0011;
            return status;
        }());
        form->PageQueue.clear();
        prompt.answer(Answer::Ok);
        click();
        EXPECT_EQ(Told(), QStringList{Waits("I/O Module Type", "I/O module types")});
        EXPECT_EQ(form->PageQueue, QStringList{QStringLiteral("01,03,F2,00,00,03")});
        Reply(0xF200, {0x4130, 0, kSecond.moduleThree});
        form->PageQueue.clear();
        prompt.answer(Answer::Yes, TFrameQM_Page::SendQuestion());
        click();
        EXPECT_EQ(form->PageQueue, written('2')) << "the flag the new meter reported";
        EXPECT_EQ(prompt.pendingAnswers(), 0);
    }
}

// An energy preset is scaled by the energy reading type of the meter the window talks to: 1.5 kWh
// goes as 1500 thousandths to the first meter, as 15 tenths to the second.
TEST_F(DornixVIMeterMomentsTest, AnEnergyPresetTakesTheScaleOfTheMeterItTalksTo)
{
    const QString first = QStringLiteral("01,10,40,48,00,02,04,00,00,05,DC");
    const QString second = QStringLiteral("01,10,40,48,00,02,04,00,00,00,0F");
    const auto preset = [this] {
        auto* label = qobject_cast<ViClickLabel*>(Widget(QStringLiteral("LabelEp_pos")));
        ASSERT_TRUE(label);
        emit label->clicked();
    };
    for (const MeterMomentCase& moment : MeterMoments()) {
        SCOPED_TRACE(moment.name);
        Start(F::PageEnergy);
        Apply(moment.moment);
        Told();
        if (!moment.kept) {
            prompt.answer(Answer::Ok);
            preset();
            EXPECT_EQ(Told(), QStringList{Waits("Initializing energy (Are you sure?)", "energy reading type")});
            EXPECT_EQ(form->PageQueue, QStringList{QStringLiteral("01,03,10,00,00,1D")});
            Report(kSecond);
            form->PageQueue.clear();
        }
        prompt.answerInput(QStringLiteral("1.5"));
        preset();
        EXPECT_EQ(form->PageQueue, QStringList{moment.kept ? first : second});
        EXPECT_EQ(prompt.pendingAnswers(), 0);
    }
}

// A read of the newest fifty events starts from the newest record of the meter the window talks
// to: record 31 of the first meter's 80, record 1 of the second's 12.
TEST_F(DornixVIMeterMomentsTest, AnEventLogReadCountsTheRecordsOfTheMeterItTalksTo)
{
    const auto window = [](int first) {
        return QStringLiteral("01,10,8C,FE,00,02,04,00,%1,00,0A").arg(first, 2, 16, QLatin1Char('0')).toUpper();
    };
    for (const MeterMomentCase& moment : MeterMoments()) {
        SCOPED_TRACE(moment.name);
        Start(F::PageEventLog);
        auto* page = qobject_cast<TFrameQMP_EventLog*>(Frame()->CurrentPage.data());
        ASSERT_TRUE(page);
        Reply(0x8CFD, {80});
        Apply(moment.moment);
        page = qobject_cast<TFrameQMP_EventLog*>(Frame()->CurrentPage.data());
        ASSERT_TRUE(page);
        Told();
        page->ComboDataCount->setCurrentIndex(1);  // the newest fifty
        page->ComboDataCountChange();
        if (!moment.kept) {
            prompt.answer(Answer::Ok);
            page->ButtonRead->click();
            EXPECT_EQ(Told(), QStringList{Waits("Read", "newest event record")});
            EXPECT_TRUE(form->PageQueue.isEmpty()) << "the pointer is polled with the page";
            Reply(0x8CFD, {12});
            form->PageQueue.clear();
        }
        page->ButtonRead->click();
        ASSERT_FALSE(form->PageQueue.isEmpty());
        EXPECT_EQ(form->PageQueue.first(), window(moment.kept ? 31 : 1));
        EXPECT_EQ(prompt.pendingAnswers(), 0);
    }
}

}  // namespace
