/*
 * Provides what the device window's pages share: panels, value labels, number texts and the way to
 * the request queue. The per-user pages add a combo whose choice is held in the logic form:
 * RefreshUsers fills it from there, ComboUserChange writes the choice back, and the row helpers
 * work out from that choice which channels and rows belong to the user. The user set-up block
 * refreshes the combo at once, while readings may be kept until the page is in view. Without a
 * logic form, refreshes and queued requests are skipped.
 */
#include "series/selvar680/frmSv680_Page.h"

#include "device/ValueLabel.h"

#include "device/ListExport.h"
#include "series/selvar680/frmSelvar680.h"
#include "series/selvar680/frmSelvar680Form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSignalBlocker>

// A null owner is accepted and leaves the page without host and form. The form pointer is taken
// once, here, so the frame must have its form before it makes pages.
TFrameSv680_Page::TFrameSv680_Page(TFormSelvar680* owner)
    : TDevicePage(owner ? owner->PageHost : nullptr, owner ? owner->Selvar680Form() : nullptr,
                  {.OuterMargins = 0, .ColumnName = QStringLiteral("PanelContent"), .ContentMargins = 4,
                   .ContentAlignment = Qt::AlignTop, .TrailingStretch = 0, .ColumnWidth = ReferenceWidth + 8,
                   .ButtonsWidth = ReferenceWidth, .ButtonRow = false})
    , m_frame(owner)
    , m_form(owner ? owner->Selvar680Form() : nullptr)
{
}

void TFrameSv680_Page::ShowBlock(uint16_t, const QList<uint16_t>&) {}

void TFrameSv680_Page::Queue(const QStringList& requests)
{
    // Requests are dropped when there is no logic form to send them.
    if (m_form)
        QueueCommand(requests);
}

bool TFrameSv680_Page::SaveList(const QTreeWidget& list) { return SaveListView(list); }

QString TFrameSv680_Page::GeneralNumber(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Fifteen digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3, not 0.30000000000000004.
    return locale.toString(value, 'g', 15);
}

QWidget* TFrameSv680_Page::AddPanel(const QString& name)
{
    auto* panel = new QWidget(PanelParent());
    panel->setObjectName(name);
    return AddPanel(panel);
}

QWidget* TFrameSv680_Page::AddPanel(QWidget* panel)
{
    panel->setMaximumWidth(ReferenceWidth);
    AddToContent(panel);
    return panel;
}

QLabel* TFrameSv680_Page::ValueLabel(const QString& name, QWidget* parent)
{
    auto* label = new TValueLabel(parent);
    label->setObjectName(name);
    SetTextColor(label, ValueColor());
    return label;
}

// --- per-user pages -----------------------------------------------------------------------------

TFrameSv680_UserPage::TFrameSv680_UserPage(TFormSelvar680* owner)
    : TFrameSv680_Page(owner)
{
}

QWidget* TFrameSv680_UserPage::UserBar(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("Panel3"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(tr("User"), bar));
    ComboUser = new QComboBox(bar);
    ComboUser->setObjectName(QStringLiteral("ComboUser"));
    ComboUser->setMinimumContentsLength(16);
    row->addWidget(ComboUser);
    row->addStretch(1);
    // The activated signal comes only from a choice by the user, so RefreshUsers calls
    // ComboUserChange itself after setting the index.
    connect(ComboUser, &QComboBox::activated, this, [this] { ComboUserChange(); });
    return bar;
}

void TFrameSv680_UserPage::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    if (start == 0x083F)
        RefreshUsers();
    else if (Form() && !KeepWhileOutOfView(start, words))
        ShowReadings(start, words);
}

void TFrameSv680_UserPage::ShowKeptBlock(uint16_t start, const QList<uint16_t>& words)
{
    // ComboUserChange keeps this block with no words, as a mark that the rows are due for a
    // refresh, so the words must not be read here.
    if (start == 0x083F)
        EnableUserLabels();
    else if (Form())
        ShowReadings(start, words);
}

void TFrameSv680_UserPage::RefreshUsers()
{
    if (!ComboUser || !Form())
        return;
    {
        // Clearing and refilling would otherwise report index changes from a half-filled list.
        const QSignalBlocker block(ComboUser);
        ComboUser->clear();
        // Each entry keeps its channel code: the shown text is a user's name, which may hold anything.
        const QStringList& entries = Form()->UserChannelList;
        const QList<int>& codes = Form()->UserChannelCodes;
        // If the code list is shorter than the names, value() gives 0 instead of reading past its
        // end.
        for (qsizetype i = 0; i < entries.size(); ++i)
            ComboUser->addItem(entries[i], codes.value(i));
        const int index = Form()->SelectedUser;
        // A selection beyond the new list, such as index 5 of 4 entries, becomes -1, and
        // ComboUserChange then stores "no user" in the logic form.
        ComboUser->setCurrentIndex(index >= 0 && index < ComboUser->count() ? index : -1);
    }
    ComboUserChange();
}

void TFrameSv680_UserPage::ComboUserChange()
{
    if (!ComboUser || !Form())
        return;
    const int index = ComboUser->currentIndex();
    Form()->SelectUser(index, index >= 0 ? ComboUser->itemData(index).toInt() : 0);
    // The rows the user has are shown with the values, in the order of the blocks.
    if (!KeepWhileOutOfView(0x083F, {}))
        EnableUserLabels();
}

bool TFrameSv680_UserPage::UserSelected() const { return Form() && Form()->SelectedUser >= 0; }

int TFrameSv680_UserPage::Wiring() const { return Form() ? Form()->SelectedUserWiring : 1; }

int TFrameSv680_UserPage::UserRowOfChannel(int channel) const
{
    if (!UserSelected())
        return -1;
    const int n = Form()->SelectedUserNumber;
    if (Wiring() == 1)
        return n >= 1 && n <= 18 && channel == n ? 0 : -1;
    if (n < 1 || n > 6)
        return -1;
    // User 2 gets channels 2, 5 and 8; user 5 starts at 11 and gets 11, 14 and 17. Users 1 to 3
    // thus cover channels 1 to 9, and 4 to 6 cover 10 to 18, without overlap.
    const int a = n <= 3 ? n : n + 6;
    for (int row = 0; row < 3; ++row)
        if (channel == a + 3 * row)
            return row;
    return -1;
}

int TFrameSv680_UserPage::UserTotalNumber() const
{
    // One-channel users have no totals, nor does a selection without a user.
    if (!UserSelected() || Wiring() == 1)
        return 0;
    const int n = Form()->SelectedUserNumber;
    return n >= 1 && n <= 6 ? n : 0;
}

bool TFrameSv680_UserPage::RowStates(bool states[4]) const
{
    if (!UserSelected()) {
        for (int i = 0; i < 4; ++i)
            states[i] = false;
        return true;
    }
    // Wiring 2 leaves out row C but keeps the total. An unknown wiring returns false with the
    // array unwritten, so callers must check the result before using it.
    switch (Wiring()) {
    case 1: states[0] = true, states[1] = states[2] = states[3] = false; return true;
    case 2: states[0] = states[1] = states[3] = true, states[2] = false; return true;
    case 3: states[0] = states[1] = states[2] = states[3] = true; return true;
    default: return false;
    }
}
