#include "DornixPeerFixture.h"

#include "foundation/glbMain.h"
#include "series/dornix/frmDornix.h"
#include "series/dornix/frmQB_Alarm.h"
#include "series/dornix/frmQB_AlarmSettings.h"
#include "series/dornix/frmQB_Base.h"
#include "series/dornix/frmQB_BaseSettings.h"
#include "series/dornix/frmQB_Changepassword.h"
#include "series/dornix/frmQB_DIDO.h"
#include "series/dornix/frmQB_Harmonics.h"
#include "series/dornix/frmQB_MaxMin.h"
#include "series/dornix/frmQB_MeterInfo.h"
#include "series/dornix/frmQB_PhaseAngle.h"
#include "series/dornix/frmQB_RTEnergy.h"
#include "series/dornix/frmQB_THD_total.h"
#include "tests/support/kit/FirstShowTimers.h"

#include "device/ValueLabel.h"
#include "series/dornix/DornixBlocks.h"
#include "tests/support/ChartBars.h"
#include "tests/support/PropertySeed.h"
#include "tests/support/kit/OutOfViewCheck.h"
#include "tests/support/RegisterWords.h"
#include "tests/support/kit/MeterMoments.h"
#include "tests/support/kit/RelayControlCheck.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QComboBox>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QToolButton>
#include <QDateEdit>
#include <QTimeEdit>
#include <QRadioButton>
#include <QCheckBox>
#include <QBarSet>
#include <QValueAxis>
#include <QGraphicsSimpleTextItem>
#include <QFile>

#include <cmath>
#include <optional>
#include <random>
#include <utility>
#include <string>

namespace {

QStringList TreeCaptions(QTreeWidget* tree)
{
    QStringList captions;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        captions << TFormDeviceUI::NodePath(*it);
    return captions;
}

// A classic window with its real frame and no connection: pages are opened by their nodes.
class DornixFrame : public ::testing::Test {
protected:
    void Build(int model)
    {
        form = std::make_unique<TFormDornixForm>(nullptr, model, &TFormDeviceUI::Create<TFormDornix>);
        form->FormCreate();
        form->resize(1000, 640);
        StopFirstShow(form.get());
    }
    TFormDornix* Ui() const { return static_cast<TFormDornix*>(form->UIFrame); }
    template <class T>
    T* Open(const QString& path)
    {
        QTreeWidget* tree = TFormDeviceUI::FindNodeByPath(Ui()->TreeViewData, path) ? Ui()->TreeViewData
                                                                                    : Ui()->TreeViewSettings;
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(tree, path);
        EXPECT_TRUE(node) << path.toStdString();
        tree->setCurrentItem(nullptr);
        tree->setCurrentItem(node);
        return qobject_cast<T*>(Ui()->CurrentPage.data());
    }
    QString Text(const QString& name) const { return Ui()->Page()->Value(name)->text(); }

