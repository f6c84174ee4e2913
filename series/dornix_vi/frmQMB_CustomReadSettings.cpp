/*
 * Lets the user put together the meter's custom read map from a catalogue of parameters, within a
 * budget of MapBytes. The pick page base works in units, which here are bytes: PickOf prices a
 * catalogue row, EntryUnits prices an entry already in the map, and SetPickedUnits shows the
 * total. The map travels as one semicolon-separated text in the settings, is split into
 * form->CustomReadRegisters and listed in ListDataSet; StoreToModel goes the opposite way.
 */
#include "series/dornix_vi/frmQMB_CustomReadSettings.h"

#include "device/RegisterEntries.h"
#include "series/dornix_vi/DornixVICatalogue.h"
#include "series/dornix_vi/DornixVISettingsControls.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Categories of floats and 32-bit values: real-time and demand floats, energies, TOU, DI counters, AO/AI values.
bool FourByteCategory(int category)
{
    // The numbers are places in the category list, counted from 0, so a category inserted in the
    // catalogue shifts them. A category not named here costs 2 bytes in PickOf.
    return category == 1 || category == 3 || category == 4 || category == 5 || category == 6 || category == 10
           || category == 12;
}

}  // namespace

void TFrameQMB_CustomReadSettings::FillCustomReadParameterList(const QComboBox* category, QListWidget* list)
{
    // The rows must stay in catalogue order: PickOf takes the caption from this list and the
    // address from the catalogue by the same row number, so sorting the list would pair them
    // wrongly.
    list->clear();
    list->addItems(DornixVICatalogue::CustomReadParameterNames(category->currentIndex()));
}

TFrameQMB_CustomReadSettings::TFrameQMB_CustomReadSettings(TFormDornixVI* owner)
    : TFrameQM_Page(owner)
    , TParameterPickPage(this, MapBytes, {"Read Parameters are full.", "Too many Read Parameters!"}, 2)
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelCustomRead"));
    auto* grid = new QGridLayout(panel);
    auto* title = new QLabel(tr("  Custom Read Settings  "), panel);
    title->setObjectName(QStringLiteral("Label7"));
    grid->addWidget(title, 0, 0, 1, 3);
    QStringList categories;
    for (int c = 0; c < DornixVICatalogue::CustomReadCategoryCount; ++c)
        categories << DornixVICatalogue::CustomReadCategoryCaption(c);
    MakePickControls(panel, categories, QStringLiteral("ListData"), QStringLiteral("ListDataSet"));
    ListData = PickCatalogue();
    ListDataSet = PickEntries();
    ListData->setToolTip(tr("CMA: Current Month TOU (Accumulated)") + u'\n' + tr("CMI: Current Month TOU (Incremental)")
                         + u'\n' + tr("PMA: Prior Month TOU (Accumulated)") + u'\n'
                         + tr("PMI: Prior Month TOU (Incremental)"));
    grid->addLayout(CatalogueColumn(), 1, 0);
    grid->addLayout(PickButtonColumn(false), 1, 1);
    grid->addWidget(ListDataSet, 1, 2);
    auto* space = new QGroupBox(tr("Space Allocation"), panel);
    auto* form = new QFormLayout(space);
    // The loop goes over the addresses of the two members, so each new edit lands in its field.
    // Both are read-only because their numbers follow from the map.
    for (QLineEdit** edit : {&EditBytesUsed, &EditBytesRemaining}) {
        *edit = new QLineEdit(space);
        (*edit)->setReadOnly(true);
        PaintButtonFaceColor(*edit);
    }
    EditBytesUsed->setObjectName(QStringLiteral("EditBytesUsed"));
    EditBytesRemaining->setObjectName(QStringLiteral("EditBytesRemaining"));
    form->addRow(tr("Bytes Used"), EditBytesUsed);
    form->addRow(tr("Bytes Remaining"), EditBytesRemaining);
    auto* right = new QVBoxLayout;
    right->addWidget(space);
    right->addWidget(ButtonClearAll);
    grid->addLayout(right, 2, 2);
    Content->insertWidget(0, panel);
    LimitToReferenceWidth(panel);

    ButtonUpdate = new QPushButton(tr("Update Device"), PanelButtom);
    ButtonUpdate->setObjectName(QStringLiteral("ButtonUpdate"));
    PanelButtom->layout()->addWidget(ButtonUpdate);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameQMB_CustomReadSettings::ButtonUpdateClick);
    UpdateFromModel();
    // UpdateFromModel fills only the picked entries, so the catalogue list is filled here for the
    // category the combo box starts on.
    FillCustomReadParameterList(ComboDataType, ListData);
}

