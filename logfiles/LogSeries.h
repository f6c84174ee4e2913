#pragma once

class QObject;

// The meter series as logging tells them apart: each offers its own logging items and keeps its
// values at its own places.
enum class TLogSeries { Other, DornixZ, DornixN, DornixVI, Selvar680, Dornix, Falko350 };

// The series of a device window by its class (or a class it derives from), the class known by
// its own name without a namespace; Other for a class of none of the series.
TLogSeries LogSeriesOf(const QObject* window);