    PinnedLocale locale;
    ScriptedPrompt prompt;
    // A connection for the tests that need one; it outlives the window.
    std::unique_ptr<TFormPModbus> connection;
    std::unique_ptr<TFormDornixForm> form;
};

TEST_F(DornixFrame, TreesArePrunedByModel)
{
    Build(0);
    EXPECT_EQ(TreeCaptions(Ui()->TreeViewData),
              (QStringList{"Real-Time Metering", "Digital I/O", "Energy", "Harmonics", "Harmonics > THD", "Phase Angles",
                           "Device Information"}));
    EXPECT_EQ(TreeCaptions(Ui()->TreeViewSettings), QStringList{"General"});
    Build(1);
    EXPECT_EQ(TreeCaptions(Ui()->TreeViewData),
              (QStringList{"Real-Time Metering", "Digital I/O", "Energy", "Harmonics", "Harmonics > THD",
                           "Harmonics > Voltage Spectrum", "Harmonics > Current Spectrum", "Phase Angles",
                           "Max and Min", "Alarm Log", "Device Information"}));
    EXPECT_EQ(TreeCaptions(Ui()->TreeViewSettings), (QStringList{"General", "Alarm"}));
}

TEST_F(DornixFrame, EveryNodeOpensItsPage)
{
    Build(1);
    struct Row {
        const char* path;
        int index;
        const char* className;
    } rows[] = {
        {"Real-Time Metering", 0, "TFrameQB_Base"},      {"Digital I/O", 1, "TFrameQB_DIDO"},
        {"Energy", 2, "TFrameQB_RTEnergy"},              {"Harmonics > THD", 3, "TFrameQB_THD_total"},
        {"Harmonics > Voltage Spectrum", 4, "TFrameQB_THD_V"}, {"Harmonics > Current Spectrum", 5, "TFrameQB_THD_I"},
        {"Phase Angles", 6, "TFrameQB_PhaseAngle"},      {"Max and Min", 7, "TFrameQB_MaxMin"},
        {"Alarm Log", 8, "TFrameQB_Alarm"},              {"Device Information", 9, "TFrameQB_MeterInfo"},
        {"General", 10, "TFrameQB_BaseSettings"},        {"Alarm", 11, "TFrameQB_AlarmSettings"},
    };
    for (const Row& row : rows) {
        QWidget* page = Open<QWidget>(QString::fromLatin1(row.path));
        ASSERT_TRUE(page) << row.path;
        EXPECT_EQ(Ui()->PageIndex, row.index) << row.path;
        EXPECT_STREQ(page->metaObject()->className(), row.className);
        EXPECT_EQ(page->parentWidget(), Ui()->PageHost);
    }
    // The harmonic pages only under "Harmonics"; the node "Harmonics" has none.
    EXPECT_EQ(Ui()->PageOfNode(TFormDeviceUI::FindNodeByPath(Ui()->TreeViewData, "Harmonics")), -1);
}

TEST_F(DornixFrame, EachPageShowsOnlyItsOwnBlock)
{
    Build(1);
    QList<uint16_t> realTime(36, 0);
    realTime[0] = 5000;
    realTime[1] = 2200;
    QList<uint16_t> energy(16, 0);
    energy[3] = 12345;

    form->F03Response(0x0100, GeneralSettingsBlock(100, 100, 5));  // the meter's ratios
    Open<TFrameQB_RTEnergy>("Energy");
    form->F03Response(0x0130, realTime);  // a logging read while the energy page is shown
    form->F03Response(0x0156, energy);
    EXPECT_EQ(Text("LabelEp_neg"), QStringLiteral("1234.5 kWh"));
    EXPECT_EQ(Text("LabelEp_pos"), QStringLiteral("0.0 kWh"));

    auto* base = Open<TFrameQB_Base>("Real-Time Metering");
    form->F03Response(0x0156, energy);
    form->F03Response(0x0130, realTime.mid(0, 35));  // a block of another size is not this page's
    EXPECT_EQ(Text("LabelVa"), QString());
    form->F03Response(0x0130, realTime);
    EXPECT_EQ(Text("LabelF"), QStringLiteral("50.00 Hz"));
    EXPECT_EQ(Text("LabelVa"), QStringLiteral("220.0 V"));
    EXPECT_TRUE(base->PanelDemand->isVisibleTo(base));
}

TEST_F(DornixFrame, LineToLineWiringGreysThePerPhaseValues)
{
    Build(0);
    auto* base = Open<TFrameQB_Base>("Real-Time Metering");
    EXPECT_FALSE(base->PanelDemand->isVisibleTo(base));
    QList<uint16_t> general = GeneralSettingsBlock(400, 400, 5);
    general[3] = 2;  // "2LL"
    form->F03Response(0x0100, general);
    for (const char* name : {"LabelVa", "LabelVnavg", "LabelPa", "LabelQc", "LabelSb", "LabelPFc", "LabelIn"})
        EXPECT_FALSE(base->Value(name)->isEnabled()) << name;
    for (const char* name : {"LabelVab", "LabelIa", "LabelPsum", "LabelF"})
        EXPECT_TRUE(base->Value(name)->isEnabled()) << name;
    general[3] = 0;
    form->F03Response(0x0100, general);
    EXPECT_TRUE(base->Value("LabelVa")->isEnabled());
}

TEST_F(DornixFrame, SpectrumAxisStepsAndMarks)
{
    struct Step {
        double from;
        bool up;
        double to;
    } steps[] = {{10, true, 15}, {15, true, 20}, {20, true, 30}, {30, true, 40}, {40, true, 50},  {50, true, 100},
                 {350, true, 400}, {400, true, 400}, {100, false, 50}, {50, false, 40}, {40, false, 30},
                 {30, false, 20}, {20, false, 15}, {15, false, 10}, {10, false, 5}, {5, false, 5}};
    for (const Step& s : steps)
        EXPECT_EQ(TFrameQB_Harmonics::AxisStep(s.from, s.up), s.to) << s.from << (s.up ? " up" : " down");

    Build(1);
    auto* page = Open<TFrameQB_THD_V>("Harmonics > Voltage Spectrum");
    ASSERT_EQ(page->Charts.size(), 3);
    auto* up = page->findChild<QToolButton*>("SpBtnUp_Va");
    ASSERT_TRUE(up);
    QList<double> seen;
    for (int i = 0; i < 6; ++i) {
        up->click();
        seen << page->Charts[0].axisY->max();
    }
    EXPECT_EQ(seen, (QList<double>{15, 20, 30, 40, 50, 100}));

    QList<uint16_t> harmonics(102, 0);
    harmonics[0] = 1234;   // 2nd harmonic of phase A
    harmonics[34 + 29] = 250;  // 31st of phase B
    form->F03Response(0x0170, harmonics);
    EXPECT_DOUBLE_EQ(page->Charts[0].bars->at(2), 12.34);
    EXPECT_DOUBLE_EQ(page->Charts[0].bars->at(0), 0.0);
    EXPECT_DOUBLE_EQ(page->Charts[1].bars->at(31), 2.5);
    EXPECT_EQ(page->Charts[0].marks[2]->text(), QStringLiteral("12.3"));
    EXPECT_EQ(page->Charts[0].marks[3]->text(), QString());
    form->F03Response(0x01D6, QList<uint16_t>(99, 500));  // the current block is not this page's
    EXPECT_DOUBLE_EQ(page->Charts[0].bars->at(3), 0.0);
}

TEST_F(DornixFrame, ThdPageShowsItsParts)
{
    Build(0);
    auto* page = Open<TFrameQB_THD_total>("Harmonics > THD");
    EXPECT_FALSE(page->PanelTHD_V_part->isVisibleTo(page));
    form->F03Response(0x0168, {101, 0, 0, 0, 0, 0, 0, 250});
    EXPECT_EQ(Text("LabelTHD_Va"), DornixFormat::FormatPercent2(101));
    EXPECT_EQ(Text("LabelTHD_Iavg"), DornixFormat::FormatPercent2(250));
    QList<uint16_t> harmonics(102, 0);
    harmonics[64] = 321;  // odd THD of phase B
    harmonics[100] = 1500;  // crest factor of phase C
    form->F03Response(0x0170, harmonics);
    EXPECT_EQ(Text("LabelTHD_Vb_odd"), DornixFormat::FormatPercent2(321));
    EXPECT_EQ(Text("LabelTHD_Vc_crest"), DornixFormat::FormatThousandths(1500));
}

TEST_F(DornixFrame, PhasorLabelsSitByQuadrant)
{
    struct Row {
        double angle;
        QPoint expected;  // for a tip at (100, 100) and a 20 x 10 label
    } rows[] = {{0, {103, 95}},   {44.9, {103, 95}}, {45, {90, 87}},  {135, {90, 87}},  {135.1, {77, 95}},
                {224.9, {77, 95}}, {225, {90, 103}}, {315, {90, 103}}, {-120, {90, 103}}, {315.1, {103, 95}}};
    for (const Row& row : rows)
        EXPECT_EQ(PhasorLabelPosition(row.angle, {100, 100}, 20, 10), row.expected) << row.angle;
    EXPECT_DOUBLE_EQ(NormalizeAngle(-120), 240);
    EXPECT_DOUBLE_EQ(NormalizeAngle(720), 0);
    EXPECT_DOUBLE_EQ(NormalizeAngle(359.5), 359.5);
}

TEST_F(DornixFrame, PhaseAnglesAreStoredAndDrawn)
{
    Build(0);
    auto* page = Open<TFrameQB_PhaseAngle>("Phase Angles");
    const QString initial = Text("LabelPA_Va_Vb");
    form->F03Response(0x039D, {1200, 2400, 0xFFCE, 1150, 2350, 0, 0, 0});
    EXPECT_TRUE(form->PhaseAnglesValid);
    EXPECT_EQ(form->PhaseAngles[2], -50);
    EXPECT_NE(Text("LabelPA_Va_Vb"), initial);
    EXPECT_EQ(Text("LabelPA_Va_Vb"), DornixFormat::FormatAngle(1200));
    EXPECT_EQ(Text("LabelPA_Va_Va"), DornixFormat::FormatAngle(0));
    page->resize(600, 500);
    const QImage image = page->PaintBoxPA->grab().toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 100) << "the phasors are drawn";
}

