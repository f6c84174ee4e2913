#include "device/DateTimeEntry.h"

#include <QRegularExpression>

QString NormalizeDateTimeEntry(const QString& text, EmptyDateTimeFields empty)
{
    static const QRegularExpression separators(QStringLiteral("[ \\-/:]"));
    const bool skip = empty == EmptyDateTimeFields::Skip;
    QString result;
    for (const QString& part : text.trimmed().split(separators, skip ? Qt::SkipEmptyParts : Qt::KeepEmptyParts)) {
        const QString field = part.trimmed();
        result += field.size() < 2 ? QLatin1Char('0') + field : field;
    }
    return result;
}
