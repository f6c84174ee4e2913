/*
 * Opens each category's tab-separated and comma-separated template and compares its single title
 * line with the value count the series declares.
 */
#include "logfiles/LogFiles.h"
#include "series/dornix/DornixLogging.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

// The templates beside the program have one column title per value the series logs, after
// "Time", in both formats.
TEST(ShippedTemplates, ClassicColumnsMatchItsValues)
{
    const QString programFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin/");
    const TLogCategory categories[] = {lcRealTime, lcDemand, lcEnergy, lcTHD, lcVHS, lcIHS};
    // One index picks both the category and its entry in Lengths, so categories must keep the
    // order of Lengths.
    for (int i = 0; i < DornixLogCategoryCount; ++i) {
        for (auto format : {lffText, lffCsv}) {
            QFile file(TextTemplateName(programFolder, QStringLiteral("Mon_Dornix"), categories[i], format));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QByteArray content = file.readAll();
            ASSERT_TRUE(content.endsWith("\r\n"));
            // The CR LF checked above is cut off first, or the last title would carry it. A
            // category of 3 values must then give 4 titles.
            const QList<QByteArray> titles = content.chopped(2).split(format == lffCsv ? ',' : '\t');
            EXPECT_EQ(titles.size(), DornixLogValues::Lengths[i] + 1) << file.fileName().toStdString();
            EXPECT_EQ(titles.first(), QByteArray("Time"));
            EXPECT_EQ(content.count('\n'), 1);
        }
    }
}
