#include "DornixVIPageFixture.h"

#include "tests/support/ChartBars.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/PropertySeed.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/OutOfViewCheck.h"
#include "tests/support/kit/StateReplies.h"

#include <QTest>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using F = TFormDornixVIForm;
using OutOfView::BlockShape;

class DornixVIOutOfViewTest : public DornixVIPageFixture {
protected:
    PinnedLocale locale;
};

// What the blocks feed besides the page's texts: the form's readings, the states other pages and
// the diagrams read, and the logging values.
QString FormState(const F& form)
{
    QStringList parts;
    for (qint32 v : form.Meter.SequenceComponents)
        parts << QString::number(v);
    for (qint32 v : form.Meter.PhaseAngles)
        parts << QString::number(v);
    parts << QString::number(form.Meter.SequenceComponentsValid) << QString::number(form.Meter.PhaseAnglesValid)
          << QString::number(form.Meter.RealTimeIsPrimary.has_value())
          << QString::number(form.Meter.RealTimeIsPrimary.value_or(false)) << form.Meter.ModelCodeText;
    for (const auto& values : form.LogValues)
        for (double v : values)
            parts << QString::number(v);
    return parts.join(u',');
}

// The general settings block with PT 1000.0/100.0 and CT 200/5: a CT ratio of 40, or of 200 where
// the current input has no secondary of its own.
QList<uint16_t> GeneralBlock()
{
    QList<uint16_t> words(29, 0);
    words[6] = 10000;
    words[7] = 1000;
    words[8] = 200;
    words[9] = 5;
    return words;
}

// Every reading page of the series with the blocks it polls, and the relay and input states where
// it shows them (a TOU meter with every module, firmware 3.50): while out of view a page shows
// nothing new and formats nothing for its labels, what the blocks feed besides its texts follows
// at once, and once in view it shows exactly what it would have shown in view all along, also
// after replies that change the reading mode and the current input (a 333 mV input: the general
// settings, the same words again, give another CT ratio).
TEST_F(DornixVIOutOfViewTest, AReadingPageOutOfViewFormatsNothingAndShowsTheNewestOnceInView)
{
    const struct {
        int page;
        QList<BlockShape> blocks;
    } pages[] = {
        {F::PageRealTime, {{0x4000, 72}, {0x4600, 6}, {0x4381, 24}}},
        {F::PageEnergy, {{0x4048, 18}, {0x4620, 30}, {0x4349, 56}}},
        {F::PageCurrentMonthTOU, {{0x7200, 52}, {0x7300, 50}, {0x7500, 96}, {0x7560, 64}}},
        {F::PagePriorMonthTOU, {{0x7232, 50}, {0x7332, 50}, {0x7600, 96}, {0x7660, 64}}},
        {F::PageTHD, {{0x405A, 8}, {0x4062, 102}, {0x40C8, 99}}},
        {F::PageVoltageSpectrum, {{0x4062, 102}, {0x4500, 96}}},
        {F::PageCurrentSpectrum, {{0x40C8, 99}, {0x4560, 96}}},
        {F::PageSequenceComponent, {{0x403C, 4}, {0x4294, 12}}},
        {F::PagePhaseAngles, {{0x42A0, 9}}},
        // The relay and input states of both groups come as coil and input replies.
        {F::PageIOModules1, {{0x4381, 24}, {0x4349, 56}, {CoilStatesKey, 8}, {InputStatesKey, 28}}},
        {F::PageIOModules2, {{0x4381, 24}, {0x4349, 56}, {CoilStatesKey, 8}, {InputStatesKey, 28}}},
        {F::PageMaxMin, {{0x4136, 91}, {0x4191, 84}, {0x41E5, 91}, {0x4240, 84}, {0x4606, 21}}},
        {F::PageSOELog, {{0x102E, 10}, {0x4399, 80}, {0x43E9, 81}}},
        {F::PageAlarmLog, {{0x102E, 10}, {0x42A9, 81}, {0x42F9, 80}}},
        {F::PageSystemStatus, {{0x103F, 7}, {0x102E, 10}, {0xFF00, 1}}},
        {F::PageDeviceInfo, {{0xF009, 32}, {0xF040, 16}, {0xF050, 16}, {0xF112, 3}}},
    };
    const int coverCheck = TDevicePage::CoverCheckMs;
    TDevicePage::CoverCheckMs = 0;
    for (unsigned seed : PropertySeeds(58, 2)) {
        std::mt19937 random(seed);
        for (const auto& row : pages) {
            SCOPED_TRACE("page " + std::to_string(row.page) + ", seed " + std::to_string(seed));
            Make(2, "3.50");
            form->resize(1100, 800);
            StopFirstShow(form.get());
            form->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
            // Readings scaled by the ratios read otherwise than as the meter gives them.
            form->Meter.PtRatio = 100.0;
            form->Meter.CtRatio = 40.0;
            TFrameQM_Page* page = Open(row.page);
            ASSERT_NE(page, nullptr);
            // The current input and the reading mode: 5 A and secondary before the blocks, 333 mV
            // and primary after them.
            const OutOfView::Case c{.reply = RepliesThrough(form.get()),
                                    .page = page,
                                    .state = [this] { return FormState(*form); },
                                    .setUp = {{0xF1F0, {5, 0}}, {0x1000, GeneralBlock()}, {0x101D, {0, 0, 0}}},
                                    .then = {{0xF1F0, {333, 0}}, {0x1000, GeneralBlock()}, {0x101D, {1, 0, 0}}},
                                    .shown = [page] { return ChartBars(page); }};
            OutOfView::Check(c, row.blocks, random);
            form->hide();
        }
    }
    TDevicePage::CoverCheckMs = coverCheck;
}

}  // namespace
