/*
 * Tells a device window's meter series by comparing class names from Qt's meta-objects with a
 * fixed table, so the window classes themselves need not be included here.
 */
#include "logfiles/LogSeries.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>

namespace {

struct SeriesClass {
    const char* className;
    TLogSeries series;
};

// Tested in this order: the newer Dornix series derive from the classic one.
constexpr SeriesClass SeriesClasses[] = {
    {"TFormDornixZForm", TLogSeries::DornixZ},     {"TFormDornixTNForm", TLogSeries::DornixN},
    {"TFormDornixVIForm", TLogSeries::DornixVI},   {"TFormSelvar680Form", TLogSeries::Selvar680},
    {"TFormDornixForm", TLogSeries::Dornix},       {"TFormFalko350Form", TLogSeries::Falko350},
};

}  // namespace

TLogSeries LogSeriesOf(const QObject* window)
{
    if (!window)
        return TLogSeries::Other;
    // Each entry is sought through the window's whole ancestry before the next is tried, so table
    // order decides when several match.
    for (const SeriesClass& entry : SeriesClasses) {
        for (auto* meta = window->metaObject(); meta; meta = meta->superClass()) {
            QByteArray name = meta->className();
            const auto scope = name.lastIndexOf("::");
            // Skips both colons after the last scope.
            if (scope >= 0)
                name = name.mid(scope + 2);
            if (name == entry.className)
                return entry.series;
        }
    }
    return TLogSeries::Other;
}