TEST_F(DornixFrame, ListsFillTheirColumns)
{
    Build(1);
    auto* alarm = Open<TFrameQB_Alarm>("Alarm Log");
    QList<uint16_t> log(73, 0);
    const uint16_t parameters[] = {0x8011, 0x0011, 0x0025};
    for (int i = 0; i < 3; ++i) {
        log[8 * i + 1] = parameters[i];
        log[8 * i + 2] = 100;
        log[8 * i + 3] = 2024;
        log[8 * i + 4] = 5;
        log[8 * i + 5] = 6;
    }
    form->F03Response(0x0354, log);
    QTreeWidget* list = alarm->ListViewAlarm;
    EXPECT_EQ(list->topLevelItem(0)->text(4), QStringLiteral("In"));
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("Watt Total"));
    EXPECT_EQ(list->topLevelItem(0)->text(3), form->FormatActivePower(100));
    EXPECT_EQ(list->topLevelItem(0)->foreground(4).color(), QColor(0, 255, 0));
    EXPECT_EQ(list->topLevelItem(1)->text(4), QStringLiteral("Out"));
    EXPECT_EQ(list->topLevelItem(1)->foreground(4).color(), QColor(Qt::red));
    EXPECT_EQ(list->topLevelItem(2)->text(2), QString());
    EXPECT_EQ(list->topLevelItem(2)->text(3), QStringLiteral("100"));  // type 37: the number recorded
    EXPECT_EQ(list->topLevelItem(0)->text(1), FormatDateTimeParts(2024, 5, 6, 0, 0, 0));

    auto* maxMin = Open<TFrameQB_MaxMin>("Max and Min");
    QList<uint16_t> maximum(120, 0), minimum(119, 0);
    maximum[7 * 13] = 5010;  // frequency
    minimum[7 * 13] = 4990;
    form->F03Response(0x0239, maximum);
    QTreeWidgetItem* frequency = maxMin->ListViewMaxMin->topLevelItem(13);
    EXPECT_EQ(frequency->text(0), QStringLiteral("Frequency"));
    EXPECT_EQ(frequency->text(1), DornixFormat::FormatFrequency(5010));
    EXPECT_EQ(frequency->text(3), QString());
    form->F03Response(0x02B0, minimum);
    EXPECT_EQ(frequency->text(1), DornixFormat::FormatFrequency(5010));
    EXPECT_EQ(frequency->text(3), DornixFormat::FormatFrequency(4990));

    // Save goes through the list export: a CSV chosen by its filter.
    QTemporaryDir dir;
    prompt.answerSaveFile(dir.filePath("maxmin"), "CSV file (*.csv)");
    maxMin->ButtonSave->click();
    QFile saved(dir.filePath("maxmin.csv"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("Frequency"));
}

TEST_F(DornixFrame, DeviceInformationTexts)
{
    EXPECT_EQ(TFrameQB_MeterInfo::DeviceTypeText("1.05AD 2"), QStringLiteral("AD 2 (Dornix-H 1A)"));
    EXPECT_EQ(TFrameQB_MeterInfo::DeviceTypeText("1.05AA 1"), QStringLiteral("AA 1 (Dornix+ 5A)"));
    EXPECT_EQ(TFrameQB_MeterInfo::DeviceTypeText("1.05XY 1"), QStringLiteral("XY 1 (Unknown)"));
    Build(0);
    Open<TFrameQB_MeterInfo>("Device Information");
    form->UIFrame->RegistersResponse(0x052D, {2, 0, 0});
    EXPECT_EQ(Text("LabelSysFreq"), QStringLiteral("50 Hz"));
    form->UIFrame->RegistersResponse(0x052D, {1, 0, 0});
    EXPECT_EQ(Text("LabelSysFreq"), QStringLiteral("60 Hz"));
    form->UIFrame->RegistersResponse(0x032A, {2024, 2, 29, 13, 5, 9});
    EXPECT_EQ(Text("LabelDevClock"), FormatDateTimeParts(2024, 2, 29, 13, 5, 9));
}

TEST_F(DornixFrame, GeneralSettingsRoundTripThroughThePage)
{
    Build(1);
    form->F03Response(0x0100, GeneralSettingsBlock(120000, 120, 100, 42, 7));
    auto* page = Open<TFrameQB_BaseSettings>("General");
    EXPECT_EQ(page->Edits["EditPT1"]->text(), QStringLiteral("120000"));
    EXPECT_EQ(page->Edits["EditDevAddr"]->text(), QStringLiteral("7"));
    EXPECT_EQ(page->ComboDevBaud->currentText(), QStringLiteral("9600"));
    EXPECT_TRUE(page->RadioButtonRO1Output0->isChecked());
    page->Edits["EditCT1"]->setText("150");
    page->Combos["ComboVWire"]->setCurrentIndex(2);
    page->RadioButtonRO2Output0->setChecked(true);
    form->Baudrate = "1234";  // not in the list, as read from a file
    page->UpdateFromModel();
    EXPECT_EQ(page->ComboDevBaud->currentText(), QStringLiteral("(as read: 1234)"));
    page->Edits["EditCT1"]->setText("150");
    page->Combos["ComboVWire"]->setCurrentIndex(2);
    page->StoreToModel();
    EXPECT_EQ(form->CT1, QStringLiteral("150"));
    EXPECT_EQ(form->VoltageWiring, 2);
    EXPECT_EQ(form->Baudrate, QStringLiteral("1234"));

    EXPECT_EQ(TFormDornix::GetRadioPair(page->RadioButtonRO1Output0, page->RadioButtonRO1Output1), 0);
    TFormDornix::SetRadioPair(1, page->RadioButtonRO1Output0, page->RadioButtonRO1Output1);
    EXPECT_EQ(TFormDornix::GetRadioPair(page->RadioButtonRO1Output0, page->RadioButtonRO1Output1), 1);
    // A value the pair has no button for goes back as it came.
    TFormDornix::SetRadioPair(7, page->RadioButtonRO1Output0, page->RadioButtonRO1Output1);
    EXPECT_EQ(TFormDornix::GetRadioPair(page->RadioButtonRO1Output0, page->RadioButtonRO1Output1), 7);
}

