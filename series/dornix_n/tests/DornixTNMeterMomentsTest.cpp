#include "DornixTNFrameFixture.h"

#include "series/dornix_n/frmQNT_RTEnergy.h"
#include "series/dornix_n/frmQN_ViewPage.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/RegisterWords.h"
#include "tests/support/kit/MeterMoments.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

using F = TFormDornixTNForm;
using Answer = UserPrompt::Answer;

// What one meter at the window's address reports: its identity (the same model and firmware,
// its own serial) and its energy reading in the general block.
struct Meter {
    const char* serial;
    int reading;
};

const Meter kFirst{"ABCD", 1};
const Meter kSecond{"WXYZ", 0};

QList<uint16_t> IdentityOf(const Meter& meter)
{
    return TextWords(QByteArray("FE 1") + meter.serial + "3.01EFGHIJ", 9);
}

// The energy presets of a Dornix-N window after each moment at which the meter may be another
// (MeterMoments): scaled by the energy reading of the meter it talks to, or read first and the
// user told, never silent and never by another meter's reading.
class DornixTNMeterMomentsTest : public DornixTNFrameFixture {
protected:
    void Start(int pageIndex)
    {
        Make(2, "3.01");
        form->IdentityText = TFormDeviceLogic::IdentityTextOf(IdentityOf(kFirst));
        m_page = pageIndex;
        Frame()->ShowPage(pageIndex);
        Report(kFirst);
        form->PageQueue.clear();
    }

    void Report(const Meter& meter)
    {
        QList<uint16_t> general(F::GeneralBlockCount, 0);
        general[1] = 1;
        general[6] = 0;
        general[7] = 1000;  // PT 100.0 / 100.0 V
        general[8] = 1000;
        general[9] = 5;  // CT 5 / 5 A, neutral CT 5 / 5 A
        general[10] = 5;
        general[11] = 5;
        general[12] = 5;
        general[0x27] = 1;
        general[F::EnergyReadingWord] = uint16_t(meter.reading);
        form->F03Response(F::GeneralBlock, general);
    }

    // The moment; one that made the frame anew has the page opened again, as the user finds it.
    void Apply(MeterMoment moment)
    {
        const QPointer<TFormDeviceUI> frame = form->UIFrame;
        ApplyMeterMoment(*form, *connection, moment, [this] { form->F03Response(0xF000, IdentityOf(kSecond)); });
        if (frame.isNull())
            Frame()->ShowPage(m_page);
        form->PageQueue.clear();
    }

    PinnedLocale locale;

private:
    int m_page = 0;
};

// 1.5 kWh goes as 1500 thousandths to the first meter, as 15 tenths to the second, from the
// real-time energies and from the time-of-use table alike.
TEST_F(DornixTNMeterMomentsTest, AnEnergyPresetTakesTheScaleOfTheMeterItTalksTo)
{
    const struct {
        int page;
        const char* label;
    } pages[] = {{F::PageEnergy, "LabelEp_exp"}, {F::PageCurrentMonthTOU, "LabelEp_imp2_t1"}};
    for (const auto& page : pages) {
        for (const MeterMomentCase& moment : MeterMoments()) {
            SCOPED_TRACE(moment.name);
            SCOPED_TRACE(page.label);
            Start(page.page);
            Apply(moment.moment);
            const auto preset = [&] {
                auto* label = Frame()->Control<QNClickLabel>(QLatin1String(page.label));
                ASSERT_TRUE(label);
                emit label->clicked();
            };
            const qsizetype told = prompt.records().size();
            if (!moment.kept) {
                prompt.answer(Answer::Ok, TFormDeviceLogic::NotReportedText(QStringLiteral("energy reading"), true));
                preset();
                ASSERT_EQ(prompt.records().size(), told + 1);
                EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Initializing energy (Are you sure?)"));
                EXPECT_EQ(form->PageQueue, QStringList{QStringLiteral("01,03,10,00,00,2D")})
                    << "the reading is read, nothing written";
                Report(kSecond);
                form->PageQueue.clear();
            }
            prompt.answerInput(QStringLiteral("1.5"));
            preset();
            ASSERT_FALSE(form->PageQueue.isEmpty());
            EXPECT_TRUE(form->PageQueue.first().endsWith(moment.kept ? QLatin1String(",00,00,05,DC") : QLatin1String(",00,00,00,0F")))
                << form->PageQueue.first().toStdString();
            EXPECT_EQ(prompt.pendingAnswers(), 0);
        }
    }
}

}  // namespace
