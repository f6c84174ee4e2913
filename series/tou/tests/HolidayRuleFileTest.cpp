/*
 * Checks that holiday definitions survive the trip through a rule file, first by calling the save
 * and load functions directly and then by pressing the dialog's buttons. The direct tests write
 * files into a temporary folder and compare exact text, loaded rows or untouched bytes. The dialog
 * test queues the answers to the file prompts beforehand and does its work inside the hook that
 * runs in place of the modal dialog, so the order of the queued answers must match the order of
 * the clicks.
 */
#include "device/PageDialog.h"
#include "TOUTestSupport.h"

#include "foundation/TextFiles.h"
#include "series/tou/HolidayRuleFile.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using A = UserPrompt::Answer;

// Opened without text mode, so the CRLF line ends reach the comparisons unchanged. A file that
// can't be opened reads as an empty string.
QString Read(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// ASSERT_TRUE needs a function returning void, and a failure leaves only this helper, not the test
// that called it. The file closes on return, so the bytes are on disk before the code under test
// reads them.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class HolidayRuleFileTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    // A fresh fixture is built for each test, so files of the same name can't meet, and the folder
    // goes with it.
    QTemporaryDir dir;
};

TEST_F(HolidayRuleFileTest, ANewFileHoldsTheSectionWithDatesThenCodesThenSchedules)
{
    HolidayDefinitions d;
    d.dates[0] = QStringLiteral("12/25/2016");
    d.codes[0] = 1;
    d.schedules[0] = 2;
    d.dates[1] = QStringLiteral("1/5/2016");
    // No choice (-1) in the last row must be written as a number like the others, not dropped.
    d.codes[49] = -1;
    QString error;
    ASSERT_TRUE(SaveHolidayRules(Path("rules.pmt"), d, error)) << error.toStdString();
    const QStringList lines = Read(Path("rules.pmt")).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 1 + 150 + 2);
    EXPECT_EQ(lines[0], QStringLiteral("[Dornix-TN]"));
    EXPECT_EQ(lines[1], QStringLiteral("ActualDate1=12/25/2016"));
    EXPECT_EQ(lines[2], QStringLiteral("ActualDate2=1/5/2016"));
    EXPECT_EQ(lines[50], QStringLiteral("ActualDate50="));
    EXPECT_EQ(lines[51], QStringLiteral("HolidayCode1=1"));
    EXPECT_EQ(lines[100], QStringLiteral("HolidayCode50=-1"));
    EXPECT_EQ(lines[101], QStringLiteral("Sched1=2"));
    EXPECT_EQ(lines[150], QStringLiteral("Sched50=0"));
    EXPECT_EQ(lines[151], QString());

    HolidayDefinitions back;
    ASSERT_TRUE(LoadHolidayRules(Path("rules.pmt"), back, error));
    EXPECT_EQ(back, d);
}