TEST_F(DornixFrame, AlarmSettingsRoundTripThroughThePage)
{
    Build(1);
    form->AlarmRule[2] = {true, 17, 1, QStringLiteral("12.5"), true, false};
    form->AlarmDelay = 3;
    auto* page = Open<TFrameQB_AlarmSettings>("Alarm");
    EXPECT_TRUE(page->Rules[2].enabled->isChecked());
    EXPECT_EQ(page->Rules[2].channel->currentIndex(), 17);
    EXPECT_EQ(page->Rules[2].condition->currentText(), QStringLiteral("  >"));
    EXPECT_EQ(page->ComboAlarmDelay->currentText(), QStringLiteral("900"));
    EXPECT_EQ(page->ComboAlarmDelay->count(), 256);
    // Each channel is its name followed by its unit text.
    EXPECT_EQ(page->Rules[0].channel->itemText(0), QStringLiteral("Frequency (Hz)"));
    EXPECT_EQ(page->Rules[0].channel->itemText(17), QStringLiteral("Watt Total (kW)"));
    EXPECT_EQ(page->Rules[0].channel->itemText(26), QStringLiteral("Pwr Factor A"));
    page->Rules[4].channel->setCurrentIndex(-1);
    page->StoreToModel();
    EXPECT_EQ(form->AlarmRule[4].Items, -1);
    EXPECT_EQ(form->AlarmRule[2].TargetValue, QStringLiteral("12.5"));
}

// The alarm page shown while its block came before the ratios: a voltage setpoint is blank, not a
// former text, and shows its value once the general block brought the ratios, beside a setpoint the
// user typed meanwhile, which stays; under a PT secondary of 0 it stays blank.
TEST_F(DornixFrame, TheAlarmPageShowsASetpointOnceItsRatiosCame)
{
    for (const bool ptZero : {false, true}) {
        SCOPED_TRACE(ptZero ? "PT secondary 0" : "PT 120000/120");
        Build(1);
        form->F03Response(0x0510, IdentityBlock("1.05", "AA", '1'));
        form->AlarmRule[0].TargetValue = QStringLiteral("45.00");  // a former meter's
        auto* page = Open<TFrameQB_AlarmSettings>("Alarm");
        QList<uint16_t> alarm(31, 0);
        alarm[4] = 1;      // rule 1: Volts AN
        alarm[6] = 2000;   // 2000 in steps of the PT ratio
        alarm[7] = 9;      // rule 2: a current
        alarm[9] = 5000;
        form->F03Response(0x0330, alarm);
        EXPECT_EQ(page->Rules[0].target->text(), QString());
        page->Rules[1].target->setText(QStringLiteral("77.0"));
        form->F03Response(0x0100, GeneralSettingsBlock(120000, ptZero ? 0 : 120, 100));
        DornixFormat yardstick;
        yardstick.PtRatio = 1000;
        yardstick.CtRatio = 20;
        EXPECT_EQ(page->Rules[0].target->text(), ptZero ? QString() : yardstick.HeldParameterText(1, 2000));
        EXPECT_EQ(page->Rules[1].target->text(), QStringLiteral("77.0")) << "what the user typed stays";
    }
}

TEST_F(DornixFrame, PasswordDialogChecksEntries)
{
    Build(0);
    form->F03Response(0x0100, GeneralSettingsBlock(400, 400, 5, 42, 7));
    ASSERT_EQ(form->MeterPassword, QStringLiteral("0042"));
    struct Row {
        const char* old;
        const char* next;
        const char* repeat;
        const char* message;  // nullptr: queued
    } rows[] = {
        {"42", "1234", "1234", "Old password is incorrect"},
        {"0042", "1234", "1235", "The new password entered twice is inconsistent"},
        {"0042", "12a4", "12a4", "'****' is not a valid password (0000~9999)"},  // never echoed
        {"0042", "1234", "1234", nullptr},
    };
    for (const Row& row : rows) {
        form->PageQueue.clear();
        if (row.message)
            prompt.answer(UserPrompt::Answer::Ok, QString::fromLatin1(row.message));
        TFormQBChangePassword dialog(static_cast<TFormDornix*>(form->UIFrame));
        dialog.EditOldPassword->setText(row.old);
        dialog.EditNewPassword->setText(row.next);
        dialog.EditRepeatPassword->setText(row.repeat);
        dialog.ButtonOKClick();
        // A refusal keeps the dialog open with the entries as typed.
        EXPECT_EQ(dialog.result(), row.message ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_EQ(dialog.EditOldPassword->text(), QLatin1String(row.old));
        if (row.message) {
            EXPECT_TRUE(form->PageQueue.isEmpty()) << row.message;
            continue;
        }
        ASSERT_EQ(form->PageQueue.size(), 2);
        EXPECT_TRUE(form->PageQueue[0].startsWith("01,10,01,00,00,13,26,04,D2,00,07,25,80"));
        EXPECT_EQ(form->PageQueue[1], QStringLiteral("01,03,01,00,00,13"));
        EXPECT_EQ(form->PendingAddress, form->DeviceAddress);
    }
}

// --- against the slave ------------------------------------------------------------------------------

class DornixUIPeer : public DornixPeer {
protected:
    void Start(int model, const char* code)
    {
        StartSerial(kCom);
        ServeMeter();
        slave->setHoldingRegisters(0x0510, Words(IdentityBlock("1.05", code, '1')));
        AddDornix(model, &TFormDeviceUI::Create<TFormDornix>);
        form->resize(1000, 640);
        {
            // The frame is built again for the identified meter while the peer answers.
            const FirstShowTimers::LetRun rebuilt;
            ASSERT_TRUE(connection->StartPolling());
            ASSERT_TRUE(WaitFor([&] { return Ui() && Ui()->LastGeneralBlock.size() == 19; }));
        }
        // Its first pages (the first show does not replace a page shown meanwhile).
        Ui()->TimerOnShowTimer();
        ASSERT_TRUE(Ui()->CurrentPage);
    }
    TFormDornix* Ui() const { return static_cast<TFormDornix*>(form->UIFrame); }
    template <class T>
    T* Open(const QString& path)
    {
        QTreeWidget* tree = TFormDeviceUI::FindNodeByPath(Ui()->TreeViewData, path) ? Ui()->TreeViewData
                                                                                    : Ui()->TreeViewSettings;
        tree->setCurrentItem(TFormDeviceUI::FindNodeByPath(tree, path));
        return qobject_cast<T*>(Ui()->CurrentPage.data());
    }
    // Waits until the slave received a request with these leading bytes; returns it.
    QByteArray WaitForRequest(const QByteArray& head)
    {
        QByteArray found;
        WaitFor([&] {
            for (const QByteArray& r : slave->requests())
                if (r.startsWith(head))
                    found = r;
            return !found.isEmpty();
        });
        return found;
    }
};

TEST_F(DornixUIPeer, RelayCommandAsksAndSwitches)
{
    Start(0, "AB");
    auto* page = Open<TFrameQB_DIDO>("Digital I/O");
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->SpeedDO2->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return !page->Value("LabelDO2")->text().isEmpty(); }));
    EXPECT_EQ(page->Value("LabelDO2")->text(), QStringLiteral("OFF"));

    prompt.answer(UserPrompt::Answer::No, "Are you sure you want to switch Relay 2 on?");
    page->SpeedDO2->click();
    EXPECT_FALSE(form->PageQueue.contains("01,05,00,01,FF,00"));

    prompt.answer(UserPrompt::Answer::Yes, "Are you sure you want to switch Relay 2 on?");
    page->SpeedDO2->click();
    EXPECT_EQ(prompt.captions().last(), QStringLiteral("Prompt"));
    EXPECT_TRUE(form->PageQueue.contains("01,05,00,01,FF,00"));
    EXPECT_FALSE(WaitForRequest(QByteArray::fromHex("07050001FF00")).isEmpty());
    ASSERT_TRUE(WaitFor([&] { return slave->coil(1); }));
    ASSERT_TRUE(WaitFor([&] { return page->Value("LabelDO2")->text() == QLatin1String("ON"); }));

    prompt.answer(UserPrompt::Answer::Yes, "Are you sure you want to switch Relay 2 off?");
    page->SpeedDO2->click();
    EXPECT_TRUE(form->PageQueue.contains("01,05,00,01,00,00"));
    ASSERT_TRUE(WaitFor([&] { return !slave->coil(1); }));
}

