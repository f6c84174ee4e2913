#include "DornixTNTestSupport.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/kit/LogTemplateChecks.h"

#include <gtest/gtest.h>

namespace {

// The templates shipped beside the program for each firmware generation: one title per logged
// value after "Time", in the text and CSV headers and in row 1 of the category's sheet of the
// workbook template. The meters log no analog inputs.
TEST(DornixTNTemplates, ColumnsMatchTheLoggedValuesOfEachGeneration)
{
    for (const char* firmware : {"2.01", "3.01"}) {
        SCOPED_TRACE(firmware);
        TNShell shell;
        TFormDornixTNForm form(nullptr, 2);
        form.FormCreate();
        form.F03Response(0xF000, TNIdentityBlock("FE", '5', firmware));
        WorkbookFile book;
        ASSERT_NO_THROW(book.open(WorkbookTemplateName(ShippedProgramFolder(), form.LogTemplateBase)));
        EXPECT_EQ(book.sheetCount(), LogCategoryCount - 1);
        for (int c = 0; c < LogCategoryCount; ++c)
            if (TLogCategory(c) != lcAnalogInput)
                ExpectTemplateColumns(form, TLogCategory(c), book);
    }
}

}  // namespace
