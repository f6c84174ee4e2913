#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/DevicePage.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

class TFormSelvar680;
class TFormSelvar680Form;

// What every page of a Selvar 680 device window shares. The UI frame's page factory makes a page
// with the frame as owner; the page sits in the frame's PageHost and reaches the device only
// through the frame's logic form. Readings are written into it by the frame (ShowBlock, only for
// blocks the frame's route table lists for the page's class, of the exact count); settings live
// in the logic form's settings model (UpdateFromModel, StoreToModel).
class TFrameSv680_Page : public TDevicePage {
    Q_OBJECT
public:
    explicit TFrameSv680_Page(TFormSelvar680* owner);

    virtual void ShowBlock(uint16_t start, const QList<uint16_t>& words);

    TFormSelvar680* Frame() const { return m_frame; }
    TFormSelvar680Form* Form() const { return m_form; }

    // The write gate, then a "Confirm" Yes/No question; true when the command may go.
    bool ConfirmCommand(const QString& question, UserPrompt::Buttons buttons = UserPrompt::Buttons::YesNo)
    {
        return TDevicePage::ConfirmCommand(question, QStringLiteral("Confirm"), UserPrompt::Icon::Question, buttons);
    }
    // Appends request texts to the end of the page queue.
    void Queue(const QStringList& requests);
    // A list page's "Save": the save dialog, the writer by extension or filter.
    bool SaveList(const QTreeWidget& list);

    // The general number format: up to 15 significant digits, no trailing zeros, no grouping.
    static QString GeneralNumber(double value);
    // A label's text, set only when it differs (the continuous polls repaint nothing unchanged).
    static void SetText(QLabel* label, const QString& text) { SetValue(label, text); }

protected:
    // A panel of the page, limited to the reference width, added to Content.
    QWidget* AddPanel(const QString& name);
    QWidget* AddPanel(QWidget* panel);
    // The parent of the page's panels.
    QWidget* PanelParent() const { return PanelButtom->parentWidget(); }
    // A blue value label, empty, under its name.
    QLabel* ValueLabel(const QString& name, QWidget* parent);

private:
    TFormSelvar680* m_frame;
    TFormSelvar680Form* m_form;
};

// The pages of one user chosen in ComboUser (real-time, demand, energy, harmonics). The choice
// lives in the logic form, so every such page preselects the user chosen on another.
class TFrameSv680_UserPage : public TFrameSv680_Page {
    Q_OBJECT
public:
    explicit TFrameSv680_UserPage(TFormSelvar680* owner);

    // The user set-up block refreshes the combo at once (the logic form keeps the user chosen);
    // every other block goes to ShowReadings, kept while the page is out of view.
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;
    // The user set-up block: the combo takes the logic form's user list and its selection.
    void RefreshUsers();
    // Stores the combo's choice in the logic form, then EnableUserLabels (once the page is in view).
    void ComboUserChange();
    virtual void EnableUserLabels() {}

    QComboBox* ComboUser = nullptr;

protected:
    // A block of readings, with the logic form at hand.
    virtual void ShowReadings(uint16_t start, const QList<uint16_t>& words) = 0;
    void ShowKeptBlock(uint16_t start, const QList<uint16_t>& words) override;
    // The row of a user the selection shows channel c on (0 A, 1 B, 2 C), -1 for none: a
    // one-channel user n shows channel n on row A, a multi-channel user n channels a, a + 3,
    // a + 6 (a = n for 1..3, n + 6 for 4..6), wiring 2 also on row C.
    int UserRowOfChannel(int channel) const;
    // The multi-channel user whose totals are shown, 0 for none.
    int UserTotalNumber() const;
    bool UserSelected() const;
    int Wiring() const;
    // Rows enabled by the selection: A, B, C, total. Nothing changes for an unknown wiring.
    bool RowStates(bool states[4]) const;
    // A user bar: "User" and the combo, to which a page adds its buttons.
    QWidget* UserBar(QWidget* parent);
};
