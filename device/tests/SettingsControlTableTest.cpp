#include "device/SettingsControlTable.h"
#include "device/FrameRenewal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using B = SettingsBind;

const QList<SettingsControlRow> kRows = {
    {"Demand", "Interval", "EditInterval", B::Edit, "DemandInterval", {}, "Range: 1~30", "min"},
    {"Demand", "Type", "ComboType", B::ComboIndex, "DemandType", {"Sliding", "Fixed"}},
    {"Demand", "Enabled", "CheckEnabled", B::Check, "DemandEnabled"},
    {"|GroupBoxRated", "Rated Voltage:", "EditRatedU", B::Edit, "", {}, "", "V"},
    {"", "Parity", "RadioParity", B::Radio, "Parity", {"Even", "Odd", "None"}},
    {"", "Backlight", "RadioBacklight", B::Radio, "Backlight", {"On", "Off"}},
};

// The column of each button of a radio group, in order.
QList<int> ButtonColumns(const QGroupBox* box)
{
    auto* grid = static_cast<QGridLayout*>(box->layout());
    QList<int> columns;
    for (QRadioButton* button : box->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        int row = 0, column = 0, rows = 0, spans = 0;
        grid->getItemPosition(grid->indexOf(button), &row, &column, &rows, &spans);
        columns << column;
    }
    return columns;
}

// The looks name and find the labels by key or by the control's name, start lists with or without
// a choice, lay short radio groups out across or down, and wrap long rows or not.
TEST(SettingsControlTable, LooksNameLabelsChooseItemsAndLayOutRadioGroups)
{
    SettingsTableLook byName;
    byName.labelsByName = true;
    byName.radioSideBySideUpTo = 2;
    byName.firstItemChosen = true;
    byName.wrapLongRows = false;
    const struct {
        const char* look;
        SettingsTableLook settings;
        const char* intervalId;  // what Label and Unit take for the interval edit
        const char* ratedId;     // and for the rated edit, whose row has no key ("" for no entry)
        const char* unitName;    // the interval's unit label's object name ("" for unnamed)
        int comboIndex;
        QList<int> backlightColumns;
        QList<int> parityColumns;
        QFormLayout::RowWrapPolicy wrap;
    } cases[] = {
        {"by key", {}, "DemandInterval", "", "", -1, {0, 0}, {0, 0, 0}, QFormLayout::WrapLongRows},
        {"by key, named units, wide radios", {70, false, true, 2}, "DemandInterval", "", "LabelDemandIntervalUnit", -1,
         {0, 0}, {0, 1, 0}, QFormLayout::WrapLongRows},
        {"by name", byName, "EditInterval", "EditRatedU", "LabelEditIntervalUnit", 0, {0, 1}, {0, 0, 0},
         QFormLayout::DontWrapRows},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.look);
        QWidget parent;
        SettingsControlTable table(c.settings);
        table.Build(&parent, kRows, 3);

        const QString interval = QLatin1String(c.intervalId);
        ASSERT_NE(table.Label(interval), nullptr);
        EXPECT_EQ(table.Label(interval)->text(), "Interval");
        EXPECT_EQ(table.Label(interval)->objectName(), "Label" + interval);
        EXPECT_EQ(table.Control("Label" + interval), table.Label(interval));
        EXPECT_EQ(table.Control<QLineEdit>("EditInterval")->toolTip(), "Range: 1~30");
        // A check box carries its own caption: no label beside it.
        EXPECT_EQ(table.Control<QCheckBox>("CheckEnabled")->text(), "Enabled");
        EXPECT_EQ(table.Label(c.settings.labelsByName ? "CheckEnabled" : "DemandEnabled"), nullptr);

        auto* unit = parent.findChild<QLabel*>(QStringLiteral("Label%1Unit").arg(interval));
        EXPECT_EQ(unit != nullptr, *c.unitName != 0);
        EXPECT_EQ(table.Unit(interval), unit);
        if (unit) {
            EXPECT_EQ(unit->text(), "min");
        }

        const QString rated = QLatin1String(c.ratedId);
        EXPECT_EQ(table.Label(rated) != nullptr, !rated.isEmpty());
        if (!rated.isEmpty()) {
            EXPECT_EQ(table.Label(rated)->text(), "Rated Voltage:");
            EXPECT_EQ(table.Label(rated)->objectName(), "LabelEditRatedU");
            EXPECT_EQ(table.Unit(rated)->text(), "V");
        }
        ASSERT_NE(table.Group("GroupBoxRated"), nullptr);
        EXPECT_EQ(table.Group("GroupBoxRated")->title(), "");
        EXPECT_EQ(static_cast<QFormLayout*>(table.Group("Demand")->layout())->rowWrapPolicy(), c.wrap);

        auto* combo = table.Control<QComboBox>("ComboType");
        EXPECT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->currentIndex(), c.comboIndex);

        QGroupBox* parity = table.Group("RadioParity");
        ASSERT_NE(parity, nullptr);
        EXPECT_EQ(parity->title(), "Parity");
        EXPECT_EQ(parity->findChild<QRadioButton*>("RadioParity_2")->text(), "None");
        EXPECT_EQ(ButtonColumns(parity), c.parityColumns);
        EXPECT_EQ(ButtonColumns(table.Group("RadioBacklight")), c.backlightColumns);
    }
}

