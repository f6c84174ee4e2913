#pragma once

#include <QString>

// What two separators in a row (and an empty text) stand for in a typed date or time.
enum class EmptyDateTimeFields {
    Skip,  // nothing: "1--2" is "0102", "" stays ""
    Zero,  // a field of its own, "0": "1--2" is "01002", "" is "0"
};

// A date, time or time-of-use entry as typed ("3-7 8:05", "12/25/2024", "03-15 02") as its fields
// run together: fields are separated by ' ', '-', '/' or ':', each is trimmed and a field of
// fewer than two characters is led by '0'. The writers cut the result into two-digit fields.
QString NormalizeDateTimeEntry(const QString& text, EmptyDateTimeFields empty);
