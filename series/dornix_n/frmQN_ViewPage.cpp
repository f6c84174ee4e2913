/*
 * Builds and reads the widgets that the Dornix-N reading pages share. AddTariffTable gives each
 * label an object name and stores the names as properties of the group box; TableRows later finds
 * the labels through those properties and collects their current texts for SaveTables. A click on
 * a clickable value goes from QNClickLabel through its signal to the page's ValueClicked, from
 * which a page can call PresetEnergy to ask for a new value and queue the write. The list
 * functions at the end stand apart and tolerate a missing list or row.
 */
#include "device/ReportList.h"
#include "device/ValueLabel.h"
#include "series/dornix_n/frmQN_ViewPage.h"

#include "foundation/glbMain.h"
#include "device/EnergyPreset.h"
#include "device/ListExport.h"
#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/frmDornixTN.h"
#include "series/dornix_n/frmDornixTNForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

QNClickLabel::QNClickLabel(QWidget* parent, int leastWidth)
    : TValueLabel(parent, leastWidth)
{
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Click and modify it!"));
}

void QNClickLabel::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    // Fires on the press, not the release. Other buttons and a disabled label emit nothing.
    if (isEnabled() && event->button() == Qt::LeftButton)
        emit clicked();
}

QNViewPage::QNViewPage(TFormDornixTN* owner)
    : TFrameQN_Page(owner)
{
}

QStringList QNViewPage::TariffCaptions()
{
    // The position in this list is the tariff number QNTOUPage::ClearDemand takes, 0 Sharp to 4
    // Total.
    return {tr("Sharp"), tr("Peak"), tr("Valley"), tr("Normal"), tr("Total")};
}

// Grid row 0 holds the headings and column 0 the row captions, so value c of row r sits at (r + 1,
// c + 1).
QGroupBox* QNViewPage::AddTariffTable(const QString& name, const QString& caption, const QStringList& headingNames,
                                      const QList<QNTariffRow>& rows, bool stamped, bool shortStamps, bool clickable)
{
    auto* group = new QGroupBox(caption, this);
    group->setObjectName(name);
    auto* grid = new QGridLayout(group);
    const QStringList headings = TariffCaptions();
    for (int c = 0; c < headingNames.size(); ++c) {
        // value(c) gives an empty heading, not an assertion, when more names than captions are
        // passed.
        auto* heading = new QLabel(headings.value(c), group);
        heading->setObjectName(headingNames[c]);
        grid->addWidget(heading, 0, c + 1);
    }
    // The rows in the order of the table; Save walks them through this property.
    QStringList order;
    for (int r = 0; r < rows.size(); ++r) {
        const QNTariffRow& row = rows[r];
        auto* rowCaption = new QLabel(row.caption, group);
        rowCaption->setObjectName(row.captionName);
        grid->addWidget(rowCaption, r + 1, 0);
        // Stored as "caption|value1|value2", so an object name must not contain the separator
        // itself.
        order << row.captionName + u'|' + row.valueNames.join(u'|');
        for (int c = 0; c < row.valueNames.size(); ++c) {
            TValueLabel* value = clickable ? new QNClickLabel(group, 80) : new TValueLabel(group, 80);
            value->setObjectName(row.valueNames[c]);
            SetTextColor(value, ValueColor());
            // tags may be shorter than valueNames; a value without a tag gets no property at all.
            if (c < row.tags.size() && row.tags[c] >= 0)
                value->setProperty("tag", row.tags[c]);
            // The cast holds because clickable also chose the label's class above.
            if (clickable)
                connect(static_cast<QNClickLabel*>(value), &QNClickLabel::clicked, this,
                        [this, value] { ValueClicked(static_cast<QNClickLabel*>(value)); });
            if (!stamped) {
                grid->addWidget(value, r + 1, c + 1);
                continue;
            }
            auto* cell = new QWidget(group);
            auto* stack = new QVBoxLayout(cell);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(0);
            value->setParent(cell);
            stack->addWidget(value);
            // The stamps' names are not entered in the row order, so TableRows leaves dates and
            // times out of the saved table.
            for (const QString& part : shortStamps ? QStringList{"d", "t"} : QStringList{"Date", "Time"}) {
                auto* stamp = new TValueLabel(cell);
                stamp->setObjectName(row.valueNames[c] + part);
                stack->addWidget(stamp);
            }
            grid->addWidget(cell, r + 1, c + 1);
        }
    }
    group->setProperty("tableRows", order);
    // Names are stored, not texts, so that a Save takes what the labels show at that moment.
    group->setProperty("headings", headingNames);
    AddToContent(group);
    return group;
}