TEST_F(DornixUIPeer, EnergyPresetAndReset)
{
    Start(0, "AB");
    auto* page = Open<TFrameQB_RTEnergy>("Energy");
    ASSERT_TRUE(WaitFor([&] { return !page->Value("LabelEp_neg")->text().isEmpty(); }));
    prompt.answerInput(QStringLiteral("1234.5"), "Please input new value: (kWh/kvarh)");
    page->EnergyClick(page->Value("LabelEp_neg"));
    EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Initializing energy (Are you sure?)"));
    EXPECT_EQ(prompt.records().last().initial, QStringLiteral("0.0"));
    EXPECT_TRUE(form->PageQueue.contains("01,10,01,58,00,02,04,00,00,30,39"));
    ASSERT_TRUE(WaitFor([&] { return slave->holdingRegisters(0x0158, 2) == std::vector<uint16_t>{0, 12345}; }));
    ASSERT_TRUE(WaitFor([&] { return page->Value("LabelEp_neg")->text() == QLatin1String("1234.5 kWh"); }));

    prompt.answerInput(std::nullopt);  // cancel queues nothing
    page->EnergyClick(page->Value("LabelEp_pos"));
    EXPECT_TRUE(form->PageQueue.isEmpty() || !form->PageQueue.last().startsWith("01,10,01,56"));

    prompt.answer(UserPrompt::Answer::Yes, "Are you sure you want to reset energy?");
    page->ButtonClearEnergy->click();
    EXPECT_EQ(prompt.captions().last(), QStringLiteral("Confirm"));
    ASSERT_TRUE(WaitFor([&] { return slave->holdingRegisters(0x0156, 16) == std::vector<uint16_t>(16, 0); }));
}

TEST_F(DornixUIPeer, MaxMinResetAndClock)
{
    Start(1, "AA");
    slave->setHoldingRegisters(0x0114, {0});
    auto* page = Open<TFrameQB_MaxMin>("Max and Min");
    ASSERT_TRUE(page);
    prompt.answer(UserPrompt::Answer::Yes, "Are you sure you want to reset maximum and minimum registers?");
    page->ButtonClearMaxMin->click();
    EXPECT_TRUE(form->PageQueue.contains("01,10,01,14,00,01,02,00,0A"));
    ASSERT_TRUE(WaitFor([&] { return slave->holdingRegisters(0x0114, 1) == std::vector<uint16_t>{10}; }));

    auto* info = Open<TFrameQB_MeterInfo>("Device Information");
    ASSERT_TRUE(WaitFor([&] { return !info->Value("LabelDevName")->text().isEmpty(); }));
    EXPECT_EQ(info->Value("LabelDevName")->text(), QStringLiteral("AA 1 (Dornix+ 5A)"));
    info->RadioButtonCustomTime->setChecked(true);
    info->DatePickerCustomTime->setDate(QDate(2023, 12, 31));
    info->TimePickerCustomTime->setTime(QTime(23, 59, 58));
    prompt.answer(UserPrompt::Answer::Yes, "Are you sure you want to set device clock?");
    info->ButtonCaliClock->click();
    EXPECT_TRUE(form->PageQueue.contains("01,10,03,2A,00,06,0C,07,E7,00,0C,00,1F,00,17,00,3B,00,3A"));
    ASSERT_TRUE(WaitFor([&] {
        return slave->holdingRegisters(0x032A, 6) == std::vector<uint16_t>{2023, 12, 31, 23, 59, 58};
    }));
    ASSERT_TRUE(WaitFor([&] {
        return info->Value("LabelDevClock")->text() == FormatDateTimeParts(2023, 12, 31, 23, 59, 58);
    }));

    // With the PC's time the next cyclic poll writes the clock.
    info->RadioButtonPCTime->setChecked(true);
    prompt.answer(UserPrompt::Answer::Yes, "Are you sure you want to set device clock?");
    info->ButtonCaliClock->click();
    EXPECT_TRUE(form->ClockSyncPending);
    ASSERT_TRUE(WaitFor([&] { return slave->holdingRegisters(0x032A, 1)[0] == QDate::currentDate().year(); }));
}

TEST_F(DornixUIPeer, CommandsWaitForPolling)
{
    Start(0, "AB");
    auto* page = Open<TFrameQB_DIDO>("Digital I/O");
    EXPECT_TRUE(page->SpeedDO1->isEnabled());
    connection->StopPolling();
    form->NotifyCommState();
    EXPECT_FALSE(page->SpeedDO1->isEnabled());
}

TEST_F(DornixUIPeer, PasswordChangeReachesTheMeterOrIsReported)
{
    Start(0, "AB");
    ASSERT_EQ(form->MeterPassword, QStringLiteral("0042"));
    ASSERT_TRUE(Ui()->ChangePassword("1234"));
    ASSERT_TRUE(WaitFor([&] { return slave->holdingRegisters(0x0100, 1) == std::vector<uint16_t>{1234}; }));
    const std::vector<uint16_t> block = Words(GeneralSettingsBlock(120000, 120, 100, 42, kAddress));
    EXPECT_EQ(slave->holdingRegisters(0x0101, 18), std::vector<uint16_t>(block.begin() + 1, block.end()));
    form->ReleaseHeldRequests();
    ASSERT_TRUE(WaitFor([&] { return form->MeterPassword == QLatin1String("1234"); }));
    EXPECT_EQ(form->DeviceAddress, kAddress);

    // The meter refuses the next change: the user hears of it.
    slave->setExceptionCode(3);
    prompt.answer(UserPrompt::Answer::Ok, "The device refused the new password (exception 3).");
    ASSERT_TRUE(Ui()->ChangePassword("5678"));
    ASSERT_TRUE(WaitFor([&] { return prompt.pendingAnswers() == 0; }));
    slave->setExceptionCode(0);
    EXPECT_EQ(slave->holdingRegisters(0x0100, 1), std::vector<uint16_t>{1234});
}

