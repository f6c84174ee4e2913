#include "series/dornix_vi/frmQMB_CustomReadSettings.h"

#include "app/UserPrompt.h"
#include "series/dornix_vi/DornixVICatalogue.h"
#include "series/dornix_vi/DornixVISettingsControls.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Categories of floats and 32-bit values: real-time and demand floats, energies, TOU, DI counters, AO/AI values.
bool FourByteCategory(int category)
{
    return category == 1 || category == 3 || category == 4 || category == 5 || category == 6 || category == 10
           || category == 12;
}

}  // namespace

void TFrameQMB_CustomReadSettings::FillCustomReadParameterList(const QComboBox* category, QListWidget* list)
{
    list->clear();
    list->addItems(DornixVICatalogue::CustomReadParameterNames(category->currentIndex()));
}

TFrameQMB_CustomReadSettings::TFrameQMB_CustomReadSettings(TFormDornixVI* owner)
    : TFrameQM_Page(owner)
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelCustomRead"));
    auto* grid = new QGridLayout(panel);
    auto* title = new QLabel(tr("  Custom Read Settings  "), panel);
    title->setObjectName(QStringLiteral("Label7"));
    grid->addWidget(title, 0, 0, 1, 3);
    ComboDataType = new QComboBox(panel);
    ComboDataType->setObjectName(QStringLiteral("ComboDataType"));
    for (int c = 0; c < DornixVICatalogue::CustomReadCategoryCount; ++c)
        ComboDataType->addItem(DornixVICatalogue::CustomReadCategoryCaption(c));
    ComboDataType->setCurrentIndex(0);
    ListData = new QListWidget(panel);
    ListData->setObjectName(QStringLiteral("ListData"));
    ListData->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListData->setToolTip(tr("CMA: Current Month TOU (Accumulated)") + u'\n' + tr("CMI: Current Month TOU (Incremental)")
                         + u'\n' + tr("PMA: Prior Month TOU (Accumulated)") + u'\n'
                         + tr("PMI: Prior Month TOU (Incremental)"));
    auto* left = new QVBoxLayout;
    left->addWidget(ComboDataType);
    left->addWidget(ListData);
    grid->addLayout(left, 1, 0);
    ButtonAdd = new QPushButton(tr("Add >>"), panel);
    ButtonAdd->setObjectName(QStringLiteral("ButtonAdd"));
    ButtonRemove = new QPushButton(tr("<< Remove"), panel);
    ButtonRemove->setObjectName(QStringLiteral("ButtonRemove"));
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(ButtonAdd);
    middle->addWidget(ButtonRemove);
    middle->addStretch(1);
    grid->addLayout(middle, 1, 1);
    ListDataSet = new QListWidget(panel);
    ListDataSet->setObjectName(QStringLiteral("ListDataSet"));
    ListDataSet->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->addWidget(ListDataSet, 1, 2);
    auto* space = new QGroupBox(tr("Space Allocation"), panel);
    auto* form = new QFormLayout(space);
    for (QLineEdit** edit : {&EditBytesUsed, &EditBytesRemaining}) {
        *edit = new QLineEdit(space);
        (*edit)->setReadOnly(true);
        PaintButtonFaceColor(*edit);
    }
    EditBytesUsed->setObjectName(QStringLiteral("EditBytesUsed"));
    EditBytesRemaining->setObjectName(QStringLiteral("EditBytesRemaining"));
    form->addRow(tr("Bytes Used"), EditBytesUsed);
    form->addRow(tr("Bytes Remaining"), EditBytesRemaining);
    ButtonClearAll = new QPushButton(tr("Clear All"), panel);
    ButtonClearAll->setObjectName(QStringLiteral("ButtonClearAll"));
    auto* right = new QVBoxLayout;
    right->addWidget(space);
    right->addWidget(ButtonClearAll);
    grid->addLayout(right, 2, 2);
    Content->insertWidget(0, panel);
    LimitToReferenceWidth(panel);

    ButtonUpdate = new QPushButton(tr("Update Device"), PanelButtom);
    ButtonUpdate->setObjectName(QStringLiteral("ButtonUpdate"));
    PanelButtom->layout()->addWidget(ButtonUpdate);
    connect(ComboDataType, &QComboBox::currentIndexChanged, this, &TFrameQMB_CustomReadSettings::ComboDataTypeChange);
    connect(ButtonAdd, &QPushButton::clicked, this, &TFrameQMB_CustomReadSettings::ButtonAddClick);
    connect(ButtonRemove, &QPushButton::clicked, this, &TFrameQMB_CustomReadSettings::ButtonRemoveClick);
    connect(ButtonClearAll, &QPushButton::clicked, this, &TFrameQMB_CustomReadSettings::ButtonClearAllClick);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameQMB_CustomReadSettings::ButtonUpdateClick);
    UpdateFromModel();
    FillCustomReadParameterList(ComboDataType, ListData);
}

