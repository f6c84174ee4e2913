#include "device/DateTimeEntry.h"

#include <gtest/gtest.h>

namespace {

TEST(DateTimeEntry, FieldsRunTogetherInTwoDigitsAndEmptyFieldsAsEachSeriesTakesThem)
{
    const struct {
        const char* text;
        EmptyDateTimeFields empty;
        const char* expected;
    } cases[] = {
        {"2024-3-7 8:05", EmptyDateTimeFields::Skip, "202403070805"},
        {"12/25/2024", EmptyDateTimeFields::Zero, "12252024"},
        {"  9:5  ", EmptyDateTimeFields::Zero, "0905"},
        {"1--2", EmptyDateTimeFields::Skip, "0102"},
        {"1--2", EmptyDateTimeFields::Zero, "01002"},
        {"", EmptyDateTimeFields::Skip, ""},
        {"", EmptyDateTimeFields::Zero, "0"},
        // A pasted tab belongs to no field: it is not counted as a digit.
        {"1\t-5", EmptyDateTimeFields::Zero, "0105"},
        {"03-15 \t2", EmptyDateTimeFields::Skip, "031502"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeDateTimeEntry(QString::fromLatin1(c.text), c.empty), QString::fromLatin1(c.expected))
            << c.text;
}

}  // namespace
