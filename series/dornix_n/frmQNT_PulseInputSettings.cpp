#include "series/dornix_n/frmQNT_PulseInputSettings.h"

#include "app/ProgramSettings.h"
#include "app/ShellHooks.h"
#include "app/UserPrompt.h"
#include "app/glbMain.h"
#include "device/InputNaming.h"
#include "device/SettingsControls.h"
#include "series/dornix_n/DornixTNSettingsFile.h"
#include "series/dornix_n/frmDornixTN.h"
#include "series/dornix_n/frmDornixTNForm.h"
#include "series/dornix_n/frmQN_SettingsPage.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>


namespace {

// The columns of an input's row after its type: control prefix, suffix and model-key suffix.
struct NamingColumn {
    const char* header;
    const char* prefix;
    const char* suffix;
    const char* key;
};

constexpr NamingColumn kColumns[] = {
    {"Name", "Edit", "", "_Name"},
    {"Category", "ComboBox", "", "_Category"},
    {"Unit", "ComboBox", "_Unit", "_Unit"},
    {"Ratio", "Edit", "_Ratio", "_Ratio"},
};

QString ControlName(const NamingColumn& column, int input)
{
    return QLatin1String(column.prefix) + QStringLiteral("DI%1").arg(input) + QLatin1String(column.suffix);
}

QString Key(const NamingColumn& column, int input)
{
    return QStringLiteral("DI%1").arg(input) + QLatin1String(column.key);
}

}  // namespace

ProgramSettings& TFrameQNT_PulseInputSettings::NamingLists() { return InputNamingLists(); }

TFrameQNT_PulseInputSettings::TFrameQNT_PulseInputSettings(TFormDornixTN* owner)
    : TFrameQN_Page(owner)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->addWidget(new QLabel(tr("DI Name"), panel), 0, 0);
    grid->addWidget(new QLabel(tr("DI Type"), panel), 0, 1);
    for (int c = 0; c < 4; ++c)
        grid->addWidget(new QLabel(tr(kColumns[c].header), panel), 0, c + 2);
    for (int input = 1; input <= TFormDornixTNForm::PulseInputCount; ++input) {
        grid->addWidget(new QLabel(QStringLiteral("DI%1").arg(input), panel), input, 0);
        // "Counter" or "State", once the meter's input types are read.
        auto* type = new QLabel(panel);
        type->setObjectName(QStringLiteral("LabelDI%1").arg(input));
        grid->addWidget(type, input, 1);
        for (int c = 0; c < 4; ++c) {
            QWidget* control = nullptr;
            if (QLatin1String(kColumns[c].prefix) == QLatin1String("ComboBox")) {
                control = new QComboBox(panel);
            } else {
                auto* edit = new QLineEdit(panel);
                if (c == 0)
                    edit->setMaxLength(40);
                control = edit;
            }
            control->setObjectName(ControlName(kColumns[c], input));
            grid->addWidget(control, input, c + 2);
        }
    }
    ButtonAdvanced = new QPushButton(tr("Advanced Options ..."), PanelButtom);
    ButtonAdvanced->setObjectName(QStringLiteral("ButtonAdvanced"));
    ButtonUpdate = new QPushButton(tr("Apply"), PanelButtom);
    ButtonUpdate->setObjectName(QStringLiteral("ButtonUpdate"));
    PanelButtom->layout()->addWidget(ButtonAdvanced);
    PanelButtom->layout()->addWidget(ButtonUpdate);
    AddToContent(panel);
    connect(ButtonAdvanced, &QPushButton::clicked, this, &TFrameQNT_PulseInputSettings::ButtonAdvancedClick);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameQNT_PulseInputSettings::ButtonUpdateClick);
    LoadChoiceLists();
    UpdateFromModel();
    LockWhileLogging();
}

void TFrameQNT_PulseInputSettings::LoadChoiceLists()
{
    const ProgramSettings& lists = NamingLists();
    for (int input = 1; input <= TFormDornixTNForm::PulseInputCount; ++input)
        LoadNamingChoices(findChild<QComboBox*>(ControlName(kColumns[1], input)),
                          findChild<QComboBox*>(ControlName(kColumns[2], input)), lists);
}

void TFrameQNT_PulseInputSettings::UpdateFromModel()
{
    if (!Form())
        return;
    const TDornixTNSettings& s = Form()->Settings;
    for (int input = 1; input <= TFormDornixTNForm::PulseInputCount; ++input) {
        for (const NamingColumn& column : kColumns) {
            QWidget* control = findChild<QWidget*>(ControlName(column, input));
            const QString key = Key(column, input);
            if (auto* combo = qobject_cast<QComboBox*>(control))
                combo->setCurrentIndex(combo->findText(s.Text(key), Qt::MatchExactly | Qt::MatchCaseSensitive));
            else if (&column == &kColumns[0])
                static_cast<QLineEdit*>(control)->setText(s.Text(key));
            else
                static_cast<QLineEdit*>(control)->setText(DornixTNNumberText(s.Number(key)));
        }
    }
}

void TFrameQNT_PulseInputSettings::StoreToModel()
{
    if (!Form())
        return;
    TDornixTNSettings& s = Form()->Settings;
    // Every ratio is read before anything is stored, so that a bad one changes nothing.
    QHash<QString, double> ratios;
    for (const NamingColumn& column : kColumns)
        for (int input = 1; input <= TFormDornixTNForm::PulseInputCount; ++input)
            if (auto* edit = findChild<QLineEdit*>(ControlName(column, input)); edit && &column != &kColumns[0]) {
                // A ratio of 0 would log nothing but zeros.
                const double ratio = ParseFloatLoose(edit->text());
                ratios.insert(Key(column, input), ratio == 0.0 ? 1.0 : ratio);
            }
    for (const NamingColumn& column : kColumns) {
        for (int input = 1; input <= TFormDornixTNForm::PulseInputCount; ++input) {
            QWidget* control = findChild<QWidget*>(ControlName(column, input));
            const QString key = Key(column, input);
            if (auto* combo = qobject_cast<QComboBox*>(control))
                s.SetText(key, NamingChoiceText(combo, s.Text(key)));
            else if (&column == &kColumns[0])
                s.SetText(key, StripCategoryNameChars(static_cast<QLineEdit*>(control)->text()));
            else
                s.SetNumber(key, ratios.value(key));
        }
    }
    // Only counting inputs are logged under their names.
    Form()->PulseInputColumns = DornixTNPulseInputColumns(s);
}

void TFrameQNT_PulseInputSettings::LockWhileLogging()
{
    if (!Shell().LoggingActive())
        return;
    for (int input = 1; input <= TFormDornixTNForm::PulseInputCount; ++input)
        for (const NamingColumn& column : kColumns)
            findChild<QWidget*>(ControlName(column, input))->setEnabled(false);
    ButtonUpdate->setEnabled(false);
    ButtonAdvanced->setEnabled(false);
}

void TFrameQNT_PulseInputSettings::ButtonUpdateClick()
{
    try {
        StoreToModel();
    } catch (const ConversionError& error) {
        Prompt().error(error.message());
        return;
    }
    UpdateFromModel();
}

void TFrameQNT_PulseInputSettings::ButtonAdvancedClick()
{
    if (!EditInputNamingLists(this, 0))
        return;
    LoadChoiceLists();
    UpdateFromModel();
}