void TFrameQMB_CustomReadSettings::UpdateFromModel()
{
    TFormDornixVIForm* form = Form();
    if (!form)
        return;
    const DornixVISettings& s = form->Settings;
    EditBytesUsed->setText(s.Text(QStringLiteral("CustomRead_BytesUsed")));
    EditBytesRemaining->setText(s.Text(QStringLiteral("CustomRead_BytesRemaining")));
    bool ok = false;
    BytesUsedCount = EditBytesUsed->text().trimmed().toInt(&ok);
    if (!ok)
        BytesUsedCount = 0;
    BytesRemainingCount = MapBytes - BytesUsedCount;
    SplitSemicolonList(s.Text(QStringLiteral("CustomRead_DataSet")), form->CustomReadRegisters);
    ListDataSet->clear();
    ListDataSet->addItems(form->CustomReadRegisters);
}

void TFrameQMB_CustomReadSettings::StoreToModel()
{
    TFormDornixVIForm* form = Form();
    if (!form)
        return;
    DornixVISettings& s = form->Settings;
    s.SetText(QStringLiteral("CustomRead_BytesUsed"), EditBytesUsed->text());
    s.SetText(QStringLiteral("CustomRead_BytesRemaining"), EditBytesRemaining->text());
    form->CustomReadRegisters.clear();
    for (int i = 0; i < ListDataSet->count(); ++i)
        form->CustomReadRegisters << ListDataSet->item(i)->text();
    s.SetText(QStringLiteral("CustomRead_DataSet"), JoinSemicolonList(form->CustomReadRegisters));
}

void TFrameQMB_CustomReadSettings::ComboDataTypeChange() { FillCustomReadParameterList(ComboDataType, ListData); }

void TFrameQMB_CustomReadSettings::ShowCounts()
{
    EditBytesUsed->setText(QString::number(BytesUsedCount));
    EditBytesRemaining->setText(QString::number(BytesRemainingCount));
}

void TFrameQMB_CustomReadSettings::ButtonAddClick()
{
    const int category = ComboDataType->currentIndex();
    for (int k = 0; k < ListData->count(); ++k) {
        if (!ListData->item(k)->isSelected())
            continue;
        const QString name = ListData->item(k)->text();
        bool listed = false;
        for (int i = 0; i < ListDataSet->count() && !listed; ++i)
            listed = ListDataSet->item(i)->text().section(QStringLiteral(": "), 1) == name;
        if (listed)
            continue;
        const int size = FourByteCategory(category) ? 4 : 2;
        if ((!EditBytesRemaining->text().isEmpty() && BytesRemainingCount < 1) || BytesUsedCount + size > MapBytes) {
            Prompt().message(QStringLiteral("Confirm"), tr("Read Parameters are full."), UserPrompt::Icon::None,
                             UserPrompt::Buttons::Ok);
            return;
        }
        const int address = DornixVICatalogue::CustomReadRegisterAddress(category, k);
        ListDataSet->addItem(QStringLiteral("%1: ").arg(address, 4, 16, QLatin1Char('0')).toUpper()
                             + DornixVICatalogue::CustomReadRegisterName(address));
        BytesUsedCount = std::min(BytesUsedCount + size, MapBytes);
        BytesRemainingCount = MapBytes - BytesUsedCount;
        ShowCounts();
    }
}

void TFrameQMB_CustomReadSettings::ButtonRemoveClick()
{
    for (int i = ListDataSet->count() - 1; i >= 0; --i) {
        if (!ListDataSet->item(i)->isSelected())
            continue;
        const int address = ListDataSet->item(i)->text().section(u':', 0, 0).trimmed().toInt(nullptr, 16);
        delete ListDataSet->takeItem(i);
        BytesUsedCount -= DornixVICatalogue::CustomReadRegisterSize(address) == 2 ? 4 : 2;
    }
    BytesUsedCount = std::max(BytesUsedCount, 0);
    BytesRemainingCount = MapBytes - BytesUsedCount;
    ShowCounts();
}

void TFrameQMB_CustomReadSettings::ButtonClearAllClick()
{
    ListDataSet->clear();
    BytesUsedCount = 0;
    BytesRemainingCount = MapBytes;
    ShowCounts();
}

bool TFrameQMB_CustomReadSettings::CheckBeforeWrite()
{
    if (!EditBytesRemaining->text().isEmpty() && BytesRemainingCount < 0) {
        Prompt().info(tr("Too many Read Parameters!"));
        return false;
    }
    return true;
}

void TFrameQMB_CustomReadSettings::ButtonUpdateClick() { WriteSettings(&TFormDornixVIForm::SendCustomReadSettings); }
