#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/PageColumn.h"
#include "device/SettingsControls.h"
#include "series/tou/HolidayTables.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <utility>

class TOUSettingsAccess;
class HolidayCodeDialog;

// Runs a modal dialog of the editors; tests put a function here that drives the dialog instead.

// What the time-of-use editors share: controls bound to model fields by key, moved both ways by
// one loop, a scrolling content column and the "Update Device" flow.
class TOUEditorBase : public QWidget, public SettingsPart {
    Q_OBJECT
public:
    void UpdateFromModel();
    void StoreToModel();
    // Send All while the editor is shown: its changes go with the group, checked as its Update
    // checks them.
    void StoreChangesToModel() override;
    void ChangesSentWithGroup() override;
    void ChangesNotAcknowledged() override;

    TOUSettingsAccess& Access() const { return m_access; }

    // While the page holds changes not yet sent to the meter, a refresh from the model leaves
    // every control the user changed since it last showed the model as it is, and the page
    // says so at its top. Sending the page ("Update Device") or asking the meter for all of it
    // again (Restore to Defaults) ends that state.
    bool HoldsUnsentChanges() const;
    void RefreshUnsentState();
    // The controls' record tells of a change.
    Q_INVOKABLE void SettingsControlChanged(QWidget*) { RefreshUnsentState(); }
    template <class T = QWidget>
    T* Control(const QString& name) const
    {
        return findChild<T*>(name);
    }

protected:
    TOUEditorBase(TOUSettingsAccess& access, QWidget* parent);

    enum class Bind { Text, Flag, Choice, Radio };
    struct Binding {
        QString key;
        Bind kind;
        QWidget* control;
        QWidget* second;  // the second button of a radio pair
    };

    // Controls bound to a key; a caption of "" adds no label. Placed at (row, column) of grid,
    // a captioned control taking two cells.
    QLineEdit* AddEdit(QGridLayout* grid, int row, int column, const QString& key, const QString& name,
                       const QString& caption, const QString& hint, bool readOnly = false);
    QCheckBox* AddCheck(QGridLayout* grid, int row, int column, const QString& key, const QString& name,
                        const QString& caption);
    QComboBox* AddChoice(QGridLayout* grid, int row, int column, const QString& key, const QString& name,
                         const QString& caption, const QStringList& items);
    // "Monthly Billing Mode": "End of Month" (0, selected at first) and "Assign" (1).
    QGroupBox* AddBillingMode(QWidget* parent, QGridLayout*& grid);
    // A titled group of count entries "MM-DD ID" or "HH:MM TT" keyed pattern.arg(1..count), six
    // to a line.
    QGroupBox* AddEntryGroup(const QString& title, const QString& pattern, const QString& namePattern, int count,
                             const QString& hint);
    // An entry edit ("12-31 08", "23:59 01") as wide as the widest entry at its font, at any text
    // size; a year edit as wide as the widest year.
    enum class EntryShape { Entry, Year };
    void KeepEntryWidth(QLineEdit* edit, EntryShape shape = EntryShape::Entry);
    // "Daylight Saving Time", the same on every time-of-use page.
    QGroupBox* AddDaylightSaving();
    // The middle of a settings editor: "Monthly Billing Mode" with the editor's own edits (put into
    // its grid by billingEdits), "Enable TOU" and the restore button beside them, "Daylight Saving
    // Time", then "TOU Seasons" of seasons entries typed as entryHint.
    void AddBillingAndSeasons(const std::function<void(QGridLayout*)>& billingEdits, int seasons,
                              const QString& entryHint);
    // The end of a settings editor: "Holidays" (30 entries typed as entryHint), "TOU Schedule #1"
    // .. #schedules (14 segments typed as segmentHint), "Update Device" named updateName under
    // them; its click goes to update, the restore button's to restore; then the model is shown.
    void AddSchedulesAndButtons(const QString& entryHint, int schedules, const QString& segmentHint,
                                const QString& updateName, const std::function<void()>& update,
                                const std::function<void()>& restore);
    // "Enable TOU", the restore check box and its button into grid from (row, column).
    void AddEnableAndRestore(QGridLayout* grid, int row, int column);

    // The gate, the question, the check of what the user typed, StoreToModel and send; a
    // refused entry is reported and neither stored nor sent.
    void UpdateDevice(const std::function<void()>& send);
    // What the user typed into the text controls changed since they showed the model (all, or
    // those of keys) as the meter must take it: a date, time, entry, year or count out of its
    // range raises ConversionError naming the field by its caption, what was typed and what is
    // allowed. What the meter reported is not checked: it goes back as it was.
    void CheckTypedEntries(const QStringList& keys = {}) const;
    // Restore to Defaults: the gate, question, then the requests made by build (which may raise
    // the conversion error before anything is queued). Only the controls of sentKeys went to the
    // meter; every other change the page holds stays unsent.
    void RestoreDefaults(const QString& question, const std::function<QStringList()>& build,
                         const QStringList& sentKeys);