// A model of texts, flags and item indexes by key, as the series' settings models hold them.
struct KeyedModel {
    QHash<QString, QString> texts;
    QHash<QString, bool> flags;
    QHash<QString, int> indexes;
    QString Text(const QString& key) const { return texts.value(key); }
    void SetText(const QString& key, const QString& text) { texts[key] = text; }
    bool Flag(const QString& key) const { return flags.value(key); }
    void SetFlag(const QString& key, bool flag) { flags[key] = flag; }
    int Index(const QString& key) const { return indexes.value(key, -1); }
    void SetIndex(const QString& key, int index) { indexes[key] = index; }
};

TEST(SettingsControlTable, RowsWithAKeyShowAndStoreTheirFieldsOthersAreLeftAlone)
{
    QWidget parent;
    SettingsControlTable table({});
    table.Build(&parent, kRows);
    table.Control<QLineEdit>("EditRatedU")->setText("230");
    KeyedModel model;
    model.texts = {{"DemandInterval", "15"}};
    model.indexes = {{"DemandType", 1}, {"Parity", 2}, {"Backlight", 0}};
    model.flags = {{"DemandEnabled", true}};
    table.ShowRows<&KeyedModel::Index>(model);
    EXPECT_EQ(table.Control<QLineEdit>("EditInterval")->text(), "15");
    EXPECT_EQ(table.Control<QComboBox>("ComboType")->currentIndex(), 1);
    EXPECT_TRUE(table.Control<QCheckBox>("CheckEnabled")->isChecked());
    EXPECT_EQ(RadioGroupIndex(table.Group("RadioParity")), 2);
    EXPECT_EQ(RadioGroupIndex(table.Group("RadioBacklight")), 0);
    // The key-less edit is the page's own: showing leaves its text, storing writes no field.
    EXPECT_EQ(table.Control<QLineEdit>("EditRatedU")->text(), "230");

    table.Control<QLineEdit>("EditInterval")->setText("20");
    SetRadioGroupIndex(table.Group("RadioParity"), -1);
    table.Control<QCheckBox>("CheckEnabled")->setChecked(false);
    KeyedModel stored;
    table.StoreRows<&KeyedModel::SetIndex>(stored);
    EXPECT_EQ(stored.texts, (QHash<QString, QString>{{"DemandInterval", "20"}}));
    EXPECT_EQ(stored.flags, (QHash<QString, bool>{{"DemandEnabled", false}}));
    EXPECT_EQ(stored.indexes, (QHash<QString, int>{{"DemandType", 1}, {"Parity", -1}, {"Backlight", 0}}));
}

// A field the user is told was dropped is named as the page shows it: a cell of a hand-built
// table of rules by its rule's number and its column's heading (a column without a heading of its
// own by the heading before it), never by its object name; a noted caption first.
TEST(DroppedFieldCaption, ATableCellIsNamedByItsRowAndHeading)
{
    QWidget page;
    auto* grid = new QGridLayout(&page);
    const char* const headings[] = {"Limit/ID", "Enable", "Alarm Channel", "", "Setpoint"};
    for (int c = 0; c < 5; ++c)
        grid->addWidget(new QLabel(QString::fromLatin1(headings[c]), &page), 0, c);
    grid->addWidget(new QLabel(QStringLiteral("#3"), &page), 3, 0);
    auto* channel = new QComboBox(&page);
    channel->setObjectName(QStringLiteral("ComboAlarmVar3"));
    grid->addWidget(channel, 3, 2);
    auto* type = new QComboBox(&page);
    type->setObjectName(QStringLiteral("ComboAlarmVar3DataType"));
    grid->addWidget(type, 3, 3);
    auto* setpoint = new QLineEdit(&page);
    grid->addWidget(setpoint, 3, 4);
    NoteFieldCaption(setpoint, QStringLiteral("Alarm rule 3, Setpoint"), QStringLiteral("Alarm rule #3, Setpoint"));
    EXPECT_EQ(CarriedFieldCaption(channel), QStringLiteral("#3, Alarm Channel"));
    EXPECT_EQ(CarriedFieldCaption(type), QStringLiteral("#3, Alarm Channel"));
    EXPECT_EQ(CarriedFieldCaption(setpoint), QStringLiteral("Alarm rule #3, Setpoint"));
}

}  // namespace
