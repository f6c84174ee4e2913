#include "DornixVITestSupport.h"

#include "series/dornix_vi/DornixVIPageParts.h"
#include "series/dornix_vi/frmDornixVI.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/SeriesPeerFixture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kWaitMs = 5000;

// A Dornix VIT meter served by the libmodbus slave over TCP, shown in its own frame: the
// current month's time-of-use energies as the meter holds them, and a preset that reaches it.
class DornixVIPagesPeer : public SeriesPeerFixture<TFormDornixVIForm, ViShell> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartTcp());
        slave->setHoldingRegisters(0xF000, Words(ViIdentityBlock("CG", '1', "3.50")));
        std::vector<uint16_t> general(29, 1);
        general[25] = 0;  // energies in tenths
        slave->setHoldingRegisters(0x1000, general);
        std::vector<uint16_t> energies(52, 0);
        energies[11] = 12345;  // peak, Ep_imp
        slave->setHoldingRegisters(0x7200, energies);
        AddForm(2, &TFormDeviceUI::Create<TFormDornixVI>, 7, QStringLiteral("Feeder"));
    }

    QString Text(const QString& name) const
    {
        const QWidget* page = form->UIFrame ? form->UIFrame->CurrentPage.data() : nullptr;
        const QLabel* label = page ? page->findChild<QLabel*>(name) : nullptr;
        return label ? label->text() : QString();
    }

    void Select(const QString& caption, bool settings = false)
    {
        form->UIFrame->PageControlIndex->setCurrentIndex(settings ? 1 : 0);
        QTreeWidget* tree = settings ? form->UIFrame->TreeViewSettings : form->UIFrame->TreeViewData;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == caption)
                tree->setCurrentItem(*it);
    }

    // Requests the slave received for a unit and, when given, a start register.
    int Requests(uint8_t unit, int start = -1) const
    {
        int n = 0;
        for (const QByteArray& r : slave->requests())
            if (r.size() >= 10 && uint8_t(r[6]) == unit
                && (start < 0 || ((uint8_t(r[8]) << 8) | uint8_t(r[9])) == start))
                ++n;
        return n;
    }
};

TEST_F(DornixVIPagesPeer, EnergyShownFromTheMeterAndPresetThere)
{
    {
        // The frame is rebuilt for the identity the meter reports; the page is chosen in the one
        // built, whose first show does not come after it.
        const FirstShowTimers::LetRun rebuilt;
        ASSERT_TRUE(connection->StartPolling());
        ASSERT_TRUE(WaitFor([&] { return form->FirmwareVersion == QLatin1String("3.50") && form->UIFrame; }));
        ASSERT_TRUE(WaitFor([&] {
            StopFirstShow(form.get());
            if (form->UIFrame && form->UIFrame->PageIndex != TFormDornixVIForm::PageCurrentMonthTOU)
                Select(QStringLiteral("Current Month TOU"));
            return Text("LabelEp_pos_peak") == QLatin1String("1234.5 kWh");
        })) << Text("LabelEp_pos_peak").toStdString();
    }

    prompt.answerPassword(QStringLiteral("0001"));
    prompt.answerInput(QStringLiteral("99.9"));
    auto* label = form->UIFrame->CurrentPage->findChild<ViClickLabel*>(QStringLiteral("LabelEp_pos_peak"));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->isEnabled());
    emit label->clicked();
    EXPECT_EQ(prompt.records().last().initial, QStringLiteral("1234.5"));
    ASSERT_TRUE(WaitFor([&] { return Text("LabelEp_pos_peak") == QLatin1String("99.9 kWh"); }))
        << Text("LabelEp_pos_peak").toStdString();
    EXPECT_EQ(slave->holdingRegisters(0x720A, 2), (std::vector<uint16_t>{0, 999}));
}

// The Net Module page reads the module's MAC address from unit 254, where nothing answers: the
// read is tried four times on the same socket and given up, the page says that the module's
// values could not be read, and the meter's other pages go on at their normal rate while the
// module is asked again only at the rest rate (1800 ms here).
TEST_F(DornixVIPagesPeer, ASilentNetworkModuleLeavesTheMetersPagesPolled)
{
    slave->setServedAddresses({7});
    {
        // The frame is rebuilt for the identity the meter reports, then the page chosen in it.
        const FirstShowTimers::LetRun rebuilt;
        ASSERT_TRUE(connection->StartPolling());
        ASSERT_TRUE(WaitFor([&] { return form->FirmwareVersion == QLatin1String("3.50") && form->UIFrame; }));
        ASSERT_TRUE(WaitFor([&] {
            StopFirstShow(form.get());
            if (form->UIFrame && form->UIFrame->PageIndex != TFormDornixVIForm::PageNetModule)
                Select(QStringLiteral("Net Module"), true);
            return form->ModuleResting();
        }));
    }
    EXPECT_EQ(Requests(0xFE), 4);
    EXPECT_FALSE(form->Resting());
    EXPECT_EQ(form->LinkState, lsFailure);
    EXPECT_TRUE(form->UIFrame->LabelReadFailure->isVisibleTo(form->UIFrame));
    EXPECT_EQ(form->UIFrame->LabelReadFailure->text(),
              QStringLiteral("The network module (unit 254) does not answer: its values could not be read."));

    Select(QStringLiteral("Sequence Component"));
    const int before = Requests(7, 0x403C);
    const int moduleBefore = Requests(0xFE);
    QElapsedTimer since;
    since.start();
    // A busy machine slows every read alike: the wait is long, the rate check below holds for any pace.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Requests(7, 0x403C) >= before + 40; }, 6 * kWaitMs))
        << "the page's reads go on";
    const qint64 elapsed = since.elapsed();
    EXPECT_LE(Requests(0xFE) - moduleBefore, int(elapsed / 1800) + 1);
    EXPECT_EQ(slave->connectionCount(), 1);
    EXPECT_EQ(form->LinkState, lsFailure) << "counted in Com Failure while the module is silent";
    EXPECT_FALSE(form->UIFrame->LabelReadFailure->isVisibleTo(form->UIFrame)) << "another page";
}

}  // namespace