    virtual void BeforeUpdate() {}
    virtual void AfterUpdate() {}
    virtual void BeforeStore() {}
    virtual void AfterStore() {}
    // Changes the page holds besides its controls.
    virtual bool HoldsOtherUnsentChanges() const { return false; }
    // What the page showed has gone to the queue: nothing is held any longer.
    virtual void AfterSent() {}
    // The meter did not acknowledge all of what went: what the page held besides its controls
    // and sent is held again.
    virtual void SentNotAcknowledged() {}
    // The model is shown as a reply of the meter's (UpdateFromModel): the user's changes stay.
    bool KeepingChanges() const { return m_keepingChanges; }

public:
    // What the editor holds besides its controls, carried when its page's frame goes
    // (TDevicePage::CarryBesideControls): the state and the captions of it; and back.
    virtual std::pair<QVariant, QStringList> TakeCarried() { return {}; }
    virtual QStringList GiveBackCarried(const QVariant&) { return {}; }

protected:

    QVBoxLayout* Column = nullptr;  // the scrolling content, top to bottom
    int EntrySchedules = 14;        // the daily schedules an entry the user types may name
    QPushButton* ButtonResetInitiallization = nullptr;
    QCheckBox* CheckResetInitialization = nullptr;

private:
    static QVariant ControlValue(const Binding& b);
    void AddBinding(const QString& key, Bind kind, QWidget* control, QWidget* second = nullptr);
    // The typed text of a changed text control, checked; throws ConversionError when refused.
    void CheckTyped(const Binding& b) const;
    // A daylight saving day's month or day changed: the two must make a day of the year.
    void CheckTypedDstDay(const Binding& b) const;
    const Binding* BindingOf(const QString& key) const;
    // The year of the ten-year table an entry key belongs to, as the table will hold it (typed, or
    // the model's while what was typed is no year), 0 for any other key or a table of no year.
    int TableYearOf(const QString& key) const;
    // A ten-year table's year changed: the entries the table will hold must be days of it.
    void CheckTypedTableYear(const Binding& b) const;
    // A text control's text as it will enter the model: the model's while a typed text is refused.
    QString TextAsStored(const Binding& b) const;
    bool TypedRefused(const Binding& b) const;
    void ShowModelValue(const Binding& b);
    void Track(QWidget* control);
    // Runs a writer; when it queued anything the page no longer holds unsent changes (of the
    // controls of keys only, when given). Where the meter does not acknowledge
    // all of the write, each change sent that still shows what was sent is a change not sent again
    // unless every block it went in (blocks, as BlocksOfEntries gives them) was acknowledged.
    void SendAndSettle(const std::function<void()>& send, const QStringList& keys = {},
                       const QHash<const QWidget*, QStringList>& blocks = {});

    TOUSettingsAccess& m_access;
    QList<Binding> m_bindings;
    QLabel* m_unsentLabel = nullptr;
    QObject* m_entryWidths = nullptr;
    bool m_refreshing = false;
    bool m_keepingChanges = false;
    bool ShowingReply() const;
};

// The time-of-use settings page body of series Dornix VI and Dornix-N: parameters, billing,
// daylight saving, 12 seasons, the alternative weekends (series VI from firmware "3.50"), 30
// holidays and 14 daily schedules.
class TOUSettingsEditor : public TOUEditorBase {
    Q_OBJECT
public:
    struct Variant {
        bool alternativeWeekends;  // the series has them (they show from firmware "3.50")
        QString segmentHint;       // "Format: HH:MM TT" or "Format: HH:MM ID"
    };
    TOUSettingsEditor(TOUSettingsAccess& access, const Variant& variant, QWidget* parent);

    void ButtonSetTOUSettingClick();
    void ButtonResetInitiallizationClick();

    // The restore write's data from the controls: 14 words; raises the conversion error.
    QString ParameterDataFromControls() const;
    // The keys of the controls that data is taken from.
    static QStringList ParameterKeys();
};

// The submeter's time-of-use settings page body: two fault words and the current tariff, weekend
// days, billing day and hour, 14 seasons, 30 holidays, 8 daily schedules, daylight saving.
class SubmeterTOUEditor : public TOUEditorBase {
    Q_OBJECT
public:
    SubmeterTOUEditor(TOUSettingsAccess& access, QWidget* parent);

    void ButtonTOUSettingClick();
    void ButtonResetInitiallizationClick();
};

// The report of the submeter's fault words: a line per set bit 0-7 of each word; empty when none.
QString SubmeterTOUFaultMessage(uint16_t word1, uint16_t word2);

