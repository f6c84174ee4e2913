#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>

class DornixFormat;
class QAbstractButton;
class QBarSet;
class QButtonGroup;
class QCheckBox;
class QChart;
class QChartView;
class QComboBox;
class QDateEdit;
class QFrame;
class QGraphicsSimpleTextItem;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QTreeWidget;
class QVBoxLayout;
class QValueAxis;
class TFormDornix;
class TFormDornixForm;

// A value shown from the words of a reply block.
using DornixFormatter = QString (*)(const DornixFormat& format, const QList<uint16_t>& words, int word);

// One labelled value of a page: its label name, caption, the block and word it comes from.
// A row without a name leaves its place in the grid empty.
struct DornixValueRow {
    const char* name;
    const char* caption;
    uint16_t block;
    int word;
    DornixFormatter format;
};

// The register count of each reading block a page shows (0 for a block no page shows).
int DornixBlockCount(uint16_t block);

// What every classic page shares: the content column, value grids built from row tables,
// the command controls the frame enables while polling, and the command gate.
class TFrameQB_Page : public QWidget {
    Q_OBJECT
public:
    explicit TFrameQB_Page(TFormDornix* frame);

    // Replies, passed on by the frame while the page is shown. The default shows the page's
    // value rows of a block of the exact size.
    virtual void ShowRegisters(uint16_t start, const QList<uint16_t>& values);
    virtual void ShowCoils(const QList<bool>&) {}
    virtual void ShowInputs(const QList<bool>&) {}
    virtual void ApplyWiring(bool /*lineToLine*/) {}
    virtual void UpdateFromModel() {}
    virtual void StoreToModel() {}

    void SetCommandsEnabled(bool enabled);
    QLabel* Value(const QString& name) const { return m_values.value(name); }

    TFormDornix* Frame;
    TFormDornixForm* Form;
    QWidget* PanelButtom = nullptr;

protected:
    bool PlusModel() const;
    QFrame* AddValuePanel(const QString& name, const QString& title, const QList<DornixValueRow>& rows,
                          int pairsPerLine);
    QPushButton* AddCommand(QWidget* parent, const QString& name, const QString& caption);
    // The write gate, then a Yes/No question: true when the command may go.
    bool AskCommand(const QString& question, const QString& caption);
    void Queue(const QString& request);
    // Assigns a text only when it differs, so unchanged values do not flicker.
    static void SetValue(QLabel* label, const QString& text);

    QVBoxLayout* Content;
    QList<DornixValueRow> m_rows;
    // The value label of each row, found once when the page is built (replies come often).
    QList<QLabel*> m_rowLabels;
    QHash<QString, QLabel*> m_values;
    QList<QWidget*> m_commands;
};

// Page 0: real-time values.
class TFrameQB_Base : public TFrameQB_Page {
    Q_OBJECT
public:
    explicit TFrameQB_Base(TFormDornix* frame);
    void ApplyWiring(bool lineToLine) override;
    QFrame* PanelDemand;
};

// Page 1: digital inputs and relays.
class TFrameQB_DIDO : public TFrameQB_Page {
    Q_OBJECT
public:
    explicit TFrameQB_DIDO(TFormDornix* frame);
    void ShowCoils(const QList<bool>& states) override;
    void ShowInputs(const QList<bool>& states) override;
    void SpeedDOClick(int relay);
    QPushButton* SpeedDO1;
    QPushButton* SpeedDO2;
};

// Page 2: energies; clicking a value presets it.
class TFrameQB_RTEnergy : public TFrameQB_Page {
    Q_OBJECT
public:
    explicit TFrameQB_RTEnergy(TFormDornix* frame);
    void EnergyClick(QLabel* label);
    void ButtonClearEnergyClick();
    QPushButton* ButtonClearEnergy;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Page 9: identity, default frequency, temperature and the device clock.
class TFrameQB_MeterInfo : public TFrameQB_Page {
    Q_OBJECT
public:
    explicit TFrameQB_MeterInfo(TFormDornix* frame);
    void ShowRegisters(uint16_t start, const QList<uint16_t>& values) override;
    void ButtonCaliClockClick();
    static QString DeviceTypeText(const QString& identity);
    QRadioButton* RadioButtonPCTime;
    QRadioButton* RadioButtonCustomTime;
    QDateEdit* DatePickerCustomTime;
    QTimeEdit* TimePickerCustomTime;
    QPushButton* ButtonCaliClock;
};

// Page 3: THD values, with the odd/even parts for the plus model.
class TFrameQB_THD_total : public TFrameQB_Page {
    Q_OBJECT
public:
    explicit TFrameQB_THD_total(TFormDornix* frame);
    QFrame* PanelTHD_V_part;
    QFrame* PanelTHD_I_part;
};

// Pages 4 and 5: three harmonic spectra of one block.
class TFrameQB_Spectrum : public TFrameQB_Page {
    Q_OBJECT
public:
    struct ChartRow {
        const char* suffix;  // "Va" ... names the chart, the series and its buttons
        const char* title;
        int firstWord;
    };
    TFrameQB_Spectrum(TFormDornix* frame, uint16_t block, const QList<ChartRow>& charts);
    void ShowRegisters(uint16_t start, const QList<uint16_t>& values) override;

