/*
 * Builds a date text from six characters of an identity text, two each for year, month and day.
 */
#include "device/ShownTexts.h"

#include "device/frmDeviceLogic.h"

QString ReleaseDateText(const QString& identity, qsizetype first)
{
    const QString year = TFormDeviceLogic::PrintableText(identity.mid(first, 2));
    const QString month = TFormDeviceLogic::PrintableText(identity.mid(first + 2, 2));
    const QString day = TFormDeviceLogic::PrintableText(identity.mid(first + 4, 2));
    if (year.isEmpty() && month.isEmpty() && day.isEmpty())
        return {};
    // With first 4, "ABCD240315" gives "2024-03-15".
    return QStringLiteral("20") + year + u'-' + month + u'-' + day;
}
