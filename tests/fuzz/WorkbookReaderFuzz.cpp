// Arbitrary bytes as a log workbook: opened, every sheet's used rows read, a record written
// below them, a sheet added, and the workbook saved and opened again.
#include "FuzzSupport.h"

#include "foundation/WorkbookFile.h"

#include <QVariantList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Environment& env = fuzz::env();
    const QString file = env.write(QStringLiteral("log.xlsx"), data, size);
    try {
        WorkbookFile book;
        book.open(file);
        for (int i = 1; i <= book.sheetCount() && i <= 8; ++i) {
            WorkbookSheet& sheet = book.sheet(i);
            const int rows = sheet.usedRowCount();
            for (int column = 1; column <= 4; ++column)
                sheet.cell(rows, column);
            if (rows < 1048576)
                sheet.setRange(QStringLiteral("A%1").arg(rows + 1), QStringLiteral("C%1").arg(rows + 1),
                               {QStringLiteral("EOF"), 1.5, QStringLiteral("x")});
        }
        book.addSheet();
        book.saveAs(env.path(QStringLiteral("saved.xlsx")));
        WorkbookFile again;
        again.open(env.path(QStringLiteral("saved.xlsx")));
        for (int i = 1; i <= again.sheetCount() && i <= 8; ++i)
            again.sheet(i).usedRowCount();
    } catch (const WorkbookError&) {
    }
    return 0;
}
