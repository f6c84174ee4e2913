#include "series/dornix_vi/frmDornixVIForm.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/LogTemplateChecks.h"

#include <gtest/gtest.h>

namespace {

// The templates shipped beside the program: one title per logged value after "Time", in the
// text and CSV headers and in row 1 of the category's sheet of the workbook template.
TEST(DornixVITemplates, ColumnsMatchTheLoggedValues)
{
    TFormDornixVIForm form(nullptr, 0);
    form.FormCreate();
    WorkbookFile book;
    ASSERT_NO_THROW(book.open(WorkbookTemplateName(ShippedProgramFolder(), form.LogTemplateBase)));
    EXPECT_EQ(book.sheetCount(), LogCategoryCount);
    for (int c = 0; c < LogCategoryCount; ++c)
        ExpectTemplateColumns(form, TLogCategory(c), book);
}

}  // namespace