    // The left axis maximum after one press of the up or down button.
    static double AxisStep(double maximum, bool up);
    // A bar's mark: one decimal, none for a bar of 0.
    static QString MarkText(double value);

    struct Chart {
        QChartView* view;
        QChart* chart;
        QBarSet* bars;
        QValueAxis* axisY;
        QList<QGraphicsSimpleTextItem*> marks;
    };
    QList<Chart> Charts;

private:
    void PlaceMarks(Chart& chart);
    uint16_t m_block;
    QList<ChartRow> m_rows;
};

class TFrameQB_THD_V : public TFrameQB_Spectrum {
    Q_OBJECT
public:
    explicit TFrameQB_THD_V(TFormDornix* frame);
};

class TFrameQB_THD_I : public TFrameQB_Spectrum {
    Q_OBJECT
public:
    explicit TFrameQB_THD_I(TFormDornix* frame);
};

// Page 6: phase angles as texts and as a phasor diagram.
class TFrameQB_PhaseAngle : public TFrameQB_Page {
    Q_OBJECT
public:
    explicit TFrameQB_PhaseAngle(TFormDornix* frame);
    void ShowRegisters(uint16_t start, const QList<uint16_t>& values) override;
    void ApplyWiring(bool lineToLine) override;
    void PaintBoxPAPaint(QWidget* box);
    QFrame* PanelPhaseAngleLN;
    QFrame* PanelPhaseAngleLL;
    QWidget* PaintBoxPA;
};

// Page 7: recorded maxima and minima with their time stamps.
class TFrameQB_MaxMin : public TFrameQB_Page {
    Q_OBJECT
public:
    explicit TFrameQB_MaxMin(TFormDornix* frame);
    void ShowRegisters(uint16_t start, const QList<uint16_t>& values) override;
    void FillMaxMinList(bool maximum, const QList<uint16_t>& values);
    void ButtonClearMaxMinClick();
    QTreeWidget* ListViewMaxMin;
    QPushButton* ButtonClearMaxMin;
    QPushButton* ButtonSave;
};

// Page 8: the last nine alarm events.
class TFrameQB_Alarm : public TFrameQB_Page {
    Q_OBJECT
public:
    explicit TFrameQB_Alarm(TFormDornix* frame);
    void ShowRegisters(uint16_t start, const QList<uint16_t>& values) override;
    void FillAlarmList(const QList<uint16_t>& values);
    QTreeWidget* ListViewAlarm;
    QPushButton* ButtonSave;
};

// Page 10: the general settings group.
class TFrameQB_BaseSettings : public TFrameQB_Page {
    Q_OBJECT
public:
    explicit TFrameQB_BaseSettings(TFormDornix* frame);
    void ShowRegisters(uint16_t start, const QList<uint16_t>& values) override;
    void UpdateFromModel() override;
    void StoreToModel() override;
    // The password controls by the connection: a network connection changes the password
    // through the dialog instead of the edit.
    void ApplyConnection(bool network);
    void ButtonSetBaseSettingsClick();
    void ButtonChangePasswordClick();

    QHash<QString, QLineEdit*> Edits;
    QHash<QString, QComboBox*> Combos;
    QLabel* LabelPassword;
    QLineEdit* EditPassword;
    QPushButton* ButtonChangePassword;
    QComboBox* ComboDevBaud;
    QGroupBox* GroupBoxDemand;
    QRadioButton* RadioGroupDOWorkings[2];
    QRadioButton* RadioButtonRO1Output0;
    QRadioButton* RadioButtonRO1Output1;
    QRadioButton* RadioButtonRO2Output0;
    QRadioButton* RadioButtonRO2Output1;
    QPushButton* ButtonSetBaseSettings;
};

// Page 11: the nine alarm rules.
class TFrameQB_AlarmSettings : public TFrameQB_Page {
    Q_OBJECT
public:
    explicit TFrameQB_AlarmSettings(TFormDornix* frame);
    void ShowRegisters(uint16_t start, const QList<uint16_t>& values) override;
    void UpdateFromModel() override;
    void StoreToModel() override;
    void ButtonSetAlarmSettingsClick();

    struct RuleRow {
        QCheckBox* enabled;
        QComboBox* channel;
        QComboBox* condition;
        QLineEdit* target;
        QCheckBox* toDO1;
        QCheckBox* toDO2;
    };
    std::array<RuleRow, 9> Rules;
    QComboBox* ComboAlarmDelay;
    QPushButton* ButtonSetAlarmSettings;
};

// The password change of a meter on a network connection.
class TFormQBChangePassword : public QDialog {
    Q_OBJECT
public:
    explicit TFormQBChangePassword(TFormDornix* frame, QWidget* parent = nullptr);
    // Checks the entries and queues the change; the dialog closes whatever happened.
    void ButtonOKClick();
    QLineEdit* EditOldPassword;
    QLineEdit* EditNewPassword;
    QLineEdit* EditRepeatPassword;

private:
    TFormDornix* m_frame;
};
