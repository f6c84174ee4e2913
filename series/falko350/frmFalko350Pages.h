#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QTreeWidget;
class QVBoxLayout;
class TFormFalko350;
class TFormFalko350Form;
class TStringGrid;
struct Falko350Settings;

// A value shown from the words of a reply block.
using FalkoFormatter = QString (*)(const TFormFalko350Form& form, const QList<uint16_t>& words, int word);

// One labelled value of a page: the panel it sits in, its label name and caption, the block and
// word it comes from. A row without a formatter is a state or a value the page sets itself.
// minCount: the block size from which the row is in the block (0: any accepted size).
struct FalkoValueRow {
    const char* panel;
    const char* name;
    const char* caption;
    uint16_t block;
    int word;
    FalkoFormatter format;
    int minCount = 0;
};

// A block a page shows: its start and the register counts it comes in.
struct FalkoBlock {
    uint16_t start;
    QList<int> counts;
};

// A command button: the write gate, the "Confirm" question, then its request on the page queue.
struct FalkoCommandRow {
    const char* name;
    const char* caption;
    const char* question;
    const char* request;
};

// What every DC meter page shares: the content column, value panels built from row tables,
// the controls the frame enables only while polling, and the command gate.
class TFrameFK3_Page : public QWidget {
    Q_OBJECT
public:
    explicit TFrameFK3_Page(TFormFalko350* frame);

    // Replies, passed on by the frame while the page is shown. The default shows the value rows
    // of a block the page accepts.
    virtual void ShowRegisters(uint16_t start, const QList<uint16_t>& values);
    virtual void ShowCoils(const QList<bool>&) {}
    virtual void ShowInputs(const QList<bool>&) {}
    virtual void UpdateFromModel() {}
    virtual void StoreToModel() {}
    virtual void SetCommandsEnabled(bool enabled);

    bool Accepts(uint16_t start, qsizetype count) const;
    QLabel* Value(const QString& name) const { return m_values.value(name); }

    TFormFalko350* Frame;
    TFormFalko350Form* Form;
    QWidget* PanelButtom = nullptr;

protected:
    QFrame* AddPanel(const QString& name);
    // A panel of the rows of the table that name it, one value per line.
    QFrame* AddValuePanel(const QString& name, const QList<FalkoValueRow>& rows);
    QPushButton* AddCommand(QWidget* parent, const QString& name, const QString& caption);
    QPushButton* AddCommand(QWidget* parent, const FalkoCommandRow& row);
    // Places a control on the line of a value label, right of it.
    void PlaceBeside(const QString& valueName, QWidget* control);
    // The write gate, then the "Confirm" Yes/No question: true when the command may go.
    bool AskCommand(const QString& question);
    void Queue(const QString& request);
    // Assigns a text only when it differs, so unchanged values do not flicker.
    static void SetValue(QLabel* label, const QString& text);
    static void SetState(QLabel* label, bool on);

    QVBoxLayout* Content;
    QList<FalkoValueRow> m_rows;
    QList<FalkoBlock> m_blocks;
    QHash<QString, QLabel*> m_values;
    QHash<QString, QLabel*> m_captions;
    QList<QWidget*> m_commands;
};

// What both real-time pages share: voltage, current and power, the relays, the energy presets.
class TFrameFK3_RTMetering : public TFrameFK3_Page {
    Q_OBJECT
public:
    explicit TFrameFK3_RTMetering(TFormFalko350* frame);
    void ShowCoils(const QList<bool>& states) override;
    void SpeedRO1Click() { RelayClick(1); }
    void SpeedRO2Click() { RelayClick(2); }
    // Clicking an energy or charge value: the input box with the value, then its preset.
    void PresetClick(QLabel* label);

    QPushButton* SpeedRO1 = nullptr;
    QPushButton* SpeedRO2 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Makes a value label a preset: charge or energy, to the register pair from reg.
    void MakePreset(const QString& name, bool charge, uint16_t reg);
    void RelayClick(int relay);
};

// Page 0 of the 360 group.
class TFrameFK36_RTMetering : public TFrameFK3_RTMetering {
    Q_OBJECT
public:
    explicit TFrameFK36_RTMetering(TFormFalko350* frame);
    void ShowInputs(const QList<bool>& states) override;
    void LabelEp_totalClick() { PresetClick(Value(QStringLiteral("LabelEp_total"))); }
};

// Page 0 of the 380 group.
class TFrameFK38_RTMetering : public TFrameFK3_RTMetering {
    Q_OBJECT
public:
    explicit TFrameFK38_RTMetering(TFormFalko350* frame);
    void ShowRegisters(uint16_t start, const QList<uint16_t>& values) override;
    void ShowInputs(const QList<bool>& states) override;

    QFrame* PanelCharge;
    QFrame* PanelMaxMin;
    QTreeWidget* ListViewMaxMin;
    QPushButton* SpeedClearDI1;
    QPushButton* SpeedClearDI2;
};

// Page 1 of both groups.
class TFrameFK3_DeviceInfo : public TFrameFK3_Page {
    Q_OBJECT
public:
    explicit TFrameFK3_DeviceInfo(TFormFalko350* frame);
    void ButtonCaliClockClick();
    // "HF x1" -> "Falko 381"; "Unknown" for a code of no model.
    static QString ModelName(const QString& identity);

    QFrame* Panel116;
    QFrame* PanelClock;
    QRadioButton* RadioButtonPCTime;
    QRadioButton* RadioButtonCustomTime;
    QDateEdit* DatePickerCustomTime;
    QTimeEdit* TimePickerCustomTime;
    QPushButton* ButtonCaliClock;
};

