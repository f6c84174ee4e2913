#include "DornixVIFrameFixture.h"

#include "foundation/ProgramSettings.h"
#include "series/dornix_vi/DornixVISettings.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using F = TFormDornixVIForm;
using K = DornixVIFieldKind;

class DornixVISettingsPagesRoundTripTest : public DornixVIFrameFixture {
protected:
    // Every field at a value each page can show as it is: a number for texts, 1 for choices, and
    // the texts that must be among a list's items or in a field's own layout.
    void FillModel()
    {
        DornixVISettings& s = form->Settings;
        for (const DornixVIField& field : DornixVISettings::Fields()) {
            switch (field.kind) {
            case K::Text: s.SetText(field.key, QStringLiteral("7")); break;
            case K::Choice: s.SetChoice(field.key, 1); break;
            case K::Flag: s.SetFlag(field.key, true); break;
            case K::Number: s.SetNumber(field.key, 2.5); break;
            case K::Date: s.SetDate(field.key, QDate(2024, 3, 5)); break;
            case K::Time: s.SetTime(field.key, QTime(8, 30, 0)); break;
            }
        }
        for (const char* key : {"Baudrate", "Baudrate2", "MBACnet_Baudrate"})
            s.SetText(QLatin1String(key), QStringLiteral("9600"));
        // The older pages list fewer wirings: 2 and 2 are on every list.
        s.SetChoice("VoltageWiring", 2);
        s.SetChoice("CurrentWiring", 2);
        for (const QString& prefix : {QStringLiteral("MNet_"), QStringLiteral("MBACnet_")}) {
            s.SetFlag(prefix + "AutoIP", false);
            for (const char* address : {"IPAddr", "SubnetMask", "Gateway", "DNS1", "DNS2"})
                s.SetText(prefix + QLatin1String(address), QStringLiteral("192.168.  1.100"));
        }
        for (int log = 1; log <= 3; ++log) {
            const QString l = QStringLiteral("Log%1_").arg(log);
            s.SetText(l + "DataLogSet", QStringLiteral("4000: Frequency;405A: THD Volts AN/AB;"));
            s.SetChoice(l + "TrackBar", 10 * log);
            s.SetFlag(l + "ScheduledMode", false);  // the interval mode is the one shown
        }
        s.SetText("CustomRead_DataSet", QStringLiteral("4294: Pos. Sequence Ua_R;"));
        for (const DornixVIPulseChannel& channel : DornixVIPulseChannels()) {
            s.SetText(channel.name + "_Category", ProgramSettings::DefaultPulseCategories().first());
            s.SetText(channel.name + "_Unit", ProgramSettings::DefaultPulseUnits().first());
        }
        for (const DornixVIAnalogChannel& channel : DornixVIAnalogChannels()) {
            s.SetText(channel.name + "_Category", ProgramSettings::DefaultAnalogCategories().first());
            s.SetText(channel.name + "_Unit", ProgramSettings::DefaultAnalogUnits().first());
        }
    }
};

// Each settings page shows the model and, asked to store it before an export, gives back the
// same model: no control is bound to a field of another kind or a wrong key.
TEST_F(DornixVISettingsPagesRoundTripTest, StoringWhatAPageShowsLeavesTheModelAsItWas)
{
    const struct {
        int model;
        const char* firmware;
        int page;
    } rows[] = {
        {2, "3.67", F::PageGeneralSettings},   {1, "2.50", F::PageGeneralSettings}, {0, "2.50", F::PageGeneralSettings},
        {1, "3.01", F::PageIOModules1Settings}, {1, "3.01", F::PageIOModules2Settings},
        {1, "3.01", F::PageAlarmSettings},      {1, "3.50", F::PageNetModule},       {1, "3.50", F::PageNetModule2},
        {1, "3.50", F::PageBACnetModule},       {1, "3.53", F::PageCustomRead},      {1, "3.01", F::PageDataLog1Settings},
        {1, "3.01", F::PageDataLog2Settings},   {1, "2.90", F::PageDataLog3Settings}, {3, "3.50", F::PageWaveformSettings},
        {1, "3.50", F::PagePulseInput},         {1, "3.50", F::PageAnalogInput},
    };
    for (const auto& row : rows) {
        Make(row.model, row.firmware);
        FillModel();
        Frame()->ShowPage(row.page);
        ASSERT_TRUE(Frame()->CurrentPage);
        SCOPED_TRACE(Frame()->Page()->PageClass().toStdString() + " " + row.firmware);
        const DornixVISettings before = form->Settings;
        Frame()->PageToModel();
        for (const DornixVIField& field : DornixVISettings::Fields()) {
            // Compare field by field so that a failure names the field.
            if (field.kind == K::Text) {
                EXPECT_EQ(form->Settings.Text(field.key), before.Text(field.key)) << field.key.toStdString();
            } else if (field.kind == K::Choice) {
                EXPECT_EQ(form->Settings.Choice(field.key), before.Choice(field.key)) << field.key.toStdString();
            } else if (field.kind == K::Flag) {
                EXPECT_EQ(form->Settings.Flag(field.key), before.Flag(field.key)) << field.key.toStdString();
            }
        }
        EXPECT_TRUE(form->Settings == before);
    }
}

}  // namespace
