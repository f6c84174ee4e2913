#include "series/dornix_vi/frmQM_PulseInputSettings.h"

#include "app/ProgramSettings.h"
#include "app/ShellHooks.h"
#include "app/UserPrompt.h"
#include "app/frmAdvancedOptionsSettings.h"
#include "app/glbMain.h"
#include "device/InputNaming.h"
#include "device/SettingsControls.h"
#include "series/dornix_vi/DornixVISettingsControls.h"
#include "series/dornix_vi/DornixVISettingsFile.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The naming controls of an input, by column: object name = prefix + input + suffix.
enum class Column { Name, Category, Unit, Ratio, Offset };

struct NamingColumn {
    Column column;
    const char* header;
    const char* prefix;
    const char* suffix;   // also the model field's suffix
};

const NamingColumn kColumns[] = {
    {Column::Name, "Name", "Edit", "_Name"},
    {Column::Category, "Category", "ComboBox", "_Category"},
    {Column::Unit, "Unit", "ComboBox", "_Unit"},
    {Column::Ratio, "Ratio", "Edit", "_Ratio"},
    {Column::Offset, "Offset", "Edit", "_Offset"},
};

QString ControlName(const NamingColumn& c, const QString& input)
{
    // The name edit and the category box carry no suffix of their own.
    const bool bare = c.column == Column::Name || c.column == Column::Category;
    return QLatin1String(c.prefix) + input + (bare ? QString() : QLatin1String(c.suffix));
}

QString Key(const NamingColumn& c, const QString& input) { return input + QLatin1String(c.suffix); }

double ParseRatio(const QString& text)
{
    const std::optional<double> value = ParseDornixVINumber(text);
    if (!value)
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return *value;
}

}  // namespace

ProgramSettings& ViInputNamingPage::NamingLists() { return InputNamingLists(); }

ViInputNamingPage::ViInputNamingPage(TFormDornixVI* owner, bool analog)
    : TFrameQM_Page(owner)
    , m_analog(analog)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* grid = new QGridLayout(panel);
    const int columns = analog ? 5 : 4;
    grid->addWidget(new QLabel(analog ? tr("AI Name") : tr("DI Name"), panel), 0, 0);
    for (int c = 0; c < columns; ++c)
        grid->addWidget(new QLabel(tr(kColumns[c].header), panel), 0, c + 1);
    int row = 1;
    for (const QString& input : Channels()) {
        grid->addWidget(new QLabel(input.left(2) + u'_' + input.mid(2), panel), row, 0);
        for (int c = 0; c < columns; ++c) {
            const NamingColumn& column = kColumns[c];
            QWidget* control = nullptr;
            if (column.column == Column::Category || column.column == Column::Unit) {
                control = new QComboBox(panel);
            } else {
                auto* edit = new QLineEdit(panel);
                if (column.column == Column::Name && !analog)
                    edit->setMaxLength(40);
                control = edit;
            }
            control->setObjectName(ControlName(column, input));
            grid->addWidget(control, row, c + 1);
        }
        if (!analog) {
            // The input's type, "Counter" or "State", once the module settings are read.
            auto* type = new QLabel(panel);
            type->setObjectName(QStringLiteral("Label") + input);
            grid->addWidget(type, row, columns + 1);
        }
        ++row;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonAdvanced = new QPushButton(tr("Advanced Options ..."), panel);
    ButtonAdvanced->setObjectName(QStringLiteral("ButtonAdvanced"));
    ButtonUpdate = new QPushButton(tr("Apply"), panel);
    ButtonUpdate->setObjectName(QStringLiteral("ButtonUpdate"));
    buttons->addWidget(ButtonAdvanced);
    buttons->addWidget(ButtonUpdate);
    grid->addLayout(buttons, row, 0, 1, columns + 2);
    Content->insertWidget(0, panel);
    LimitToReferenceWidth(panel);
    connect(ButtonAdvanced, &QPushButton::clicked, this, &ViInputNamingPage::ButtonAdvancedClick);
    connect(ButtonUpdate, &QPushButton::clicked, this, &ViInputNamingPage::ButtonUpdateClick);
    LoadChoiceLists();
    UpdateFromModel();
    LockWhileLogging();
}

QStringList ViInputNamingPage::Channels() const
{
    QStringList names;
    if (m_analog) {
        for (const DornixVIAnalogChannel& channel : DornixVIAnalogChannels())
            names << channel.name;
    } else {
        for (const DornixVIPulseChannel& channel : DornixVIPulseChannels())
            names << channel.name;
    }
    return names;
}

void ViInputNamingPage::LoadChoiceLists()
{
    const ProgramSettings& lists = NamingLists();
    for (const QString& input : Channels())
        LoadNamingChoices(findChild<QComboBox*>(ControlName(kColumns[1], input)),
                          findChild<QComboBox*>(ControlName(kColumns[2], input)), lists, m_analog);
}