TEST_F(HolidayRuleFileTest, SavingIntoADeviceSettingsFileReplacesOnlyTheDefinitions)
{
    Write(Path("meter.pmt"), "[DornixVIT]\r\nTimeZone1=03-21 02\r\n\r\n[Dornix-TN]\r\nSched1=5\r\nOther=kept\r\n"
                             "ActualDate1=01/01/2000\r\n\r\n[DornixVI_PulseInput]\r\nDI1_Name=Water\r\n\r\n");
    HolidayDefinitions d;
    d.dates[0] = QStringLiteral("07/04/2016");
    QString error;
    ASSERT_TRUE(SaveHolidayRules(Path("meter.pmt"), d, error));
    const QString text = Read(Path("meter.pmt"));
    // Keys already present are rewritten where they stand, so Sched1 stays ahead of ActualDate1
    // and goes from 5 to the default 0; missing keys follow the section's last line.
    EXPECT_TRUE(text.startsWith(QStringLiteral("[DornixVIT]\r\nTimeZone1=03-21 02\r\n\r\n[Dornix-TN]\r\nSched1=0\r\n"
                                               "Other=kept\r\nActualDate1=07/04/2016\r\nActualDate2=\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("Sched50=0\r\n\r\n[DornixVI_PulseInput]\r\nDI1_Name=Water\r\n\r\n")));
}

TEST_F(HolidayRuleFileTest, MissingAndUnreadableValuesLoadAsTheListsShowThem)
{
    // The section name matches whatever its case.
    Write(Path("partial.txt"), "[dornix-tn]\r\nActualDate3=1/5/2016\r\nHolidayCode3=9\r\nHolidayCode4=abc\r\n"
                               "Sched5=13\r\nSched6=14\r\nSched7=0x3\r\n");
    HolidayDefinitions d;
    // Filled beforehand to show that a key missing from the file clears the old value instead of
    // leaving it.
    d.dates.fill(QStringLiteral("was"));
    QString error;
    ASSERT_TRUE(LoadHolidayRules(Path("partial.txt"), d, error));
    EXPECT_EQ(d.dates[0], QString());
    EXPECT_EQ(d.dates[2], QStringLiteral("1/5/2016"));
    EXPECT_EQ(d.codes[2], 9);  // no list item: the dialog shows none
    EXPECT_EQ(d.codes[3], 0);
    EXPECT_EQ(d.schedules[4], 13);
    // The list's positions end at 13 (schedule 14), yet 14 loads as it is; the range is checked
    // later, by the dialog.
    EXPECT_EQ(d.schedules[5], 14);
    EXPECT_EQ(d.schedules[6], 0);  // decimal only

    // A well-formed file without the section is no error: it loads as the defaults.
    Write(Path("other.txt"), "[Elsewhere]\r\nActualDate1=12/25/2016\r\n");
    ASSERT_TRUE(LoadHolidayRules(Path("other.txt"), d, error));
    EXPECT_EQ(d, HolidayDefinitions());
}

TEST_F(HolidayRuleFileTest, FilesThatAreNoRuleFilesAreRefusedAndChangeNothing)
{
    // The binary sample gives its length, 13 + 22 + 3 = 38 bytes, because a plain literal would
    // end at the NUL and leave a valid rule file.
    struct Bad {
        const char* name;
        QByteArray bytes;
    } bad[] = {
        {"binary.pmt", QByteArray("[Dornix-TN]\r\nActualDate1=1/1/2016\r\n\0\x01\x02", 38)},
        {"prose.txt", "Holidays of the plant\r\nChristmas and new year\r\n"},
        {"half.pmt", "[Dornix-TN]\r\nActualDate1=1/1/2016\r\nthis line is no key\r\n"},
        {"huge.pmt", QByteArray("[Dornix-TN]\r\n") + QByteArray(5 * 1024 * 1024, 'A') + "=1\r\n"},
    };
    HolidayDefinitions d = QuietDefinitions();
    const HolidayDefinitions before = d;
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        Write(Path(b.name), b.bytes);
        QString error;
        EXPECT_FALSE(LoadHolidayRules(Path(b.name), d, error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(d, before);
        // Saving into it is refused too, and the file stays as it was.
        EXPECT_FALSE(SaveHolidayRules(Path(b.name), d, error));
        QFile file(Path(b.name));
        file.open(QIODevice::ReadOnly);
        EXPECT_EQ(file.readAll(), b.bytes);
    }
    QString error;
    EXPECT_FALSE(LoadHolidayRules(Path("absent.pmt"), d, error));
    EXPECT_EQ(d, before);
}

// The dialog's "Save" and "Load" through the file dialogs.
class RuleFileDialogTest : public VIPages {
protected:
    QTemporaryDir dir;
};

TEST_F(RuleFileDialogTest, SaveAndLoadWorkOnTheRowsOnly)
{
    Make(2);
    Frame()->ShowPage(TFormDornixVIForm::PageHolidaySettings);
    // The page's button that opens the dialog is enabled by this check box.
    Tick("CheckHoliSetEnable", true);
    const QString file = dir.filePath(QStringLiteral("rules.pmt"));
    const QString bad = dir.filePath(QStringLiteral("bad.pmt"));
    {
        // The inner block closes the file, so its text is written out before the dialog loads it.
        QFile f(bad);
        f.open(QIODevice::WriteOnly);
        f.write("not a settings file\n");
    }
    // Used in this order: the save, a cancelled load, the load of the bad file with the Ok to its
    // error, and the load of the saved file.
    prompt.answerSaveFile(file).answerOpenFile(std::nullopt).answerOpenFile(bad).answer(A::Ok).answerOpenFile(file);
    PageDialogRunner = [&](QDialog& dialog) {
        auto& d = static_cast<HolidayCodeDialog&>(dialog);
        HolidayDefinitions rows = QuietDefinitions();
        rows.dates[2] = QStringLiteral("1/5/2016");
        rows.codes[2] = 9;  // shown as read, saved as it is
        rows.schedules[4] = 13;
        d.ShowRows(rows);
        d.findChild<QPushButton*>(QStringLiteral("ButtonSave"))->click();
        d.ShowRows(HolidayDefinitions());
        d.findChild<QPushButton*>(QStringLiteral("ButtonLoad"))->click();  // cancelled
        d.findChild<QPushButton*>(QStringLiteral("ButtonLoad"))->click();  // refused
        // Both failed loads return before ShowRows, so the cleared rows are still shown.
        EXPECT_EQ(d.Rows(), HolidayDefinitions());
        // Codes and schedules picked by hand before give way to the file's: Load shows every row of it.
        d.findChild<QComboBox*>(QStringLiteral("CBHolidayCode1"))->setCurrentIndex(4);
        d.findChild<QComboBox*>(QStringLiteral("CBSched5"))->setCurrentIndex(1);
        d.findChild<QPushButton*>(QStringLiteral("ButtonLoad"))->click();
        EXPECT_EQ(d.Rows(), rows);
        EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("CBHolidayCode1"))->currentText(), QStringLiteral("0"));
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("EditActualDate3"))->text(), QStringLiteral("1/5/2016"));
        EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("CBHolidayCode3"))->currentText(), QStringLiteral("(as read: 9)"));
        // Position 13 reads as 14, since the schedule list starts at 1.
        EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("CBSched5"))->currentText(), QStringLiteral("14"));
        return dialog.result();
    };
    Click("ButtonHolidaySetting");
    // The hook captured locals of this test by reference and must not outlive them.
    PageDialogRunner = nullptr;
    EXPECT_TRUE(Read(file).contains(QStringLiteral("HolidayCode3=9\r\n")));
    const auto& records = prompt.records();
    // Records 0 to 3 are the save, the cancelled open, the open of the bad file and its error
    // message.
    ASSERT_GE(records.size(), 4);
    EXPECT_EQ(records[0].defaultSuffix, QStringLiteral("pmt"));
    EXPECT_EQ(records[0].filter, HolidayRuleFileFilter());
    EXPECT_EQ(records[3].caption, QStringLiteral("Error"));
    // Loading touched neither the model nor the queue.
    EXPECT_EQ(form->Settings.Text(QStringLiteral("ActualDate3")), QString());
}

}  // namespace
