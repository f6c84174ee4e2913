/*
 * Checks the export of a data log grid to text, CSV and a workbook. Cells lose their trailing unit
 * on the way, so that values arrive as bare numbers. The fixture fills a grid and a form, a test
 * saves the grid into a temporary directory, and the file is read back. The text formats end at
 * the first row without a record number, whereas the workbook takes the rows behind it too.
 */
#include "series/selvar680/tests/Selvar680TestSupport.h"

#include "foundation/WorkbookFile.h"
#include "device/StringGrid.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using F = TFormSelvar680Form;

// A digit within the unit does not stop the stripping: "1.50 m3" gives "1.50". A word such as "ON"
// leaves nothing, which is why that state becomes an empty field in the exports below.
TEST(Selvar680GridExport, TrailingUnitsAreStripped)
{
    const struct {
        const char* text;
        const char* stripped;
    } rows[] = {
        {"230.0 V", "230.0"}, {" 99.99 % ", "99.99"}, {"-0.1 kWh", "-0.1"}, {"4.5 RMB", "4.5"},
        {"1.50 m3", "1.50"}, {"7 m3/h", "7"}, {"R", "R"}, {"ON", ""}, {"Normal", ""}, {"", ""}, {"12", "12"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(F::StripTrailingUnit(QString::fromLatin1(row.text)), QString::fromLatin1(row.stripped)) << row.text;
}

// Records 1 and 2, then two rows without a record number.
class Selvar680GridExportFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<F>(nullptr, 1);
        form->FormCreate();
        grid.SetColCount(4);
        grid.SetRowCount(5);
        const QStringList cells[] = {
            {"No.", "Time", "Watt A (CH101)", "DI1 Value"},
            {"1", "2024-03-05 13:07:59", "12.500 kW", "1.50 m3"},
            {"2", "2024-03-05 13:08:59", "-0.1 kWh", "ON"},
            {"", "2024-03-05 13:09:59", "7.0 V", ""},
            {"", "", "", ""},
        };
        // SetCell takes the column first, the table above the row.
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 4; ++c)
                grid.SetCell(c, r, cells[r][c]);
    }

    QStringList Lines(const QString& name)
    {
        QFile file(dir.filePath(name));
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // The file is opened without text translation, so the line ends are checked as written. A
        // closing line break yields one last empty string, which the expected lists include.
        return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    }

    ScriptedPrompt prompt;
    PinnedLocale locale;
    QTemporaryDir dir;
    TStringGrid grid;
    // Declared last, so the form is destroyed before the prompt, locale, directory and grid.
    std::unique_ptr<F> form;
};

TEST_F(Selvar680GridExportFiles, TextAndCsvStopAtTheFirstRowWithoutARecordNumber)
{
    ASSERT_TRUE(form->SaveGridAsText(grid, dir.filePath(QStringLiteral("log.txt"))));
    EXPECT_EQ(Lines(QStringLiteral("log.txt")),
              (QStringList{"No.\tTime\tWatt A (CH101)\tDI1 Value", "1\t2024-03-05 13:07:59\t12.500\t1.50",
                           "2\t2024-03-05 13:08:59\t-0.1\t", ""}));
    ASSERT_TRUE(form->SaveGridAsCsv(grid, dir.filePath(QStringLiteral("log.csv"))));
    EXPECT_EQ(Lines(QStringLiteral("log.csv")),
              (QStringList{"No.,Time,Watt A (CH101),DI1 Value", "1,2024-03-05 13:07:59,12.500,1.50",
                           "2,2024-03-05 13:08:59,-0.1,", ""}));

    // Only the header: one line.
    grid.SetRowCount(1);
    ASSERT_TRUE(form->SaveGridAsCsv(grid, dir.filePath(QStringLiteral("head.csv"))));
    EXPECT_EQ(Lines(QStringLiteral("head.csv")), (QStringList{"No.,Time,Watt A (CH101),DI1 Value", ""}));
}

TEST_F(Selvar680GridExportFiles, WorkbookHoldsEveryRowAndIsLeftOpen)
{
    const QString name = dir.filePath(QStringLiteral("log.xlsx"));
    ASSERT_TRUE(form->SaveGridAsExcel(grid, name));
    WorkbookFile workbook;
    workbook.open(name);
    ASSERT_TRUE(workbook.isOpen());
    // Sheet cells count from 1 with the row first, so cell (2, 3) is the grid's column 2 in its
    // row 1.
    WorkbookSheet& sheet = workbook.sheet(1);
    EXPECT_EQ(sheet.cell(1, 3).toString(), QStringLiteral("Watt A (CH101)"));
    EXPECT_EQ(sheet.cell(2, 2).toString(), QStringLiteral("2024-03-05 13:07:59"));
    EXPECT_EQ(sheet.cell(2, 3).toDouble(), 12.5);
    EXPECT_EQ(sheet.cell(3, 3).toDouble(), -0.1);
    EXPECT_EQ(sheet.cell(4, 2).toString(), QStringLiteral("2024-03-05 13:09:59")) << "rows after the gap too";
    EXPECT_EQ(sheet.cell(4, 3).toDouble(), 7.0);
    // A successful export also opens the workbook; the scripted prompt records the request.
    ASSERT_EQ(prompt.openedUrls().size(), 1);
    EXPECT_EQ(prompt.openedUrls()[0].toLocalFile(), name);
}

} // namespace
