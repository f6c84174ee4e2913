// The reads the logic form makes for each view page, answered through its reply road
// (F03Response), reach the page's controls: the blocks the logic polls and the blocks the pages
// show agree on start addresses and lengths for every firmware generation.
#include "DornixTNFrameFixture.h"

#include "series/dornix_n/frmQN_HarmonicsPage.h"

#include <QTreeWidget>

namespace {

using F = TFormDornixTNForm;
using Words = QList<uint16_t>;

class DornixTNViewReads : public DornixTNFrameFixture {
protected:
    // Answers every one-shot and cyclic read of the page with a block of its length whose words
    // are printable, non-zero and distinct.
    void AnswerReads(int pageIndex)
    {
        // From "2.01" the hardware block (a 5 A current input), which the reads that learn the
        // meter read before any page's.
        if (form->FirmwareFrom("2.01"))
            form->F03Response(form->HardwareBlock(), Words{0, 0, 0, 0, 0, 5});
        for (const QString& request : form->PageReads(pageIndex) + form->PollRotation(pageIndex)) {
            const QStringList bytes = request.split(QLatin1Char(','));
            if (bytes.size() != 6 || bytes[1] != QLatin1String("03"))
                continue;
            const uint16_t start = uint16_t((bytes[2] + bytes[3]).toUInt(nullptr, 16));
            const int count = int((bytes[4] + bytes[5]).toUInt(nullptr, 16));
            Words block(count);
            for (int i = 0; i < count; ++i)
                block[i] = uint16_t(0x4531 + i % 8);  // "E1", "E2" ... as text, small values as numbers
            // (no valid date: a clock read from these words shows nothing)
            // The identity block rebuilds the frame when it is new to the window: here it goes to
            // the display alone.
            if (start == 0xF000)
                Frame()->RegistersResponse(start, block);
            else
                form->F03Response(start, block);
        }
    }
};

TEST_F(DornixTNViewReads, EveryPageIsFilledFromTheReadsOfItsGeneration)
{
    struct Case {
        int model;
        const char* firmware;
        int page;
        const char* pageClass;
        QStringList labels;  // labels that must have a text
        const char* list;    // a list whose first row must be filled, or nullptr
    };
    const Case cases[] = {
        {2, "2.10", F::PageCurrentMonthTOU, "TFrameQNT_SumTimeEnergy", {"LabelEp_pos_sharp", "labelIcTotalTime"}, nullptr},
        {2, "2.10", F::PagePriorMonthTOU, "TFrameQNT_UltimoTimeEnergy", {"LabelEs_total_last"}, nullptr},
        {2, "3.01", F::PageCurrentMonthTOU, "TFrameQN9_SumTimeEnergy", {"LabelEp_imp_t1", "LabelEs_q42_total"}, nullptr},
        {2, "3.01", F::PagePriorMonthTOU, "TFrameQN9_UltimoTimeEnergy", {"LabelEq_net_t3", "LabelEs_q42_total"}, nullptr},
        {2, "3.01", F::PageMaximumDemand, "TFrameQN9_TouDemand", {"labelWatt_imp_t1", "labelI4_totalt"}, nullptr},
        {2, "2.10", F::PageDeviceInfo, "TFrameQNT_MeterInfo", {"LabelDevType", "LabelSerialNo",
                                                               "LabelLoadRunTime", "LabelModuleType"}, nullptr},
        {1, "2.00", F::PageDeviceInfo, "TFrameQN_MeterInfo", {"LabelDevName", "LabelSysFreq"}, nullptr},
        {0, "2.00", F::PageDeviceInfo, "TFrameQN_MeterInfo", {"LabelDevRunTime", "LabelDevTemp"}, nullptr},
        {2, "3.01", F::PageDeviceInfo, "TFrameQN9_MeterInfo", {"LabelDevType", "LabelManufacturer", "LabelDevTotalRunTime",
                                                               "LabelSealStatus", "LabelMoReleaseDate"}, nullptr},
        {2, "3.01", F::PageTHD, "TFrameQN9_THD_total", {"LabelTHD_Va", "LabelTHD_I4_K"}, nullptr},
        {2, "2.10", F::PageVoltageSpectrum, "TFrameQNB_THD_V", {"LabelTHD_Va"}, nullptr},
        {2, "2.10", F::PageCurrentSpectrum, "TFrameQNB_THD_I", {"LabelTHD_Ic"}, nullptr},
        {2, "3.01", F::PageSequenceComponent, "TFrameQN9_PhaseSequence", {"LabelPS_Ua_pos", "LabelU_unbl_seq"}, nullptr},
        {2, "3.01", F::PagePhaseAngles, "TFrameQN9_PhaseAngle", {"LabelPA_Va_Vb"}, nullptr},
        {2, "2.10", F::PageSOELog, "TFrameQNT_SOE", {"LabelSOEPointer"}, "ListViewSOE"},
        {2, "3.01", F::PageSOELog, "TFrameQNT_SOE", {"LabelSOEPointer"}, "ListViewSOE"},
        {2, "3.01", F::PageAlarmLog, "TFrameQN9_Alarm", {"LabelAlarmPointer"}, "ListViewAlarm"},
        {1, "3.01", F::PagePQEventLog, "TFrameQN9_PQEvent", {"LabelPQEventPointer"}, "ListViewPQEvent"},
        {0, "2.00", F::PageMaxMin, "TFrameQNT_MaxMin", {}, "ListViewMaxMin"},
        {2, "2.10", F::PageMaxMin, "TFrameQNT_MaxMin", {}, "ListViewMaxMin"},
        {2, "3.01", F::PageMaxMin, "TFrameQNT_MaxMin", {}, "ListViewMaxMin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 model %2 firmware %3").arg(c.pageClass).arg(c.model).arg(c.firmware).toStdString());
        Make(c.model, c.firmware);
        auto* page = Open<TFrameQN_Page>(c.page);
        ASSERT_TRUE(page);
        ASSERT_EQ(page->PageClass(), QLatin1String(c.pageClass));
        AnswerReads(c.page);
        for (const QString& label : c.labels)
            EXPECT_FALSE(Text(label.toLatin1().constData()).isEmpty()) << label.toStdString();
        if (c.list) {
            auto* list = Frame()->Control<QTreeWidget>(QLatin1String(c.list));
            ASSERT_TRUE(list);
            EXPECT_FALSE(list->topLevelItem(0)->text(1).isEmpty());
        }
    }
}

