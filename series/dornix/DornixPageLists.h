#pragma once

#include "foundation/WidgetsFwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// The report lists of the max/min and alarm pages.
namespace DornixPageList {

// A read-only list with the given columns and one row per caption.
QTreeWidget* MakeReportList(QWidget* parent, const QString& name, const QStringList& columns,
                            const QStringList& rows);
// Assigns a cell only when its text changes, so unchanged rows do not flicker.
void SetCell(QTreeWidgetItem* item, int column, const QString& text);
// The time stamp of six words from the first.
QString TimeStamp(const QList<uint16_t>& v, int first);

}  // namespace DornixPageList