// The ten-year holiday page body, the same for the three series but for the points of Variant.
class TenYearHolidayEditor : public TOUEditorBase {
    Q_OBJECT
public:
    struct Variant {
        // The submeter keeps the button state through UpdateFromModel and StoreToModel; series VI
        // and N store it at each click of the check box and set it only at construction.
        bool submeter;
        QString updateButtonName;    // "ButtonSetTOUHolidaySetting" or "ButtonUpdateDevice"
        QString generateButtonName;  // the holiday-code dialog's Generate button
        QString fullYearsMessage;    // %1 takes the list of full years
    };
    TenYearHolidayEditor(TOUSettingsAccess& access, const Variant& variant, QWidget* parent);

    void CheckHoliSetEnableClick();
    void ButtonHolidaySettingClick();
    void ButtonUpdateDeviceClick();

    const Variant& Settings() const { return m_variant; }
    HolidayCodeDialog* OpenDialog() const { return m_dialog; }
    QPushButton* ButtonHolidaySetting = nullptr;
    QPushButton* ButtonUpdate = nullptr;

    // The dialog's generated years, counts and entries into the page's controls.
    void ApplyTables(const HolidayYearTables& tables);
    // The definitions the dialog stored into the model: until the page is sent they are the
    // model's, whatever a reply of the meter's definitions puts there. rows: those kept (all
    // when none are named).
    void KeepDefinitions(const HolidayDefinitions& definitions, const QList<int>& rows = {});

    // The definitions kept, and the rows the user changed in the dialog open, go with the page
    // when its frame goes; the dialog closes with it. They come back as definitions kept.
    std::pair<QVariant, QStringList> TakeCarried() override;
    QStringList GiveBackCarried(const QVariant& state) override;

protected:
    void BeforeUpdate() override;
    void AfterUpdate() override;
    void BeforeStore() override;
    void AfterStore() override;
    bool HoldsOtherUnsentChanges() const override;
    void AfterSent() override;
    void SentNotAcknowledged() override;

private:
    Variant m_variant;
    QCheckBox* m_check = nullptr;
    QPointer<HolidayCodeDialog> m_dialog;
    std::optional<HolidayDefinitions> m_keptDefinitions;
    // The rows of m_keptDefinitions that are kept; the others are the model's.
    std::array<bool, HolidayDefinitions::Count> m_keptRows{};
    // The definitions kept when they went last, and their rows, until the meter acknowledged them.
    std::optional<HolidayDefinitions> m_sentDefinitions;
    std::array<bool, HolidayDefinitions::Count> m_sentRows{};
};

// The holiday-code dialog: 50 holiday definitions, generation of the page's ten year tables,
// and the holiday rule file.
class HolidayCodeDialog : public QDialog {
    Q_OBJECT
public:
    explicit HolidayCodeDialog(TenYearHolidayEditor* page);

    void UpdateFromModel();
    void StoreToModel();
    void ButtonGenerateClick();
    void ButtonSaveClick();
    void ButtonLoadClick();

    HolidayDefinitions Rows() const;
    void ShowRows(const HolidayDefinitions& rows);
    // Rows the user changed (or a rule file filled) since they last showed the model; a
    // refresh keeps them.
    bool HoldsUnsentChanges() const;
    // The numbers (from 0) of those rows that the meter may take, as StoreToModel stores them.
    QList<int> ChangedRows() const;
    QPushButton* ButtonGenerate = nullptr;

    void RefreshUnsentState();

private:
    TenYearHolidayEditor* m_page;
    std::array<QLineEdit*, HolidayDefinitions::Count> m_dates{};
    std::array<QComboBox*, HolidayDefinitions::Count> m_codes{};
    std::array<QComboBox*, HolidayDefinitions::Count> m_schedules{};
    HolidayDefinitions m_shown;  // the rows as they last showed the model
    QLabel* m_unsentLabel = nullptr;
    bool m_refreshing = false;
};

// A series' time-of-use or ten-year holiday page over its page base: one of the editors above
// (EditorT) over the series' access to its logic form (AccessT), filling the page's content
// column; the settings model moves to and from the editor. The page class derives from it with
// Q_OBJECT under its own name and passes the editor's arguments after its owner.
template <class PageBase, class EditorT, class AccessT>
class TOUEditorPage : public PageBase {
public:
    template <class Owner, class... EditorArgs>
    explicit TOUEditorPage(Owner* owner, const EditorArgs&... editorArgs)
        : PageBase(owner), m_access(*this->Form())
    {
        Editor = new EditorT(m_access, editorArgs..., this);
        this->Content->insertWidget(0, Editor);
        FillColumnWith(this->Content, Editor);
        this->CarryBesideControls([this] { return Editor->TakeCarried(); },
                                  [this](const QVariant& state) { return Editor->GiveBackCarried(state); });
    }
    void UpdateFromModel() override { Editor->UpdateFromModel(); }
    void StoreToModel() override { Editor->StoreToModel(); }

    EditorT* Editor = nullptr;

private:
    AccessT m_access;
};
