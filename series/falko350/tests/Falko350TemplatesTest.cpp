/*
 * Holds the log templates of the two categories against the number of values the form logs and
 * against one another. For each category the text template is read first and its titles become the
 * reference; the CSV titles and then row 1 of the workbook sheet have to equal them, so a column
 * changed in one form has to change in the others.
 */
#include "foundation/WorkbookFile.h"
#include "logfiles/LogFiles.h"
#include "series/falko350/frmFalko350Form.h"
#include "tests/support/QtPrinters.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The templates the DC meters log with have one column title per value of the sample, after
// "Time", in the text, CSV and workbook forms alike.
TEST(Falko350Templates, ColumnsMatchTheSampleValues)
{
    const QString folder = QStringLiteral(FALKO_TEMPLATE_DIR);
    const struct {
        TLogCategory category;
        const char* sheet;
        int values;
    } rows[] = {
        {lcRealTime, "Real-Time", TFormFalko350Form::RealTimeLogValues},
        {lcEnergy, "Energy", TFormFalko350Form::EnergyLogValues},
    };
    WorkbookFile book;
    book.open(folder + QStringLiteral("Mon_Falko350.xltx"));
    EXPECT_EQ(book.sheetCount(), 2);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sheet);
        QList<QByteArray> text;
        // Text has to come before CSV, since its turn fills the list the CSV turn compares with.
        for (auto format : {lffText, lffCsv}) {
            // TextTemplateName puts the folder "TMPL/" after the program folder.
            QFile file(TextTemplateName(folder + QStringLiteral("../"), QStringLiteral("Mon_Falko350"), row.category,
                                        format));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QByteArray content = file.readAll();
            ASSERT_TRUE(content.endsWith("\r\n"));
            // A single line feed means the template holds the title line and no rows.
            EXPECT_EQ(content.count('\n'), 1);
            const QList<QByteArray> titles = content.chopped(2).split(format == lffCsv ? ',' : '\t');
            EXPECT_EQ(titles.size(), row.values + 1);
            EXPECT_EQ(titles.first(), QByteArray("Time"));
            if (format == lffText)
                text = titles;
            else
                EXPECT_EQ(titles, text);
        }
        WorkbookSheet* sheet = book.findSheet(QString::fromLatin1(row.sheet));
        ASSERT_NE(sheet, nullptr);
        for (int c = 0; c < text.size(); ++c)
            EXPECT_EQ(sheet->cell(1, c + 1).toString(), QString::fromUtf8(text[c])) << c;
        // The cell after the last title has to be empty, which catches a surplus workbook column.
        EXPECT_TRUE(sheet->cell(1, int(text.size()) + 1).isNull());
    }
}

}  // namespace
