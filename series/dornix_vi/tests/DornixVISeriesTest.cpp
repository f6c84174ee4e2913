/*
 * Checks the series through the entry points the rest of the program uses: a device type number
 * leads to its series record, which creates the window and sets its logging flags and address. The
 * numbers 8 to 11 stand for model indexes 0 to 3. The last test goes the other way: an identity
 * reply changes the model of an existing window, which then takes the matching type number and
 * trees, so the frame must be fetched anew after such a reply.
 */
#include "foundation/DeviceTypes.h"
#include "foundation/ShellHooks.h"
#include "logging/frmMonitorPara.h"
#include "series/dornix_vi/frmDornixVI.h"
#include "series/dornix_vi/frmDornixVIForm.h"
#include "series/dornix_vi/tests/DornixVITestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>

namespace {

using F = TFormDornixVIForm;

// Creates a window as the program does for a type number and returns null if the type has no
// series or the series makes some other kind of form. The series is given the offset from its
// base, so type 10 becomes model index 2.
std::unique_ptr<F> Create(int type)
{
    const DeviceSeries* series = DeviceSeriesOf(type);
    if (!series)
        return nullptr;
    std::unique_ptr<F> form(qobject_cast<F*>(series->CreateDevice(type - series->Base)));
    if (form) {
        form->DeviceTypeIndex = type;
        form->DeviceTypeName = DeviceTypeOf(type)->Text;
        // The description starts out equal to the type name. The model change test below depends
        // on this, as a description still equal to the type name is replaced while one the user
        // typed is kept.
        form->Description = form->DeviceTypeName;
    }
    return form;
}

// Walks the whole tree at any depth and compares full captions with case, so "TOU" is not found
// inside a longer caption.
bool HasNode(QTreeWidget* tree, const QString& caption)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == caption)
            return true;
    return false;
}

// Also checks that the shared lookups recognise the new window as belonging to this series, since
// logging picks its treatment from them.
TEST(DornixVISeries, TypesEightToElevenMakeSeriesWindows)
{
    for (int type = 8; type <= 11; ++type) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(DeviceTypeAvailable(type));
        auto form = Create(type);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->ModelIndex, type - 8);
        EXPECT_NE(qobject_cast<TFormDornixVI*>(form->UIFrame), nullptr);
        EXPECT_EQ(LogSeriesOf(form.get()), TLogSeries::DornixVI);
        EXPECT_TRUE(DeviceSeriesOf(type)->IsSeriesDevice(form.get()));
    }
}

// Stored flags are a plain list told apart by position, so a change of the order would switch on
// the wrong log in existing data.
TEST(DornixVISeries, StoredLoggingFlagsInTheSeriesOrder)
{
    const DeviceSeries* series = DeviceSeriesOf(9);
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->LogItemCount, 10);
    auto form = Create(9);
    form->DeviceLogItems.Harmonics32 = true;  // the series' own: kept
    // Three flags for ten items: positions 0 and 2 set RealTime and THD, and the items beyond the
    // end of the list stay off. Harmonics32 has no position in the list and must survive.
    series->SetLogItems(form.get(), {true, false, true});
    EXPECT_EQ(form->DeviceLogItems, (TLogItems{.RealTime = true, .THD = true, .Harmonics32 = true}));

    // Member pointers in the stored order, so that position i can be turned into the field it must
    // set; position 7, for example, is PhaseAngle.
    bool TLogItems::*const order[] = {&TLogItems::RealTime,   &TLogItems::Demand,   &TLogItems::THD,
                                      &TLogItems::Harmonics,  &TLogItems::Energy,   &TLogItems::PulseInput,
                                      &TLogItems::Counter,    &TLogItems::PhaseAngle, &TLogItems::AnalogInput,
                                      &TLogItems::EnergyTOU};
    for (int i = 0; i < 10; ++i) {
        QList<bool> flags(10, false);
        flags[i] = true;
        // Clears Harmonics32 as well, because the comparison below allows exactly one flag.
        form->DeviceLogItems = {};
        series->SetLogItems(form.get(), flags);
        TLogItems expected;
        expected.*order[i] = true;
        EXPECT_EQ(form->DeviceLogItems, expected) << i;
    }

    series->SetSettingsAddress(form.get(), QStringLiteral("17"));
    EXPECT_EQ(form->Settings.Text(QStringLiteral("Address")), QStringLiteral("17"));
}

// The meter's own identity outranks the type the window was created with: a window made as type 8
// becomes type 10 when the reply names model index 2.
TEST(DornixVISeries, ReportedModelRebuildsTheWindowAsThatModel)
{
    ScriptedPrompt prompt;
    auto form = Create(8);
    ASSERT_NE(form, nullptr);
    form->F03Response(0xF000, ViIdentityBlock("CG", '1', "3.50"));
    EXPECT_EQ(form->ModelIndex, 2);
    EXPECT_EQ(form->DeviceTypeIndex, 10);
    EXPECT_EQ(form->DeviceTypeName, QStringLiteral("Dornix VIT"));
    EXPECT_EQ(form->Description, QStringLiteral("Dornix VIT"));
    EXPECT_TRUE(form->CaptionRefreshPending);
    // No rebuild is left waiting: the new trees can be checked as soon as the reply has been
    // handled, while the caption is still due for a refresh.
    EXPECT_FALSE(form->RebuildUIPending);
    // Fetched after the reply, since a pointer taken earlier could belong to the frame used before
    // the rebuild.
    auto* frame = qobject_cast<TFormDornixVI*>(form->UIFrame);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(HasNode(frame->TreeViewSettings, QStringLiteral("TOU")));
    EXPECT_FALSE(HasNode(frame->TreeViewData, QStringLiteral("Waveform Log")));

    // A description of the user's own stays; the model follows the meter again.
    form->Description = QStringLiteral("Feeder");
    form->F03Response(0xF000, ViIdentityBlock("CP", '4', "3.50"));
    EXPECT_EQ(form->DeviceTypeIndex, 11);
    EXPECT_EQ(form->Description, QStringLiteral("Feeder"));
    // The second reply rebuilds the window again, so the earlier frame pointer is replaced before
    // its trees are searched.
    frame = qobject_cast<TFormDornixVI*>(form->UIFrame);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(HasNode(frame->TreeViewData, QStringLiteral("Waveform Log")));
    EXPECT_FALSE(HasNode(frame->TreeViewSettings, QStringLiteral("TOU")));
}

}  // namespace
