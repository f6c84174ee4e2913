#pragma once

// What the Dornix-N reading pages with tables, lists and commands share: clickable energy
// labels, tariff tables of labels, report lists written cell by cell, the energy preset and the
// Save of a table or list.

#include "foundation/WidgetsFwd.h"
#include "device/ValueLabel.h"
#include "series/dornix_n/frmQN_Page.h"

#include <QColor>
#include <QLabel>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// A value label whose click presets the value in the meter.
class QNClickLabel : public TValueLabel {
    Q_OBJECT
public:
    explicit QNClickLabel(QWidget* parent, int leastWidth = 0);
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// One row of a tariff table: its caption label and the value labels of its five columns (Sharp,
// Peak, Valley, Normal, Total). A tag, when not negative, is stored on each value label.
struct QNTariffRow {
    QString captionName;
    QString caption;
    QStringList valueNames;
    QList<int> tags;
};

class QNViewPage : public TFrameQN_Page {
    Q_OBJECT
public:
    explicit QNViewPage(TFormDornixTN* owner);

    // The tariff column headings in their order.
    static QStringList TariffCaptions();

    // The rows of the tables named, as their Save writes them: "(" group caption ")" and the
    // headings, then each row's caption and values; an empty row between two tables.
    QList<QStringList> TableRows(const QStringList& groupNames) const;
    // The Save button of a table page: the save dialog, then the file by extension or filter.
    bool SaveTables(const QStringList& groupNames) const;

    // The energy preset of a clicked label: the write gate, the input box offering the label's
    // number, then the write of the entry to the register (tenths, or, for a counter byReading,
    // thousandths when the meter's energy reading says so: a reading not reported is read first
    // and the user told); readBack is queued after it when given. False when stopped or the
    // entry is no number.
    bool PresetEnergy(const QLabel* label, uint16_t reg, bool byReading, const QString& readBack = {});

    // The six THD values of the older harmonic pages, from the block 0x0400.
    void ShowTHDValues(const QList<uint16_t>& words);

protected:
    void AddTHDValues();
    // A tariff table in a group box: column headings named headingNames, then the rows; with
    // stamped, every value has a date and a time label below it (its name + "Date"/"Time", or
    // + "d"/"t" when shortStamps). A click on a clickable value calls ValueClicked.
    QGroupBox* AddTariffTable(const QString& name, const QString& caption, const QStringList& headingNames,
                              const QList<QNTariffRow>& rows, bool stamped = false, bool shortStamps = false,
                              bool clickable = false);
    QPushButton* AddButton(QWidget* parent, const QString& name, const QString& caption);
    // A row of buttons below the content (the page's PanelButtom).
    QPushButton* AddBottomButton(const QString& name, const QString& caption);
    // A report list: columns with their widths, rows with their captions.
    QTreeWidget* AddList(const QString& name, const QList<QPair<QString, int>>& columns, const QStringList& rows);

    virtual void ValueClicked(QNClickLabel* /*label*/) {}
};

// A list cell takes a text only when it differs (a polled list neither flickers nor loses its
// selection); false when the row is not there.
bool SetListCell(QTreeWidget* list, int row, int column, const QString& text);
void SetCellColor(QTreeWidget* list, int row, int column, const QColor& color);
