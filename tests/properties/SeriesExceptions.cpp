#include "tests/properties/SeriesExceptions.h"

#include <QHash>
#include <QStringList>

namespace props {

namespace {

QHash<QString, QList<ExceptionRow>>& Tables()
{
    static QHash<QString, QList<ExceptionRow>> tables;
    return tables;
}

}  // namespace

SeriesExceptions::SeriesExceptions(const char* series, QList<ExceptionRow> rows)
{
    Tables()[QString::fromLatin1(series)] += rows;
}

const QList<ExceptionRow>& SeriesExceptions::Of(const QString& series)
{
    static const QList<ExceptionRow> none;
    const auto it = Tables().constFind(series);
    return it == Tables().constEnd() ? none : *it;
}

QList<ExceptionRow> SeriesExceptions::Of(const QString& series, const QString& firmware)
{
    QList<ExceptionRow> rows;
    for (const ExceptionRow& row : Of(series))
        if (row.ForFirmware(firmware))
            rows << row;
    return rows;
}

QStringList SeriesExceptions::Series()
{
    return Tables().keys();
}

}  // namespace props