void TFrameQMB_CustomReadSettings::UpdateFromModel()
{
    TFormDornixVIForm* form = Form();
    if (!form)
        return;
    const DornixVISettings& s = form->Settings;
    // The form's register list follows the model even when the user's changed map stays on screen;
    // StoreToModel later replaces it with the entries shown.
    SplitSemicolonList(s.Text(QStringLiteral("CustomRead_DataSet")), form->CustomReadRegisters);
    // A map the user changed stays through a reply, with the counts of its own entries.
    if (SettingsRecord::KeepsChange(ListDataSet)) {
        CountEntriesAnew();
        return;
    }
    EditBytesUsed->setText(s.Text(QStringLiteral("CustomRead_BytesUsed")));
    EditBytesRemaining->setText(s.Text(QStringLiteral("CustomRead_BytesRemaining")));
    bool ok = false;
    // Empty or non-numeric text counts as 0 bytes used, which leaves the whole of MapBytes
    // remaining. The remaining count is worked out from the used one and not read from its own
    // stored text.
    BytesUsedCount = EditBytesUsed->text().trimmed().toInt(&ok);
    if (!ok)
        BytesUsedCount = 0;
    BytesRemainingCount = MapBytes - BytesUsedCount;
    ListDataSet->clear();
    ListDataSet->addItems(form->CustomReadRegisters);
    // Noted after the list is filled, so that later calls can tell the user's changes from what
    // the model gave.
    SettingsRecord::Note(ListDataSet, form->CustomReadRegisters);
}

void TFrameQMB_CustomReadSettings::StoreToModel()
{
    TFormDornixVIForm* form = Form();
    if (!form)
        return;
    DornixVISettings& s = form->Settings;
    s.SetText(QStringLiteral("CustomRead_BytesUsed"), EditBytesUsed->text());
    s.SetText(QStringLiteral("CustomRead_BytesRemaining"), EditBytesRemaining->text());
    // UpdateFromModel has already filled this list and the loop below appends, so without clearing
    // it the entries would be stored twice.
    form->CustomReadRegisters.clear();
    if (const auto asRead = SettingsRecord::Unchanged(ListDataSet))
        form->CustomReadRegisters = asRead->toStringList();
    else
        for (int i = 0; i < ListDataSet->count(); ++i)
            form->CustomReadRegisters << ListDataSet->item(i)->text();
    s.SetText(QStringLiteral("CustomRead_DataSet"), JoinSemicolonList(form->CustomReadRegisters));
}

void TFrameQMB_CustomReadSettings::ComboDataTypeChange() { FillCustomReadParameterList(ComboDataType, ListData); }

std::optional<TParameterPickPage::Pick> TFrameQMB_CustomReadSettings::PickOf(int category, int row) const
{
    const int address = DornixVICatalogue::CustomReadRegisterAddress(category, row);
    // The price must agree with EntryUnits for the same parameter, or the total would jump when
    // the entries are counted anew.
    return Pick{ListData->item(row)->text(), address, DornixVICatalogue::CustomReadRegisterName(address),
                FourByteCategory(category) ? 4 : 2};
}

int TFrameQMB_CustomReadSettings::EntryUnits(const QString& entry) const
{
    // A register holds 2 bytes, so an entry of two registers gives 4, the price PickOf sets for a
    // four-byte category.
    return 2 * EntryRegisterCount(entry, &DornixVICatalogue::CustomReadRegisterSize);
}

void TFrameQMB_CustomReadSettings::SetPickedUnits(int units)
{
    // The argument is the total for the whole map, not the size of the entry just added.
    BytesUsedCount = units;
    BytesRemainingCount = MapBytes - BytesUsedCount;
    EditBytesUsed->setText(QString::number(BytesUsedCount));
    EditBytesRemaining->setText(QString::number(BytesRemainingCount));
}

bool TFrameQMB_CustomReadSettings::CheckBeforeWrite() { return EntriesFit(); }

void TFrameQMB_CustomReadSettings::ButtonUpdateClick() { WriteSettings(&TFormDornixVIForm::SendCustomReadSettings); }
