#include "DornixZPageFixture.h"

#include "series/dornix_z/DornixZPageRows.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/PropertySeed.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/OutOfViewCheck.h"

#include <QTest>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using F = TFormDornixZForm;
using OutOfView::BlockShape;

class DornixZOutOfViewTest : public ZPageFixture {
protected:
    PinnedLocale locale;
};

// The blocks whose first six words date the period their page shows (in the page's heading).
const QList<uint16_t> PeriodBlocks = {0x1300, 0x11C4, 0x4344, 0x33AC};

// A Dornix-SZ meter, which serves every model.
const QList<uint16_t> Identity = ZIdentityBlock("BDZ5 V1.00 V2.00");

// A period block's words with the one date of the test.
QList<uint16_t> PeriodWords(QList<uint16_t> words)
{
    const uint16_t date[] = {26, 3, 4, 5, 6, 7};
    for (int i = 0; i < 6 && i < words.size(); ++i)
        words[i] = date[i];
    return words;
}

// The blocks a page's rotation reads ("00,03,SS,SS,CC,CC").
QList<BlockShape> RotationBlocks(int pageId)
{
    QList<BlockShape> blocks;
    for (const QString& request : F::PollRotation(pageId)) {
        const QStringList bytes = request.split(u',');
        if (bytes.size() < 6 || bytes[1] != QLatin1String("03"))
            continue;
        blocks.append({uint16_t((bytes[2] + bytes[3]).toUInt(nullptr, 16)), int((bytes[4] + bytes[5]).toUInt(nullptr, 16))});
    }
    return blocks;
}

// Every reading page that shows value rows from its blocks: while out of view it shows nothing
// new and formats nothing for its labels, also when the identity and the general settings come
// again with the words they had; the readings and logging values follow every block at once; once in view the page
// shows exactly what it would have shown in view all along, also after the ratios changed.
TEST_F(DornixZOutOfViewTest, AReadingPageOutOfViewFormatsNothingAndShowsTheNewestOnceInView)
{
    const int coverCheck = TDevicePage::CoverCheckMs;
    TDevicePage::CoverCheckMs = 0;
    int checked = 0;
    for (unsigned seed : PropertySeeds(58, 2)) {
        std::mt19937 random(seed);
        // The meter-info page reads the identity and the clock, which random words leave blank;
        // every page here takes the identity again out of view.
        for (int pageId = 0; pageId < F::PageMeterInfo; ++pageId) {
            if (DornixZValueRows(pageId).isEmpty())
                continue;
            const QList<BlockShape> blocks = RotationBlocks(pageId);
            if (blocks.isEmpty())
                continue;
            SCOPED_TRACE("page " + std::to_string(pageId) + ", seed " + std::to_string(seed));
            Make(4);
            form->resize(1100, 800);
            StopFirstShow(form.get());
            form->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
            Show(pageId);
            // The page's period named once: its page is shown anew under the heading.
            for (const BlockShape& block : blocks)
                if (PeriodBlocks.contains(block.start))
                    Reply(block.start, PeriodWords(QList<uint16_t>(block.count, 0)));
            OutOfView::Settle();
            auto* page = qobject_cast<TFrameQZ_Page*>(Frame()->CurrentPage.data());
            ASSERT_NE(page, nullptr);
            const OutOfView::Case c{.reply = [this](uint16_t start, const QList<uint16_t>& words) {
                                        // A block naming its page's period keeps one date: another
                                        // period shows the page anew under its new heading.
                                        // The identity is the meter's own (another shows its type anew).
                                        Reply(start, start == 0x0400 ? Identity : PeriodBlocks.contains(start) ? PeriodWords(words) : words);
                                    },
                                    .page = page,
                                    .state = OutOfView::LogValuesOf(form.get()),
                                    .setUp = {{0x0400, Identity}, {0x1000, ZGeneralBlock(0, 1, 3, 4000, 1000, 200)}},
                                    .then = {{0x1000, ZGeneralBlock(0, 1, 2, 110000, 1000, 50)}}};
            OutOfView::Check(c, blocks, random);
            form->hide();
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
    TDevicePage::CoverCheckMs = coverCheck;
}

}  // namespace