// --- value labels ---------------------------------------------------------------------------------

// Layout requests reaching the widgets it watches.
struct LayoutRequestCount : QObject {
    int count = 0;
    QStringList receivers;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest) {
            ++count;
            receivers << QString::fromLatin1(watched->metaObject()->className()) + u':' + watched->objectName();
        }
        return false;
    }
};

// A real-time block with every word the same.
QList<uint16_t> RealTimeBlock(uint16_t word) { return QList<uint16_t>(DornixBlocks::RealTime.count, word); }

void Settle()
{
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::sendPostedEvents();
}

// A value text of another length repaints its label alone: neither the real-time or demand panel,
// the page nor the window is laid out again, and every text, the widest a value can show
// included (extreme words, at the PT and CT ratios the meter reports), fits its label whole.
TEST_F(DornixFrame, RealTimeValuesOfAnyLengthLayOutNothingAndFitWhole)
{
    Build(1);
    form->show();
    StopFirstShow(form.get());
    auto* base = Open<TFrameQB_Base>("Real-Time Metering");
    ASSERT_TRUE(base);
    // PT 6000:100, CT 5000:5 (the ratios scale voltages, currents and powers).
    for (const QList<uint16_t>& general : {QList<uint16_t>(), GeneralSettingsBlock(6000, 100, 5000)}) {
        if (!general.isEmpty()) {
            form->CtSecondary = 5.0;
            form->F03Response(DornixBlocks::General.start, general);
            ASSERT_EQ(form->PtRatio, 60.0);
            ASSERT_EQ(form->CtRatio, 1000.0);
        }
        form->UIFrame->RegistersResponse(DornixBlocks::RealTime.start, RealTimeBlock(1));
        Settle();
        LayoutRequestCount requests;
        const QList<QWidget*> watched = {form.get(), base, base->findChild<QWidget*>(QStringLiteral("PanelRealTime")),
                                         base->PanelDemand};
        for (QWidget* widget : watched) {
            ASSERT_TRUE(widget);
            widget->installEventFilter(&requests);
        }
        // What showing the window and its first values left to lay out is not counted.
        Settle();
        requests.count = 0;
        requests.receivers.clear();
        const QList<TValueLabel*> labels = base->findChildren<TValueLabel*>();
        ASSERT_EQ(labels.size(), 36);
        for (uint16_t word : {0x0000, 0x7FFF, 0x8000, 0xFFFF, 0x0001, 0x2710, 0x03E8, 0x0009, 0xFFFF}) {
            form->UIFrame->RegistersResponse(DornixBlocks::RealTime.start, RealTimeBlock(word));
            Settle();
            for (const TValueLabel* label : labels)
                EXPECT_GE(label->width(), label->WidthFor(label->text()))
                    << label->objectName().toStdString() << " '" << label->text().toStdString() << "'";
        }
        EXPECT_EQ(requests.count, 0) << requests.receivers.join(u' ').toStdString();
        for (QWidget* widget : watched)
            widget->removeEventFilter(&requests);
    }
}

// The value texts a real-time page shows for each of these blocks, learned on a page in view.
QStringList ShownTexts(TFrameQB_Base* base)
{
    QStringList texts;
    for (const TValueLabel* label : base->findChildren<TValueLabel*>())
        texts << label->text();
    return texts;
}

