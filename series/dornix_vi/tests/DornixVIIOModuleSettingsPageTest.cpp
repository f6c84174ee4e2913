/*
 * Checks the settings pages of the two I/O module groups in both directions: register blocks in,
 * edited settings out as queued write requests. A test makes a meter, opens a group's page, passes
 * replies to the form and then compares the controls, or clicks a send button and compares
 * PageQueue. Replies and requests meet in the form, which also keeps what was reported before a
 * page existed. An answer for the prompt has to be lined up before the click that raises it.
 */
#include "DornixVIFrameFixture.h"

#include "series/dornix_vi/frmQM_IOModules1Settings.h"
#include "series/dornix_vi/frmQM_IOModules2Settings.h"
#include "tests/support/QtPrinters.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <string>

namespace {

using F = TFormDornixVIForm;
using Answer = UserPrompt::Answer;

class DornixVIIOModuleSettingsPageTest : public DornixVIFrameFixture {
protected:
    // Gives null when the page now current is not a module settings page, which is why callers
    // assert the result first. Any group but 1 opens the page of group 2.
    ViIOModuleSettingsPage* Open(int group)
    {
        Frame()->ShowPage(group == 1 ? F::PageIOModules1Settings : F::PageIOModules2Settings);
        return qobject_cast<ViIOModuleSettingsPage*>(Frame()->CurrentPage.data());
    }
};

// The request bytes of words, as the write requests carry them.
QString Bytes(const QList<uint16_t>& words)
{
    // High byte first, each byte as two hex digits after a comma, so the text can be appended
    // straight to a request header: 300 becomes ",01,2C". The header strings use capitals, hence
    // the final toUpper.
    QString text;
    for (uint16_t w : words)
        text += QStringLiteral(",%1,%2").arg(w >> 8, 2, 16, QLatin1Char('0')).arg(w & 0xFF, 2, 16, QLatin1Char('0'));
    return text.toUpper();
}

// A block at 0x109E: group 1 in words 0..17, group 2 in 18..35, the analog-output parameters after.
QList<uint16_t> ModuleBlock()
{
    QList<uint16_t> w(40, 0);
    // One bit per input, lowest first: 0x0005 sets bits 0 and 2, so DI 2 stays a state input.
    w[0] = 0x0005;  // M11: DI 1 and DI 3 count
    w[1] = 1000;
    w[3] = 1;  // Momentary
    w[4] = 500;
    w[8] = 100;
    w[9] = 2;  // DO 1: Ep_exp
    w[13] = 1;
    w[16] = 50;
    // Group 2 repeats the layout of group 1 18 words further on: word 19 = 18 + 1 is the
    // counterpart of word 1.
    w[19] = 2000;  // M12 pulse constant
    w[22] = 60;
    w[24] = 1;
    w[26] = 20;
    w[31] = 1;
    w[34] = 50;
    w[36] = 17;  // AO 1 follows Watt Total
    return w;
}

TEST_F(DornixVIIOModuleSettingsPageTest, FirmwareGatesTheAnalogTypesAndTheCurves)
{
    // The two features arrive at different firmware levels: the type boxes are enabled at 2.10,
    // the curves appear at 3.01 as well. The middle row keeps the two conditions apart.
    const struct {
        const char* firmware;
        bool typesEnabled;
        bool curves;
    } rows[] = {{"1.39", false, false}, {"2.10", true, false}, {"3.01", true, true}};
    for (const auto& row : rows) {
        for (int group : {1, 2}) {
            SCOPED_TRACE(std::string(row.firmware) + " group " + std::to_string(group));
            Make(1, row.firmware);
            ViIOModuleSettingsPage* page = Open(group);
            ASSERT_TRUE(page);
            EXPECT_EQ(page->Controls.Control(QStringLiteral("ComboM2%1_AOType").arg(group))->isEnabledTo(page),
                      row.typesEnabled);
            EXPECT_EQ(page->Controls.Control(QStringLiteral("ComboM3%1_AIType").arg(group))->isEnabledTo(page),
                      row.typesEnabled);
            EXPECT_EQ(page->findChild<QGroupBox*>("GroupBoxAOTC")->isVisibleTo(page), row.curves);
            // The parameter list keeps its 30 entries at each of these firmware versions, even
            // where the curves are hidden.
            EXPECT_EQ(page->Controls.Control<QComboBox>(QStringLiteral("ComboM2%1_AO1RawCh").arg(group))->count(), 30);
        }
    }
}

TEST_F(DornixVIIOModuleSettingsPageTest, ModuleBlockFillsEitherGroupsPage)
{
    Make(1, "2.50");
    ViIOModuleSettingsPage* page = Open(1);
    ASSERT_TRUE(page);
    form->F03Response(0x109E, ModuleBlock());
    EXPECT_EQ(RadioGroupIndex(page->Controls.Control<QGroupBox>("RadioGroupM11_DI1Type")), 1);
    EXPECT_EQ(RadioGroupIndex(page->Controls.Control<QGroupBox>("RadioGroupM11_DI2Type")), 0);
    EXPECT_EQ(RadioGroupIndex(page->Controls.Control<QGroupBox>("RadioGroupM11_DI3Type")), 1);
    EXPECT_EQ(page->Controls.Control<QLineEdit>("EditM11_DIPulseConst")->text(), "1000");
    EXPECT_TRUE(page->findChild<QRadioButton*>("RadioButtonM11_ROOutput1")->isChecked());
    EXPECT_FALSE(page->findChild<QRadioButton*>("RadioButtonM11_ROOutput0")->isChecked());
    EXPECT_EQ(page->Controls.Control<QComboBox>("ComboM21_DO1Output")->currentText(), "Ep_exp");
    EXPECT_EQ(page->Controls.Control<QComboBox>("ComboM21_AO1RawCh")->currentText(), "Watt Total (kW)");

    // This is another page, so the block is reported again for it; its pulse constant comes from
    // word 19, not word 1.
    page = Open(2);
    ASSERT_TRUE(page);
    form->F03Response(0x109E, ModuleBlock());
    EXPECT_EQ(page->Controls.Control<QLineEdit>("EditM12_DIPulseConst")->text(), "2000");
    // Neither of the Latch/Momentary pair: stored as -1.
    SetRadioGroupIndex(page->Controls.Control<QGroupBox>("GroupBoxM32_ROOutput"), -1);
    page->StoreToModel();
    EXPECT_EQ(form->Settings.Choice("M32_ROOutput"), -1);
}

TEST_F(DornixVIIOModuleSettingsPageTest, UpdateDeviceWritesTheGroupAsEdited)
{
    for (int group : {1, 2}) {
        SCOPED_TRACE(group);
        Make(1, "2.50");
        ViIOModuleSettingsPage* page = Open(group);
        ASSERT_TRUE(page);
        QList<uint16_t> block = ModuleBlock();
        form->F03Response(0x109E, block);
        page->Controls.Control<QLineEdit>(QStringLiteral("EditM1%1_DIPulseConst").arg(group))->setText("300");
        prompt.answer(Answer::Yes, TFrameQM_Page::SendQuestion());
        page->ButtonSetIOModulesSettings->click();
        // The expected words are the reported ones with just the edited constant replaced, so a
        // setting lost or altered between reading and writing shows up as a difference. Group 2
        // starts at word 18, which is register 0x109E + 0x12 = 0x10B0.
        QList<uint16_t> words = block.mid(18 * (group - 1), 18);
        words[1] = 300;
        const QString start = group == 1 ? QStringLiteral("9E") : QStringLiteral("B0");
        // Asserted, not just expected, because the queue is indexed next.
        ASSERT_EQ(form->PageQueue.size(), 3);
        // Function 10 writes 0x12 = 18 registers in 0x24 = 36 bytes. The last request reads the
        // whole block of 0x28 = 40 words back, whichever group was written.
        EXPECT_EQ(form->PageQueue[0], "01,10,10," + start + ",00,12,24" + Bytes(words));
        EXPECT_EQ(form->PageQueue[2], "01,03,10,9E,00,28");
    }
}

TEST_F(DornixVIIOModuleSettingsPageTest, SlopeColoursTheMiddlePoints)
{
    Make(1, "3.01");
    ViIOModuleSettingsPage* page = Open(1);
    ASSERT_TRUE(page);
    // The slope choice frees the middle points one by one: none at 0, point 2 at 1, both at 2. A
    // point not in use is painted in the button colour.
    const struct {
        int slope;
        bool point2;  // in the window colour
        bool point3;
    } rows[] = {{0, false, false}, {1, true, false}, {2, true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.slope);
        page->Controls.Control<QComboBox>("ComboM21_AO2Slope")->setCurrentIndex(row.slope);
        for (const char* range : {"Input", "Output"}) {
            QWidget* p2 = page->Controls.Control(QStringLiteral("EditM21_AO2%1Point2").arg(QLatin1String(range)));
            QWidget* p3 = page->Controls.Control(QStringLiteral("EditM21_AO2%1Point3").arg(QLatin1String(range)));
            EXPECT_EQ(PaintedButtonFace(p2), !row.point2);
            EXPECT_EQ(PaintedButtonFace(p3), !row.point3);
            // The colour is the only sign of an unused point; the field itself stays enabled at
            // each slope.
            EXPECT_TRUE(p3->isEnabledTo(page));
        }
    }
}

// The meter reports which modules are fitted: ZRQ-IO32, and ZRQ-IO11 when module1.
void ReportFitted(TFormDornixVIForm& form, bool module1)
{
    QList<uint16_t> status(10, 0);
    // Word 8 carries one bit per module: 0x20 by itself, or 0x21 with the ZRQ-IO11.
    status[8] = uint16_t((module1 ? 0x01 : 0) | 0x20);
    form.F03Response(0x102E, status);
}

TEST_F(DornixVIIOModuleSettingsPageTest, ModuleTypesAreWrittenWithTheModelsFunction)
{
    // When the types were read: the AI flag goes back as the meter reported it last, also when
    // that was before the page was made. Never read, the types are read first and the user told:
    // nothing is written without the flag.
    enum Read { Never, OnThePage, BeforeThePage };
    // Model 0 writes with function B0 and model 2 with 6A, one register per request, and the three
    // type words are read back afterwards. A type word is two characters: choosing the other third
    // module turns 0x4331 "C1" into 0x4631 "F1", so the letter changes and the flag digit "1" is
    // kept.
    const struct {
        int model;
        bool module1;  // a ZRQ-IO11 fitted
        Read read;
        QStringList queued;
    } rows[] = {
        {0, false, OnThePage, {"01,B0,F2,02,00,01,02,46,31", "01,03,F2,00,00,03"}},
        {2, true, OnThePage, {"01,6A,F2,00,00,01,02,41,30", "01,6A,F2,02,00,01,02,46,31", "01,03,F2,00,00,03"}},
        {2, true, Never, {"01,03,F2,00,00,03"}},
        {2, true, BeforeThePage, {"01,6A,F2,00,00,01,02,41,30", "01,6A,F2,02,00,01,02,46,31", "01,03,F2,00,00,03"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.model);
        SCOPED_TRACE(int(row.read));
        Make(row.model, "3.01");
        // Reported before the page opens, so the first type box can already be disabled when no
        // ZRQ-IO11 is fitted.
        ReportFitted(*form, row.module1);
        if (row.read == BeforeThePage)
            form->F03Response(0xF200, {0x4130, 0, 0x4331});
        auto* page = qobject_cast<TFrameQM_IOModules1Settings*>(Open(1));
        ASSERT_TRUE(page);
        auto* first = page->findChild<QComboBox*>("ComboIOM1_Type");
        auto* third = page->findChild<QComboBox*>("ComboIOM3_Type");
        EXPECT_EQ(first->isEnabledTo(page), row.module1);
        EXPECT_TRUE(third->isEnabledTo(page));
        if (row.read == OnThePage) {
            form->F03Response(0xF200, {0x4130, 0, 0x4331});  // "A0", "C1"
            EXPECT_EQ(first->currentText(), "ZRQ-IO11");
            EXPECT_EQ(third->currentText(), "ZRQ-IO31");
        } else {
            // The choice supplies the letter "A" alone. The "0" in the expected 41,30 has to come
            // from the word reported before the page was made.
            first->setCurrentIndex(0);
        }
        third->setCurrentIndex(1);
        // Drops what was queued up to here, so the comparison below sees just what the click adds.
        form->PageQueue.clear();
        // Without a reported flag the click leads to a notice to acknowledge instead of the send
        // question, and the queue then holds the read alone.
        if (row.read == Never)
            prompt.answer(Answer::Ok, TFormDeviceLogic::NotReportedText(QStringLiteral("I/O module types"), true));
        else
            prompt.answer(Answer::Yes, TFrameQM_Page::SendQuestion());
        page->ButtonModuleType->click();
        EXPECT_EQ(form->PageQueue, row.queued);
    }
}

// A type no item names shows as read and goes back as the meter's word, with the flag it carries;
// a module not fitted is not written.
TEST_F(DornixVIIOModuleSettingsPageTest, ModuleTypesNoItemNamesGoBackAsRead)
{
    // Two printable characters are shown as text, other words as a decimal number: 0x4131 gives
    // "A1", 0xFFFF gives 65535. In the last row the first word is shown but not written, as its
    // module is not fitted, while 0x4331 matches an item and goes back unchanged.
    const struct {
        bool module1;
        uint16_t first, third;
        const char* shown1;
        const char* shown3;
        QStringList queued;
    } rows[] = {
        {true, 0x4131, 0x4537, "(as read: A1)", "(as read: E7)",
         {"01,6A,F2,00,00,01,02,41,31", "01,6A,F2,02,00,01,02,45,37", "01,03,F2,00,00,03"}},
        {true, 0x0000, 0xFFFF, "(as read: 0)", "(as read: 65535)",
         {"01,6A,F2,00,00,01,02,00,00", "01,6A,F2,02,00,01,02,FF,FF", "01,03,F2,00,00,03"}},
        {false, 0x0000, 0x4331, "(as read: 0)", "ZRQ-IO31", {"01,6A,F2,02,00,01,02,43,31", "01,03,F2,00,00,03"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown1);
        Make(2, "3.01");
        ReportFitted(*form, row.module1);
        auto* page = qobject_cast<TFrameQM_IOModules1Settings*>(Open(1));
        ASSERT_TRUE(page);
        auto* first = page->findChild<QComboBox*>("ComboIOM1_Type");
        auto* third = page->findChild<QComboBox*>("ComboIOM3_Type");
        // The reply covers three registers from 0xF200. The middle one is left at 0, and the
        // expected writes go to 0xF200 and 0xF202 only.
        form->F03Response(0xF200, {row.first, 0, row.third});
        EXPECT_EQ(first->currentText(), QLatin1String(row.shown1));
        EXPECT_EQ(third->currentText(), QLatin1String(row.shown3));
        // Neither box is touched before sending, so the written words can come only from the
        // reply.
        prompt.answer(Answer::Yes, TFrameQM_Page::SendQuestion());
        page->ButtonModuleType->click();
        EXPECT_EQ(form->PageQueue, row.queued);
    }
}

}  // namespace
