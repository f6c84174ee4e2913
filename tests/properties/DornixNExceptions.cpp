// The DornixN rows of the settings properties.

#include "tests/properties/SeriesExceptions.h"

namespace props {
namespace {

const SeriesExceptions kRows("DornixN", {
    {.kind = RowKind::Excluded, .reason = "untouched groups do not yet write back what the meter held"},
});

}  // namespace
}  // namespace props