void ViInputNamingPage::UpdateFromModel()
{
    if (!Form())
        return;
    const DornixVISettings& s = Form()->Settings;
    const int columns = m_analog ? 5 : 4;
    for (const QString& input : Channels()) {
        for (int c = 0; c < columns; ++c) {
            const NamingColumn& column = kColumns[c];
            QWidget* control = findChild<QWidget*>(ControlName(column, input));
            const QString key = Key(column, input);
            if (auto* combo = qobject_cast<QComboBox*>(control))
                combo->setCurrentIndex(combo->findText(s.Text(key), Qt::MatchExactly | Qt::MatchCaseSensitive));
            else if (column.column == Column::Name)
                static_cast<QLineEdit*>(control)->setText(s.Text(key));
            else
                static_cast<QLineEdit*>(control)->setText(DornixVINumberText(s.Number(key)));
        }
    }
}

void ViInputNamingPage::StoreToModel()
{
    if (!Form())
        return;
    DornixVISettings& s = Form()->Settings;
    const int columns = m_analog ? 5 : 4;
    // Every ratio and offset is read before anything is stored, so that a bad one changes nothing.
    QHash<QString, double> numbers;
    for (int c = 0; c < columns; ++c)
        if (kColumns[c].column == Column::Ratio || kColumns[c].column == Column::Offset)
            for (const QString& input : Channels())
                numbers.insert(Key(kColumns[c], input),
                               ParseRatio(findChild<QLineEdit*>(ControlName(kColumns[c], input))->text()));
    // Column by column: names, categories, units, ratios, offsets.
    for (int c = 0; c < columns; ++c) {
        const NamingColumn& column = kColumns[c];
        for (const QString& input : Channels()) {
            QWidget* control = findChild<QWidget*>(ControlName(column, input));
            const QString key = Key(column, input);
            if (auto* combo = qobject_cast<QComboBox*>(control))
                s.SetText(key, NamingChoiceText(combo, s.Text(key)));
            else if (column.column == Column::Name)
                s.SetText(key, StripCategoryNameChars(static_cast<QLineEdit*>(control)->text()));
            else
                s.SetNumber(key, numbers.value(key));
        }
    }
    // A ratio of 0 would log nothing but zeros.
    for (const QString& input : Channels())
        if (s.Number(input + QStringLiteral("_Ratio")) == 0.0)
            s.SetNumber(input + QStringLiteral("_Ratio"), 1.0);
    StoreChannels();
}

void ViInputNamingPage::StoreChannels()
{
    // Only counting inputs and inputs of fitted modules are logged under their names.
    TFormDornixVIForm* form = Form();
    if (m_analog)
        form->AnalogInputColumns = DornixVIAnalogInputColumns(form->Settings, form->IOModulePresent);
    else
        form->PulseInputColumns = DornixVIPulseInputColumns(form->Settings, form->IOModulePresent);
}

void ViInputNamingPage::LockWhileLogging()
{
    if (!Shell().LoggingActive())
        return;
    const int columns = m_analog ? 5 : 4;
    for (const QString& input : Channels())
        for (int c = 0; c < columns; ++c)
            findChild<QWidget*>(ControlName(kColumns[c], input))->setEnabled(false);
    ButtonUpdate->setEnabled(false);
    ButtonAdvanced->setEnabled(false);
}

void ViInputNamingPage::ButtonUpdateClick()
{
    try {
        StoreToModel();
    } catch (const ConversionError& error) {
        Prompt().error(error.message());
        return;
    }
    UpdateFromModel();
}

void ViInputNamingPage::ButtonAdvancedClick()
{
    if (!EditInputNamingLists(this, m_analog ? TFormAdvancedOptionsSettings::AnalogKind : 0))
        return;
    LoadChoiceLists();
    UpdateFromModel();
}

// --- pulse inputs ----------------------------------------------------------------------------------

TFrameQM_PulseInputSettings::TFrameQM_PulseInputSettings(TFormDornixVI* owner)
    : ViInputNamingPage(owner, false)
{
    auto* row = new QHBoxLayout;
    ComboDIModule = new QComboBox(this);
    ComboDIModule->setObjectName(QStringLiteral("ComboDIModule"));
    ComboDIModule->addItems({"ZRQ-IO11", "ZRQ-IO21", "ZRQ-IO31", "ZRQ-IO12", "ZRQ-IO22", "ZRQ-IO32"});
    ComboDIModule->setCurrentIndex(0);
    ButtonResetDICounters = new QPushButton(tr("Reset DI Counters"), this);
    ButtonResetDICounters->setObjectName(QStringLiteral("ButtonResetDICounters"));
    row->addWidget(ComboDIModule);
    row->addWidget(ButtonResetDICounters);
    row->addStretch(1);
    Content->insertLayout(1, row);
    connect(ButtonResetDICounters, &QPushButton::clicked, this, &TFrameQM_PulseInputSettings::ButtonResetDICountersClick);
}

void TFrameQM_PulseInputSettings::ButtonResetDICountersClick()
{
    if (!ConfirmCommand(tr("Are you sure you want to reset DI Counters of %1 module?").arg(ComboDIModule->currentText())))
        return;
    // Modules are numbered 1..6 in the list's order.
    Queue({QStringLiteral("01,10,10,1C,00,01,02") + WordToQueryBytes(ComboDIModule->currentIndex() + 1)});
}
