#include "DornixTNTestSupport.h"

#include "app/WorkbookFile.h"
#include "logging/LogFiles.h"
#include "logging/LogWorkbooks.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The templates shipped beside the program for each firmware generation: one title per logged
// value after "Time", in the text and CSV headers and in row 1 of the category's sheet of the
// workbook template. The meters log no analog inputs.
TEST(DornixTNTemplates, ColumnsMatchTheLoggedValuesOfEachGeneration)
{
    const QString programFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin/");
    for (const char* firmware : {"2.01", "3.01"}) {
        SCOPED_TRACE(firmware);
        TNShell shell;
        TFormDornixTNForm form(nullptr, 2);
        form.FormCreate();
        form.F03Response(0xF000, TNIdentityBlock("FE", '5', firmware));
        WorkbookFile book;
        ASSERT_NO_THROW(book.open(WorkbookTemplateName(programFolder, form.LogTemplateBase)));
        EXPECT_EQ(book.sheetCount(), LogCategoryCount - 1);
        for (int c = 0; c < LogCategoryCount; ++c) {
            const auto category = TLogCategory(c);
            if (category == lcAnalogInput)
                continue;
            SCOPED_TRACE(LogCategoryName(category).toStdString());
            QList<QByteArray> textTitles;
            for (auto format : {lffText, lffCsv}) {
                QFile file(TextTemplateName(programFolder, form.LogTemplateBase, category, format));
                ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
                const QByteArray content = file.readAll();
                ASSERT_TRUE(content.endsWith("\r\n"));
                EXPECT_EQ(content.count('\n'), 1);
                const QList<QByteArray> titles = content.chopped(2).split(format == lffCsv ? ',' : '\t');
                EXPECT_EQ(titles.size(), form.LogValues[c].size() + 1);
                EXPECT_EQ(titles.first(), QByteArray("Time"));
                if (format == lffText)
                    textTitles = titles;
                else
                    EXPECT_EQ(titles, textTitles);
            }
            WorkbookSheet* sheet = book.findSheet(LogCategoryName(category));
            ASSERT_NE(sheet, nullptr);
            for (int i = 0; i < textTitles.size(); ++i)
                EXPECT_EQ(sheet->cell(1, i + 1).toString(), QString::fromUtf8(textTitles[i])) << i;
            EXPECT_FALSE(sheet->cell(1, int(textTitles.size()) + 1).isValid());
        }
    }
}

}  // namespace