TEST_F(DornixTNViewReads, SpectraAreFedFromTheReadsOfTheirGeneration)
{
    struct Case {
        int model;
        const char* firmware;
        int page;
        QStringList charts;
    };
    const Case cases[] = {
        {1, "2.00", F::PageVoltageSpectrum, {"ChartTHD_DVa", "ChartTHD_DVc"}},
        {0, "2.00", F::PageCurrentSpectrum, {"ChartTHD_CIa", "ChartTHD_CIc"}},
        {1, "2.00", F::PageCurrentSpectrum, {"ChartTHD_Ia", "ChartTHD_Ic"}},
        {2, "2.10", F::PageCurrentSpectrum, {"ChartTHD_Ia", "ChartTHD_Ic"}},
        {0, "3.01", F::PageVoltageSpectrum, {"ChartTHD_Va", "ChartTHD_Vc"}},
        {2, "3.01", F::PageCurrentSpectrum, {"ChartTHD_RIa", "ChartTHD_RI42"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("model %1 firmware %2 page %3").arg(c.model).arg(c.firmware).arg(c.page).toStdString());
        Make(c.model, c.firmware);
        auto* page = Open<QNHarmonicsPage>(c.page);
        ASSERT_TRUE(page);
        AnswerReads(c.page);
        for (const QString& chart : c.charts) {
            ASSERT_TRUE(page->Chart(chart)) << chart.toStdString();
            EXPECT_FALSE(page->Chart(chart)->Values().isEmpty()) << chart.toStdString();
        }
    }
}

}  // namespace
