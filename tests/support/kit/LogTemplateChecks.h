#pragma once

// The log templates the build ships beside the test programs, checked against what a series'
// logic form logs.

#include "foundation/WorkbookFile.h"
#include "device/frmDeviceLogic.h"
#include "logfiles/LogFiles.h"
#include "logfiles/LogWorkbooks.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

// The program folder whose "TMPL" holds the shipped templates, as the series' test programs see it.
inline QString ShippedProgramFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin/");
}

// The templates of one category agree with the values form logs: the text and CSV headers hold
// one line, "Time" and then one title per logged value, alike in both, and row 1 of the
// category's sheet of book holds the same titles and nothing after them. sheetFound, when given,
// takes the category's sheet (null when it is missing).
inline void ExpectTemplateColumns(const TFormDeviceLogic& form, TLogCategory category, WorkbookFile& book,
                                  WorkbookSheet** sheetFound = nullptr)
{
    SCOPED_TRACE(LogCategoryName(category).toStdString());
    if (sheetFound)
        *sheetFound = nullptr;
    QList<QByteArray> textTitles;
    for (auto format : {lffText, lffCsv}) {
        QFile file(TextTemplateName(ShippedProgramFolder(), form.LogTemplateBase, category, format));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QByteArray content = file.readAll();
        ASSERT_TRUE(content.endsWith("\r\n"));
        EXPECT_EQ(content.count('\n'), 1);
        const QList<QByteArray> titles = content.chopped(2).split(format == lffCsv ? ',' : '\t');
        EXPECT_EQ(titles.size(), form.LogValues[category].size() + 1);
        EXPECT_EQ(titles.first(), QByteArray("Time"));
        if (format == lffText)
            textTitles = titles;
        else
            EXPECT_EQ(titles, textTitles);
    }
    WorkbookSheet* sheet = book.findSheet(LogCategoryName(category));
    ASSERT_NE(sheet, nullptr);
    for (int i = 0; i < textTitles.size(); ++i)
        EXPECT_EQ(sheet->cell(1, i + 1).toString(), QString::fromUtf8(textTitles[i])) << i;
    EXPECT_FALSE(sheet->cell(1, int(textTitles.size()) + 1).isValid());
    if (sheetFound)
        *sheetFound = sheet;
}