// Values that come while the page is out of view (its panel hidden, its window minimised or
// covered by another window) wait, and nothing is formatted for them: once the page is in view
// again it shows the newest values at once, none older.
TEST_F(DornixFrame, ValuesThatCameOutOfViewShowTheNewestOnceInView)
{
    Build(1);
    QMdiArea area;
    area.resize(1200, 800);
    area.addSubWindow(form.get())->resize(1100, 700);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    StopFirstShow(form.get());
    const int coverCheck = TDevicePage::CoverCheckMs;
    TDevicePage::CoverCheckMs = 0;
    auto* base = Open<TFrameQB_Base>("Real-Time Metering");
    ASSERT_TRUE(base);
    const auto show = [&](uint16_t word) {
        form->UIFrame->RegistersResponse(DornixBlocks::RealTime.start, RealTimeBlock(word));
        Settle();
        return ShownTexts(base);
    };
    const QStringList older = show(0x41), newer = show(0x42), newest = show(0x43);
    ASSERT_NE(older, newer);
    ASSERT_NE(newer, newest);
    ASSERT_EQ(show(0x41), older);

    // Each way out of view: two replies come, then the page comes into view again.
    // (Words 0x41-0x43 load type "A" to "C".)
    struct Step {
        const char* what;
        std::function<void()> hide, reveal;
    };
    QMdiSubWindow* over = nullptr;
    const Step steps[] = {
        {"page hidden", [&] { base->hide(); }, [&] { base->show(); }},
        {"window minimised", [&] { form->parentWidget()->showMinimized(); },
         [&] { form->parentWidget()->showNormal(); }},
        {"window covered",
         [&] {
             over = area.addSubWindow(new QWidget);
             over->setGeometry(area.rect());
             over->show();
             over->raise();
         },
         [&] { delete over; }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        show(0x41);
        step.hide();
        Settle();
        ASSERT_TRUE(base->OutOfView());
        form->UIFrame->RegistersResponse(DornixBlocks::RealTime.start, RealTimeBlock(0x42));
        form->UIFrame->RegistersResponse(DornixBlocks::RealTime.start, RealTimeBlock(0x43));
        Settle();
        EXPECT_EQ(ShownTexts(base), older);
        step.reveal();
        Settle();
        EXPECT_FALSE(base->OutOfView());
        EXPECT_EQ(ShownTexts(base), newest);
    }
    TDevicePage::CoverCheckMs = coverCheck;
    form->setParent(nullptr);
}


// Every reading page of the series with the blocks it polls (a model with every page): while
// out of view a page shows nothing new and formats nothing for its labels, the logging values
// follow every block at once, and once in view the page shows exactly what it would have shown
// in view all along, also after the meter's ratios changed.
TEST_F(DornixFrame, AReadingPageOutOfViewFormatsNothingAndShowsTheNewestOnceInView)
{
    namespace B = DornixBlocks;
    using OutOfView::BlockShape;
    const struct {
        const char* path;
        QList<BlockShape> blocks;
    } pages[] = {
        {"Real-Time Metering", {{B::RealTime.start, B::RealTime.count}}},
        {"Energy", {{B::Energy.start, B::Energy.count}}},
        {"Harmonics > THD", {{B::Thd.start, B::Thd.count}, {B::VoltageHarmonics.start, B::VoltageHarmonics.count},
                       {B::CurrentHarmonics.start, B::CurrentHarmonics.count}}},
        {"Harmonics > Voltage Spectrum", {{B::VoltageHarmonics.start, B::VoltageHarmonics.count}}},
        {"Harmonics > Current Spectrum", {{B::CurrentHarmonics.start, B::CurrentHarmonics.count}}},
        {"Phase Angles", {{0x039D, 8}}},
        {"Max and Min", {{0x0239, 120}, {0x02B0, 119}}},
        {"Alarm Log", {{0x0354, 73}}},
    };
    const int coverCheck = TDevicePage::CoverCheckMs;
    TDevicePage::CoverCheckMs = 0;
    for (unsigned seed : PropertySeeds(58, 2)) {
        std::mt19937 random(seed);
        for (const auto& row : pages) {
            SCOPED_TRACE(std::string(row.path) + ", seed " + std::to_string(seed));
            Build(1);
            StopFirstShow(form.get());
            form->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
            auto* page = Open<TFrameQB_Page>(QString::fromLatin1(row.path));
            ASSERT_TRUE(page);
            const OutOfView::Case c{
                .reply = [this](uint16_t start, const QList<uint16_t>& words) { form->F03Response(start, words); },
                .page = page,
                .state = OutOfView::LogValuesOf(form.get()),
                .setUp = {{B::General.start, GeneralSettingsBlock(6000, 100, 5000)}},
                .then = {{B::General.start, GeneralSettingsBlock(33000, 110, 400)}},
                .shown = [page] { return ChartBars(page); }};
            OutOfView::Check(c, row.blocks, random);
            form->hide();
        }
    }
    TDevicePage::CoverCheckMs = coverCheck;
}

// "Control" switches a relay from the state the meter reported last, also while the page is out of
// view and the label still shows the state before; from the state of the moment the password box
// was answered, and on a page made anew from none until the page received one.
TEST_F(DornixFrame, ARelaySwitchesFromTheNewestStateWhileTheStateWaitsOutOfView)
{
    Build(1);
    connection = std::make_unique<TFormPModbus>();
    connection->Started = true;
    form->Connection = connection.get();
    form->IdentityText = QStringLiteral("identified");
    StopFirstShow(form.get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const auto open = [this] {
        auto* page = Open<TFrameQB_DIDO>("Digital I/O");
        EXPECT_TRUE(page);
        page->SetCommandsEnabled(true);
        return RelayControl::Case{
            .reportCoils = [this](const QList<bool>& states) { form->F01Response(0, states); },
            .page = page,
            .relays = {{"1", 0, page->SpeedDO1, page->Value("LabelDO1")},
                       {"2", 1, page->SpeedDO2, page->Value("LabelDO2")}},
            .takeRequests = [this] { return std::exchange(form->PageQueue, {}); }};
    };
    RelayControl::Check(open(), prompt);
    RelayControl::CheckTheStateOfTheMoment(open, *form, prompt);
    form->hide();
}

// "Control" decides from the state of the meter the window talks to: the kept state after a
// Disconnect and Connect; none of the meter before after the user's edit to another address, a move
// to another connection or another identity (it reads the states and says so), the new meter's once
// reported.
TEST_F(DornixFrame, ARelayDecidesFromTheStateOfTheMeterItTalksTo)
{
    Build(1);
    connection = std::make_unique<TFormPModbus>();
    connection->Started = true;
    form->Connection = connection.get();
    StopFirstShow(form.get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const auto identity = [this](int n) {
        const QByteArray version = "1.0" + QByteArray::number(5 + n);
        form->F03Response(DornixBlocks::Identity.start, IdentityBlock(version.constData(), "AA", '1'));
    };
    identity(0);
    const auto open = [this, &identity] {
        auto* page = Open<TFrameQB_DIDO>("Digital I/O");
        EXPECT_TRUE(page);
        page->SetCommandsEnabled(true);
        return RelayControl::Case{
            .reportCoils = [this](const QList<bool>& states) { form->F01Response(0, states); },
            .page = page,
            .relays = {{"1", 0, page->SpeedDO1, page->Value("LabelDO1")},
                       {"2", 1, page->SpeedDO2, page->Value("LabelDO2")}},
            .takeRequests = [this] { return std::exchange(form->PageQueue, {}); },
            .otherIdentity = identity};
    };
    RelayControl::CheckTheMeterMoments(open, *form, prompt);
    form->hide();
}

// Two classic meters of the same model at the window's address, unlike in the ratios a window
// decodes from them: A's PT 1000/100 V and CT 100/5 A, B's 200/100 V and 20/5 A (their CT
// secondaries by their identities, 5 A both): neither the ratio of 1 a default would give.
struct ClassicMeter {
    const char* version;
    int32_t pt1;
    uint16_t pt2;
    uint16_t ct1;
};

const ClassicMeter kClassicA{"1.05", 1000, 100, 100};
const ClassicMeter kClassicB{"1.05", 200, 100, 20};

// The table over the moments of a classic window (and a window made at B's address, the
// yardstick): Va and Ia shown and logged, the alarm setpoint of 230 V on Va written alone, by a
// Send All whose general group is refused for its address (so the meter's ratios convert it) and
// by a Send All that writes the general group (the ratios that write sets convert it). After each
// moment every cell is B's, or waits and says it waits for the ratios until B reported them;
// never A's, never a default. A Disconnect and Connect keeps A's.
class DornixMeterTable : public DornixFrame {
protected:
    using Answer = UserPrompt::Answer;

    struct Cells {
        double voltage = 0;
        double current = 0;
        std::optional<int> alone;
        std::optional<int> withoutGeneral;
        std::optional<int> withGeneral;
        int generalRatioSetpoint = -1;  // 230 V at the ratios the same send's general write sets
    };

    void Identity(const char* version)
    {
        form->F03Response(DornixBlocks::Identity.start, IdentityBlock(version, "AA", '1'));
        StopFirstShow(form.get());
    }

    void Feed(const ClassicMeter& meter)
    {
        form->F03Response(DornixBlocks::General.start,
                          GeneralSettingsBlock(meter.pt1, meter.pt2, meter.ct1, 42, form->DeviceAddress));
    }

    // byPage: another identity reported to the Device Information page's read of the identity block.
    void Start(std::optional<MeterMoment> moment, bool kept, bool byPage = false)
    {
        Build(1);
        connection = std::make_unique<TFormPModbus>();
        connection->Started = true;
        connection->AddDevice(form.get());
        // The general settings as typed (or imported) before any meter answered: PT 400/100 V.
        form->Password = QStringLiteral("42");
        form->Address = QStringLiteral("1");
        form->Baudrate = QStringLiteral("9600");
        form->PT1 = QStringLiteral("400");
        form->PT2 = QStringLiteral("100");
        form->CT1 = QStringLiteral("5");
        form->PulseWidth = QStringLiteral("80");
        form->PulseConst = QStringLiteral("1000");
        form->RO1OnTime = QStringLiteral("1");
        form->RO2OnTime = QStringLiteral("1");
        form->BacklightTime = QStringLiteral("1");
        form->DemandWndInterval = QStringLiteral("15");
        // B answers as A did (the same model and firmware), but at the moment of another identity:
        // only the moment tells.
        const char* versionB = moment == MeterMoment::OtherIdentity ? "1.06" : kClassicB.version;
        if (moment) {
            Identity(kClassicA.version);
            Feed(kClassicA);
            ApplyMeterMoment(*form, *connection, *moment, [&] {
                if (byPage) {
                    Open<TFrameQB_MeterInfo>("Device Information");
                    EXPECT_TRUE(form->PageQueue.contains(DornixBlocks::Identity.Read()));
                }
                Identity(versionB);
            });
        }
        Identity(kept ? kClassicA.version : versionB);
        form->PageQueue.clear();
        form->LogQueue.clear();
    }

    // What each cell reads now; the writes' prompts are scripted by the caller.
    Cells Read()
    {
        Cells cells;
        Open<TFrameQB_Base>("Real-Time Metering");
        form->LogItems.RealTime = true;
        form->LogSamplePending = true;
        BeginDornixLogSample(form->LogSample);
        QList<uint16_t> realTime(36, 0);
        realTime[1] = 2300;  // Va
        realTime[9] = 1000;  // Ia
        form->F03Response(DornixBlocks::RealTime.start, realTime);
        form->LogSamplePending = false;
        const QList<double>& logged = form->LogSample[DornixLogCategory::RealTime];
        cells.voltage = Shown("LabelVa", logged.value(0));
        cells.current = Shown("LabelIa", logged.value(8));

        form->AlarmRule[0].Items = 1;  // Volts AN
        form->AlarmRule[0].TargetValue = QStringLiteral("230");
        const auto setpoint = [this]() -> std::optional<int> {
            const QStringList writes = std::exchange(form->PageQueue, {}).filter(QStringLiteral("01,10,03,30"));
            return writes.isEmpty() ? std::nullopt : std::optional<int>(WordsOf(writes.first()).value(6));
        };
        form->PageQueue.clear();
        form->SendAlarmSettings();
        cells.alone = setpoint();
        const QString address = QString::number(form->DeviceAddress);
        form->Address = QStringLiteral("0");
        form->SendAllSettings();
        cells.withoutGeneral = setpoint();
        form->Address = address;
        form->SendAllSettings();
        const QStringList general = form->PageQueue.filter(QStringLiteral("01,10,01,00"));
        if (!general.isEmpty()) {
            const QList<int> words = WordsOf(general.first());
            const double pt = double(words.value(5) << 16 | words.value(6)) / words.value(7);
            cells.generalRatioSetpoint = int(std::lround(2300 / pt));
        }
        cells.withGeneral = setpoint();
        return cells;
    }

    double Shown(const char* label, double logged)
    {
        const double shown = LoggedValue(Text(QLatin1String(label)));
        EXPECT_EQ(std::isnan(shown), std::isnan(logged)) << label << " shows " << Text(QLatin1String(label)).toStdString();
        if (!std::isnan(shown) && !std::isnan(logged)) {
            EXPECT_DOUBLE_EQ(shown, logged) << label;
        }
        return logged;
    }
};

TEST_F(DornixMeterTable, EveryCellIsTheMetersTheWindowTalksToOrWaits)
{
    const QString ratios = TFormDeviceLogic::NotReportedText(QStringLiteral("PT and CT ratios"), true);
    struct Row {
        const char* name;
        std::optional<MeterMoment> moment;
        bool kept;
        bool byPage = false;
    };
    QList<Row> rows{{"a window made at B's address", std::nullopt, false}};
    for (const MeterMomentCase& moment : MeterMoments())
        rows.append({moment.name, moment.moment, moment.kept});
    rows.append({"another identity by the Device Information page's read", MeterMoment::OtherIdentity, false, true});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Start(row.moment, row.kept, row.byPage);
        if (row.kept) {
            prompt.answer(Answer::Ok);  // the address refused
            const Cells a = Read();
            EXPECT_DOUBLE_EQ(a.voltage, 2300.0);
            EXPECT_DOUBLE_EQ(a.current, 20.0);
            EXPECT_EQ(a.alone, 230);
            EXPECT_EQ(a.withoutGeneral, 230);
            EXPECT_EQ(a.withGeneral, a.generalRatioSetpoint);
            EXPECT_EQ(prompt.pendingAnswers(), 0);
            continue;
        }
        // Before B's general block: the readings wait, the setpoints by the meter's ratios wait
        // and say so (the ratios are read); the send that writes the ratios converts by them.
        prompt.answer(Answer::Ok, ratios).answer(Answer::Ok).answer(Answer::Ok, ratios);
        const Cells waiting = Read();
        EXPECT_TRUE(std::isnan(waiting.voltage));
        EXPECT_TRUE(std::isnan(waiting.current));
        EXPECT_EQ(waiting.alone, std::nullopt);
        EXPECT_EQ(waiting.withoutGeneral, std::nullopt);
        EXPECT_EQ(waiting.withGeneral, waiting.generalRatioSetpoint);
        EXPECT_EQ(prompt.pendingAnswers(), 0);

        Feed(kClassicB);
        prompt.answer(Answer::Ok);  // the address refused
        const Cells b = Read();
        EXPECT_DOUBLE_EQ(b.voltage, 460.0);
        EXPECT_DOUBLE_EQ(b.current, 4.0);
        EXPECT_EQ(b.alone, 1150);
        EXPECT_EQ(b.withoutGeneral, 1150);
        EXPECT_EQ(b.withGeneral, 1150);
        EXPECT_EQ(b.generalRatioSetpoint, 1150);
        EXPECT_EQ(prompt.pendingAnswers(), 0);
    }
}

}  // namespace