// A label that is not found gives an empty cell, which keeps the later columns in place; a group
// that is not found is skipped whole.
QList<QStringList> QNViewPage::TableRows(const QStringList& groupNames) const
{
    const auto text = [this](const QString& name) {
        const auto* label = findChild<QLabel*>(name);
        return label ? label->text() : QString();
    };
    QList<QStringList> rows;
    for (const QString& groupName : groupNames) {
        const auto* group = findChild<QGroupBox*>(groupName);
        if (!group)
            continue;
        // Tested against the rows gathered so far, so neither a first table nor a skipped group
        // leaves a stray empty row.
        if (!rows.isEmpty())
            rows << QStringList{};
        QStringList heading{QStringLiteral("(") + group->title() + u')'};
        for (const QString& name : group->property("headings").toStringList())
            heading << text(name);
        rows << heading;
        for (const QString& row : group->property("tableRows").toStringList()) {
            QStringList cells;
            // The caption's name comes first, so the row captions fall under the group title and
            // the values under their headings.
            for (const QString& name : row.split(u'|'))
                cells << text(name);
            rows << cells;
        }
    }
    return rows;
}

bool QNViewPage::SaveTables(const QStringList& groupNames) const { return SaveRows(TableRows(groupNames)); }

bool QNViewPage::PresetEnergy(const QLabel* label, uint16_t reg, bool byReading, const QString& readBack)
{
    if (!Form())
        return false;
    // A counter scaled by the meter's energy reading takes the reading of the meter the window
    // talks to; one not reported is read first.
    bool fine = false;
    if (byReading) {
        const std::optional<int> reading = Form()->ReportedEnergyReadingFor(EnergyPresetCaption());
        // Without a reading the scale is unknown, so the preset stops here, before the input box.
        if (!reading)
            return false;
        fine = *reading == 1;
    }
    // The counters of tenths count unsigned until "3.01"; thousandths are signed on every firmware.
    const EnergyCounter counter = !fine && Form() && Form()->FirmwareBelow("3.01") ? EnergyCounter::Unsigned
                                                                                   : EnergyCounter::Signed;
    // The entry is scaled by the unit found above: 12.3 stands for 123 tenths or 12300
    // thousandths.
    const QString request = EnergyPresetRequest(Form(), label, reg, font(), [fine, counter](const QString& text) {
        return EnergyPresetWords(text, fine ? 1000 : 10, counter);
    });
    // Nothing is queued in this case, not even the read-back.
    if (request.isEmpty())
        return false;
    // The write goes first, so that the read-back fetches the counter after the change.
    QStringList requests{request};
    if (!readBack.isEmpty())
        requests << readBack;
    Queue(requests);
    return true;
}

void QNViewPage::AddTHDValues()
{
    // The label names must match the list in ShowTHDValues, which finds the labels by them.
    AddValuePanel(QStringLiteral("Panel10"),
                  {{"THD Volts AN/AB", "LabelTHD_Va"}, {"THD Volts BN/CA", "LabelTHD_Vb"}, {"THD Volts CN/BC", "LabelTHD_Vc"},
                   {"THD I A", "LabelTHD_Ia"}, {"THD I B", "LabelTHD_Ib"}, {"THD I C", "LabelTHD_Ic"}},
                  3);
}

void QNViewPage::ShowTHDValues(const QList<uint16_t>& words)
{
    const DornixTNFormat format = Form()->Format();
    const char* const names[] = {"LabelTHD_Va", "LabelTHD_Vb", "LabelTHD_Vc", "LabelTHD_Ia", "LabelTHD_Ib", "LabelTHD_Ic"};
    // Word i belongs to name i. A short block updates the labels it reaches and leaves the others
    // as they were.
    for (int i = 0; i < 6 && i < words.size(); ++i)
        Frame()->SetLabel(QLatin1String(names[i]), format.FormatPercent2(words[i]));
}

QPushButton* QNViewPage::AddButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QPushButton* QNViewPage::AddBottomButton(const QString& name, const QString& caption)
{
    QPushButton* button = AddButton(PanelButtom, name, caption);
    PanelButtom->layout()->addWidget(button);
    return button;
}

QTreeWidget* QNViewPage::AddList(const QString& name, const QList<QPair<QString, int>>& columns,
                                 const QStringList& rows)
{
    QTreeWidget* list = NewFixedReportList(this, name, columns, rows, true);
    AddToContent(list);
    return list;
}

bool SetListCell(QTreeWidget* list, int row, int column, const QString& text)
{
    // True means that the row exists, not that its text changed.
    if (!list || row < 0 || row >= list->topLevelItemCount())
        return false;
    QTreeWidgetItem* item = list->topLevelItem(row);
    if (item->text(column) != text)
        item->setText(column, text);
    return true;
}

void SetCellColor(QTreeWidget* list, int row, int column, const QColor& color)
{
    // A missing row is ignored without notice here, unlike in SetListCell.
    if (list && row >= 0 && row < list->topLevelItemCount())
        list->topLevelItem(row)->setForeground(column, color);
}