// Page 2 of both groups: the general settings, each control bound to its model field by a row
// of the group's table.
class TFrameFK3_GeneralSettings : public TFrameFK3_Page {
    Q_OBJECT
public:
    struct Row;
    TFrameFK3_GeneralSettings(TFormFalko350* frame, const QList<Row>& rows, const QStringList& groups);

    void ShowRegisters(uint16_t start, const QList<uint16_t>& values) override;
    void UpdateFromModel() override;
    void StoreToModel() override;
    // A network connection passes the password through the write gate and changes it in the
    // dialog; a serial one sends the password of the edit.
    void ApplyConnection(bool network);
    void ButtonUpdateClick();
    void ButtonChangePasswordClick();

    template <class T>
    T* Control(const QString& name) const
    {
        return qobject_cast<T*>(m_controls.value(name));
    }

    QLabel* Label388 = nullptr;
    QLineEdit* EditPassword = nullptr;
    QPushButton* ButtonChangePassword;
    QPushButton* ButtonUpdate;

protected:
    // Sends the group; true when something was queued.
    virtual bool SendSettings() = 0;

private:
    QWidget* AddRowControl(const Row& row, QWidget* parent);
    // Hides a row and its captions.
    void HideRow(const QString& name);

    const QList<Row>& m_table;
    QHash<QString, QWidget*> m_controls;
    QHash<QString, QList<QWidget*>> m_rowWidgets;
    QHash<QString, QList<QRadioButton*>> m_radios;
};

class TFrameFK36_GeneralSettings : public TFrameFK3_GeneralSettings {
    Q_OBJECT
public:
    explicit TFrameFK36_GeneralSettings(TFormFalko350* frame);

protected:
    bool SendSettings() override;
};

class TFrameFK38_GeneralSettings : public TFrameFK3_GeneralSettings {
    Q_OBJECT
public:
    explicit TFrameFK38_GeneralSettings(TFormFalko350* frame);

protected:
    bool SendSettings() override;
};

// The password change of a meter on a network connection.
class TFormFK3_Changepassword : public QDialog {
    Q_OBJECT
public:
    explicit TFormFK3_Changepassword(TFormFalko350Form* form, QWidget* parent = nullptr);
    // Checks the entries and queues the change; the dialog closes whatever happened.
    void ButtonOKClick();

    QLineEdit* EditOldPassword;
    QLineEdit* EditNewPassword;
    QLineEdit* EditRepeatPassword;

private:
    TFormFalko350Form* m_form;
};

// Page 3: the meter's data log, read in record windows into a grid.
class TFrameFK38_DataLog : public TFrameFK3_Page {
    Q_OBJECT
public:
    explicit TFrameFK38_DataLog(TFormFalko350* frame);

    void ShowRegisters(uint16_t start, const QList<uint16_t>& values) override;
    void SetCommandsEnabled(bool enabled) override;

    void ComboReadRecordsCountChange();
    void ButtonReadClick();
    void ButtonStopClick();
    void ButtonClearDataLogClick();
    void ButtonSaveToFileClick();
    void UpdateReadState();

    // The record window request for the first record wanted.
    QString WindowRequest(qint32 firstRecord) const;

    QComboBox* ComboReadRecordsCount;
    QLabel* Label31;
    QLineEdit* EditStartRecordNum;
    QLabel* Label10;
    QDateEdit* DatePickerStartTime;
    QTimeEdit* TimePickerStartTime;
    QPushButton* ButtonRead;
    QPushButton* ButtonStop;
    QPushButton* ButtonSaveToFile;
    QPushButton* ButtonClearDataLog;
    QLabel* LabelDescription;
    QProgressBar* ProgressRead;
    QLabel* LabelRemainingTime;
    TStringGrid* StringGridDataLog;

private:
    void ShowStatus(const QList<uint16_t>& values);
    void SetUpColumns(const QList<uint16_t>& values);
    void TakeWindow(const QList<uint16_t>& values);
    void StopReading();
    void ShowProgress();
    // Records wanted by the item of the combo: 50, 1000 or 64000.
    int WantedRecords() const;
    void ToRecordNumber();
    void ToStartTime();
    int LoggingIntervalMinutes() const;
};

// Page 4: the data-log settings.
class TFrameFK38_DataLogSettings : public TFrameFK3_Page {
    Q_OBJECT
public:
    explicit TFrameFK38_DataLogSettings(TFormFalko350* frame);

    void ShowRegisters(uint16_t start, const QList<uint16_t>& values) override;
    void UpdateFromModel() override;
    void StoreToModel() override;
    void UpdateRegisterUsage();
    void ComboLoggingModeChange();
    void ButtonAddClick();
    void ButtonDeleteClick();
    void ButtonDeleteAllClick();
    void ButtonUpdateClick();

    // Records the meter's log holds with n logged items.
    static int MaxRecords(int items);

    QListWidget* ListBoxLoggingSoure;
    QListWidget* ListBoxLoggingDest;
    QPushButton* ButtonAdd;
    QPushButton* ButtonDelete;
    QPushButton* ButtonDeleteAll;
    QLabel* LabelMaxRecords;
    QLabel* LabelRegistersUsed;
    QLabel* LabelRegistersRemaining;
    QComboBox* ComboLoggingMode;
    QLineEdit* EditLoggingInterval;
    QDateEdit* DatePickerStartTime;
    QTimeEdit* TimePickerStartTime;
    QDateEdit* DatePickerEndTime;
    QTimeEdit* TimePickerEndTime;
    QTimeEdit* TimePickerScheduling;
    QCheckBox* CheckDataLogEnabled;
    QPushButton* ButtonUpdate;
};

// An edit with up and down buttons that step its number within low..high, wrapping round.
QWidget* MakeUpDownEdit(QWidget* parent, QLineEdit* edit, int low, int high);
