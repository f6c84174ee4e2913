#pragma once

#include "device/ChangePasswordDialog.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>

class QBarSet;
class QChart;
class QChartView;
class QCheckBox;
class QColor;
class QComboBox;
class QDateEdit;
class QFrame;
class QGraphicsSimpleTextItem;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QValueAxis;
class TFormDornixZ;
class TFormDornixZForm;
class TZyAlarmTrend;
class TZyTrend;

// A value text from the words of a reply block, and the colour it is shown in (nullptr: the
// label keeps its colour).
using ZFormatter = QString (*)(const TFormDornixZForm& form, const QList<uint16_t>& words, int word);
using ZColourer = const char* (*)(const QList<uint16_t>& words, int word);

// One labelled value of a page: the panel it sits in, its label and caption, and the block and
// word it is shown from. The page builds its labels from these rows and the display fills them
// from the same rows, so the two cannot drift apart.
struct ZValueRow {
    QString panel;
    QString name;
    QString caption;
    uint16_t block = 0;
    int word = 0;
    ZFormatter format = nullptr;
    ZColourer colour = nullptr;
};

// The value rows of a page id (empty for a page without labelled values).
const QList<ZValueRow>& DornixZValueRows(int pageId);
// The register count of a block the display shows, -1 for a start it does not know.
int DornixZBlockCount(uint16_t start);

// A command button: the write gate, the "Confirm" question, then its requests on the page queue.
struct ZCommandRow {
    const char* name;
    const char* caption;
    const char* question;
    QStringList requests;
    bool broadcast = false;  // its requests go to every meter (slave address 00)
};

// What every Dornix-Z page shares: the content column, value panels built from row tables, the
// controls the frame enables only while polling, and the command gate. A page keeps nothing
// that outlives it; it reaches the logic form through its frame.
class TFrameQZ_Page : public QWidget {
    Q_OBJECT
public:
    TFrameQZ_Page(TFormDornixZ* frame, int pageId);

    // A reply block of the exact size, passed on while the page is shown. The default shows the
    // page's value rows of that block.
    virtual void ShowRegisters(uint16_t start, const QList<uint16_t>& values);
    virtual void ShowCoils(const QList<bool>&) {}
    virtual void ShowInputs(const QList<bool>&) {}
    virtual void ApplyWiring(bool /*lineToLine*/) {}
    virtual void UpdateFromModel() {}
    virtual void StoreToModel() {}
    virtual void SetCommandsEnabled(bool enabled);

    QLabel* Value(const QString& name) const { return m_values.value(name); }
    const QList<QWidget*>& Commands() const { return m_commands; }

    // Assigns a text only when it differs, so unchanged values do not flicker.
    static void SetValue(QLabel* label, const QString& text);
    static void SetColour(QWidget* widget, const char* colour);

    TFormDornixZ* Frame;
    TFormDornixZForm* Form;
    const int PageId;

protected:
    QFrame* AddPanel(const QString& name, const QString& title = {});
    // A panel of the page rows that name it, pairsPerLine caption/value pairs to a line.
    QFrame* AddValuePanel(const QString& name, int pairsPerLine, const QString& title = {});
    QPushButton* AddCommand(QWidget* parent, const QString& name, const QString& caption);
    QPushButton* AddCommand(QWidget* parent, const ZCommandRow& row);
    void AddToContent(QWidget* widget, int stretch = 0);
    // The write gate, then the "Confirm" Yes/No question: true when the command may go.
    bool AskCommand(const QString& question);
    void Queue(const QString& request);

    QVBoxLayout* Content;
    QWidget* PanelButtom;
    QHash<QString, QLabel*> m_values;
    QList<QWidget*> m_commands;
};

// --- reading pages ----------------------------------------------------------------------------

// Page 0: the real-time values; with line-to-line wiring the per-phase values are greyed.
class TFrameQZ_Base : public TFrameQZ_Page {
    Q_OBJECT
public:
    explicit TFrameQZ_Base(TFormDornixZ* frame);
    void ApplyWiring(bool lineToLine) override;
    static const QStringList& PerPhaseLabels();
};

// Page 1: relay and input states, the relays switched by their buttons.
class TFrameQZ_DIDO : public TFrameQZ_Page {
    Q_OBJECT
public:
    explicit TFrameQZ_DIDO(TFormDornixZ* frame);
    void ShowCoils(const QList<bool>& states) override;
    void ShowInputs(const QList<bool>& states) override;
    void SpeedDO1Click() { SpeedDOClick(1); }
    void SpeedDO2Click() { SpeedDOClick(2); }
    void SpeedDOClick(int relay);
    QPushButton* SpeedDO1;
    QPushButton* SpeedDO2;
};

// Page 2: the demand list, the end of the prior period and three commands.
class TFrameQZ_Demand : public TFrameQZ_Page {
    Q_OBJECT
public:
    explicit TFrameQZ_Demand(TFormDornixZ* frame);
    void ShowRegisters(uint16_t start, const QList<uint16_t>& values) override;
    QTreeWidget* ListViewDemand;
    QPushButton* ButtonClearDemandMemory;
    QPushButton* ButtonClearDemandPeak;
    QPushButton* ButtonSyncDemand;
};

// Page 3: THD, odd and even THD, crest factor, THFF and K factor (model 3: the THD only).
class TFrameQZ_THD_total : public TFrameQZ_Page {
    Q_OBJECT
public:
    explicit TFrameQZ_THD_total(TFormDornixZ* frame);
    QFrame* PanelTHD_V_part;
    QFrame* PanelTHD_I_part;
};

// Pages 4 and 5: three harmonic spectra of one block, each with its zoom buttons.
class TFrameQZ_Spectrum : public TFrameQZ_Page {
    Q_OBJECT
public:
    struct ChartRow {
        const char* suffix;  // "Va" ... names the chart, its series and its buttons
        const char* title;
        int firstWord;
    };
    TFrameQZ_Spectrum(TFormDornixZ* frame, int pageId, uint16_t block, const QList<ChartRow>& charts);
    void ShowRegisters(uint16_t start, const QList<uint16_t>& values) override;

    // The left axis maximum after one press of the up or down button.
    static double AxisStep(double maximum, bool up);
    // A bar's mark text: a mark reading "0.0" is shown empty.
    static QString SeriesTHD_VaGetMarkText(double value);
    // Titles and axis labels at the page's font size.
    void SetChartFontSizes();

    struct Chart {
        QChart* chart;
        QBarSet* bars;
        QValueAxis* axisY;
        QValueAxis* axisX;
        QList<QGraphicsSimpleTextItem*> marks;  // one over each bar
    };
    QList<Chart> Charts;
    Chart* ChartOf(const QString& suffix);

private:
    void PlaceMarks(Chart& chart);

    uint16_t m_block;
    QList<ChartRow> m_rows;
};

class TFrameQZ_THD_V : public TFrameQZ_Spectrum {
    Q_OBJECT
public:
    explicit TFrameQZ_THD_V(TFormDornixZ* frame);
};

class TFrameQZ_THD_I : public TFrameQZ_Spectrum {
    Q_OBJECT
public:
    explicit TFrameQZ_THD_I(TFormDornixZ* frame);
};

// Page 6: unbalance and the three sequence diagrams of phase A.
class TFrameQZ_PhaseSequence : public TFrameQZ_Page {
    Q_OBJECT
public:
    explicit TFrameQZ_PhaseSequence(TFormDornixZ* frame);
    void ShowRegisters(uint16_t start, const QList<uint16_t>& values) override;
    // Draws one sequence's phasors into a paint box and writes its magnitude and angle labels.
    void DrawSequencePhasors(QWidget* box, QPainter& canvas, double vRe, double vIm, double iRe, double iIm,
                             double angleB, double angleC);
    void PaintSequence(QWidget* box, QPainter& canvas);
    QWidget* PaintBoxPos;
    QWidget* PaintBoxNeg;
    QWidget* PaintBoxZero;
};

// Page 7: phase angles as texts and as a phasor diagram.
class TFrameQZ_PhaseAngle : public TFrameQZ_Page {
    Q_OBJECT
public:
    explicit TFrameQZ_PhaseAngle(TFormDornixZ* frame);
    void ShowRegisters(uint16_t start, const QList<uint16_t>& values) override;
    void ApplyWiring(bool lineToLine) override;
    void PaintBoxPAPaint(QPainter& canvas);
    QFrame* PanelPhaseAngleLN;
    QFrame* PanelPhaseAngleLL;
    QWidget* PaintBoxPA;
};

// Pages 8-29 and 32-36: fixed grids of energy or eligibility values; on the presettable energy
// pages a click on a value presets it in the meter.
class TFrameQZ_ValueGrid : public TFrameQZ_Page {
    Q_OBJECT
public:
    TFrameQZ_ValueGrid(TFormDornixZ* frame, int pageId);
    // The preset of a clicked value label (its Tag property holds the register address).
    void LabelEp_posClick(QLabel* label);
    bool Presettable() const { return m_presettable; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_presettable = false;
};

// Page 41: newest record numbers, new-record flags with their resets, TOU check, run time.
class TFrameQZ_SystemStatus : public TFrameQZ_Page {
    Q_OBJECT
public:
    explicit TFrameQZ_SystemStatus(TFormDornixZ* frame);
    void ButtonTimeRecStatClick();
    // The trending pointer written back: the label's number, 0 when none or 336 and above.
    static int TrendingPointerValue(const QString& text);
};

// Page 42: the device clock with "Set Device Clock", and the identity.
class TFrameQZ_MeterInfo : public TFrameQZ_Page {
    Q_OBJECT
public:
    explicit TFrameQZ_MeterInfo(TFormDornixZ* frame);
    void ButtonCaliClockClick();
    QRadioButton* RadioButtonPCTime;
    QRadioButton* RadioButtonCustomTime;
    QDateEdit* DatePickerCustomTime;
    QTimeEdit* TimePickerCustomTime;
    QPushButton* ButtonCaliClock;
};

// --- record lists -----------------------------------------------------------------------------

// A page whose list has fixed rows, a Save button and the list's colours.
class TFrameQZ_ListPage : public TFrameQZ_Page {
    Q_OBJECT
public:
    TFrameQZ_ListPage(TFormDornixZ* frame, int pageId, const QString& listName);
    void ButtonSaveClick();
    QTreeWidget* List;
    QPushButton* ButtonSave;
};

// Pages 30 and 31: maxima and minima of 25 readings; the present period's page resets them.
class TFrameQZ_MaxMin : public TFrameQZ_ListPage {
    Q_OBJECT
public:
    explicit TFrameQZ_MaxMin(TFormDornixZ* frame, int pageId = 30);
    void ButtonClearMaxMinClick();
    QPushButton* ButtonClearMaxMin = nullptr;
};

class TFrameQZ_LastMaxMin : public TFrameQZ_MaxMin {
    Q_OBJECT
public:
    explicit TFrameQZ_LastMaxMin(TFormDornixZ* frame);
};

class TFrameQZ_SOE : public TFrameQZ_ListPage {
    Q_OBJECT
public:
    explicit TFrameQZ_SOE(TFormDornixZ* frame);
};

class TFrameQZ_Alarm : public TFrameQZ_ListPage {
    Q_OBJECT
public:
    explicit TFrameQZ_Alarm(TFormDornixZ* frame);
};

// Page 39: the headers of the five stored waveforms, the retrieval of the selected record's
// samples (kept in its "Data" column while the page lives), its graph and export, and the
// capture command.
class TFrameQZ_Wave : public TFrameQZ_ListPage {
    Q_OBJECT
public:
    explicit TFrameQZ_Wave(TFormDornixZ* frame);
    void SetCommandsEnabled(bool enabled) override;

    void ListViewWaveSelectItem();
    void ButtonReadWaveClick();
    void ButtonSaveWaveClick();
    void ButtonRecCurWaveClick();
    void ShowSelectedWaveform();
    // The exports of the selected row; false (with the message shown) when the file could not
    // be written.
    bool SaveWaveformAsText(const QString& fileName) const;
    bool SaveWaveformAsCsv(const QString& fileName) const;
    bool SaveWaveformAsExcel(const QString& fileName) const;

    // The twelve sample reads of a record (row 0..4).
    static QStringList WaveSampleRequests(int record);
    // A sample value of channel 0..5 (even: voltage, odd: current) as the retrieval keeps it.
    static double WaveSampleValue(const TFormDornixZForm& form, int channel, qint16 raw);
    // The retrieval's sample step, from the frame's reply display: true when the block was a
    // sample block (start 0x1681..0x2970, exactly 80 registers).
    static bool TakeRegisters(TFormDornixZ& frame, uint16_t start, const QList<uint16_t>& values);
    // The export lines of a row: five header lines, the column titles, samples -80..79.
    QList<QStringList> WaveformRows() const;

    QTreeWidgetItem* SelectedRow() const;

    QPushButton* ButtonReadWave;
    QPushButton* ButtonSaveWave;
    QPushButton* ButtonRecCurWave;
    QLabel* LabelWaveCaption;
    TZyAlarmTrend* ZyAlarmTrend1;
};

// Page 40: the meter's trend memory of 336 records, retrieved on request, drawn on a live
// recorder and saved as text, CSV or a workbook.
class TFrameQZ_Trend : public TFrameQZ_Page {
    Q_OBJECT
public:
    explicit TFrameQZ_Trend(TFormDornixZ* frame);
    void SetCommandsEnabled(bool enabled) override;

    void ButtonReadTrendClick();
    void ButtonSaveTrendClick();
    void ShowTrend();
    bool SaveTrendAsText(const QString& fileName) const;
    bool SaveTrendAsCsv(const QString& fileName) const;
    bool SaveTrendAsExcel(const QString& fileName) const;

    // The record reads of a ring pointer (1..336), oldest records first, 17 to a read.
    static QStringList TrendBlockRequests(int pointer);
    // The pointer, time and record steps of a retrieval, from the frame's reply display: true
    // when the block was one of them.
    static bool TakeRegisters(TFormDornixZ& frame, uint16_t start, const QList<uint16_t>& values);
    // The export lines: five header lines, the column titles, records 0 (oldest) to 335.
    QList<QStringList> TrendRows() const;

    QPushButton* ButtonReadTrend;
    QPushButton* ButtonSaveTrend;
    QLabel* LabelTrendCaption;
    TZyTrend* ZyTrend1;
};

// The trend and waveform exports. Their five header lines: the program, a dash line, the two
// lines given, the dash line again; then the column titles.
QList<QStringList> LogExportHeader(const QString& line3, const QString& line4, const QStringList& titles);
enum class ZExportFormat { Text, Csv, Workbook };
// Tab- or comma-separated lines, or the first sheet of a new workbook left open for the user.
bool SaveLogRows(const QList<QStringList>& rows, const QString& fileName, ZExportFormat format);
// The Save buttons: the save dialog, then the format by the name's extension (.txt, .csv,
// .xlsx, any case), else by the filter chosen, whose extension is appended first.
void SaveLogExport(const std::function<bool(const QString&, ZExportFormat)>& save);
// Values as the retrievals keep them: up to 15 significant digits, the user's decimal sign.
QString LogValueText(double value);

// A report list of fixed rows: the columns' captions and widths, the rows' captions.
QTreeWidget* DornixZReportList(QWidget* parent, const QString& name, const QList<QPair<QString, int>>& columns,
                               const QStringList& rows);
// The colour of a sub-item of a record list (column counted from 1), nullptr for the default.
const char* DornixZListColour(const QString& listName, int column, const QString& text);
// Writes a sub-item only when its text changed, in its list's colour.
void SetListSubItem(QTreeWidgetItem* item, int subItem, const QString& text);

// --- settings pages ---------------------------------------------------------------------------

// How a control of a settings page shows and stores its settings field.
enum class ZBind {
    Text,       // line edit: the text as typed
    ItemIndex,  // combo box or radio group: the item index, -1 for none
    ItemText,   // combo box: the text of the selected item, found by text when shown
    Flag,       // check box
    Time,       // time picker: the time of day
    Date,       // date picker: a date never set shows and stores 2000-01-01
    RadioPair,  // two radio buttons (second control in Second): 0, 1, -1
};

struct ZBinding {
    QString control;
    QString key;
    ZBind kind;
    QString second;  // the second radio button of a pair
};

// A settings page: its controls bound to the logic form's settings fields by a table, its
// "Update Device" flow and its command buttons.
class TFrameQZ_SettingsPage : public TFrameQZ_Page {
    Q_OBJECT
public:
    using Writer = void (TFormDornixZForm::*)();
    TFrameQZ_SettingsPage(TFormDornixZ* frame, int pageId, Writer writer);

    void UpdateFromModel() override;
    void StoreToModel() override;
    // The write gate, the question, StoreToModel, then the group's writer.
    void UpdateDeviceClick();

    const QList<ZBinding>& Bindings() const { return m_bindings; }
    template <class T>
    T* Control(const QString& name) const
    {
        return findChild<T*>(name);
    }

protected:
    // Control builders: each adds a labelled control to a grid line and its binding.
    QGroupBox* AddGroup(const QString& name, const QString& title, QWidget* parent = nullptr);
    QLineEdit* AddEdit(QGridLayout* grid, int line, const QString& caption, const QString& name,
                       const QString& key, const QString& hint, const QString& unit = {});
    // An edit with its up-down buttons, which wrap around low..high.
    QLineEdit* AddUpDownEdit(QGridLayout* grid, int line, const QString& caption, const QString& name,
                             const QString& key, const QString& hint, const QString& upDown, int low, int high,
                             const QString& unit = {});
    QComboBox* AddCombo(QGridLayout* grid, int line, const QString& caption, const QString& name, const QString& key,
                        const QStringList& items, ZBind kind = ZBind::ItemIndex);
    QComboBox* AddComboAt(QGridLayout* grid, int line, int column, const QString& name, const QString& key,
                          const QStringList& items, ZBind kind = ZBind::ItemIndex);
    QCheckBox* AddCheck(QGridLayout* grid, int line, int column, const QString& caption, const QString& name,
                        const QString& key);
    QTimeEdit* AddTime(QGridLayout* grid, int line, int column, const QString& name, const QString& key);
    QDateEdit* AddDate(QGridLayout* grid, int line, int column, const QString& name, const QString& key);
    QGroupBox* AddRadioGroup(QWidget* parent, const QString& name, const QString& title, const QStringList& items,
                             const QString& key, int columns = 1);
    void AddRadioPair(QGridLayout* grid, int line, const QString& first, const QString& firstCaption,
                      const QString& second, const QString& secondCaption, const QString& key);
    QPushButton* AddUpdateButton(const QString& name);

    QList<ZBinding> m_bindings;

private:
    Writer m_writer;
};

class TFrameQZ_BaseSettings : public TFrameQZ_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameQZ_BaseSettings(TFormDornixZ* frame);
    void ButtonChangePasswordClick();
    // On a network connection the password changes only through the dialog; the page follows
    // the connection's type when it is created and when the connection's settings are applied.
    void ApplyConnectionType();
    QLineEdit* EditPassword;
    QLabel* LabelPassword;
    QPushButton* ButtonChangePassword;
    QPushButton* ButtonSetBaseSettings;
};

class TFrameQZ_OutputSettings : public TFrameQZ_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameQZ_OutputSettings(TFormDornixZ* frame);
};

class TFrameQZ_DemandSettings : public TFrameQZ_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameQZ_DemandSettings(TFormDornixZ* frame);
};

class TFrameQZ_EnergySettings : public TFrameQZ_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameQZ_EnergySettings(TFormDornixZ* frame);
    QGroupBox* GroupBoxEnergyFreezeMode;
    QGroupBox* GroupBoxTimeEnergyZone;
    QGroupBox* GroupBoxTimeEnergy;
};

class TFrameQZ_TimeEnergyZone : public TFrameQZ_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameQZ_TimeEnergyZone(TFormDornixZ* frame);
};

class TFrameQZ_AlarmSettings : public TFrameQZ_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameQZ_AlarmSettings(TFormDornixZ* frame);
    // The items of the rules' parameter lists: the 247 parameter types with their units.
    static const QStringList& ParameterItems();
    QWidget* PanelAlarmSetAlarm;
    QWidget* PanelAlarmSetWave1;
    QWidget* PanelAlarmSetWave2;
};

class TFrameQZ_VEligibilitySettings : public TFrameQZ_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameQZ_VEligibilitySettings(TFormDornixZ* frame);
};

class TFrameQZ_OtherSettings : public TFrameQZ_SettingsPage {
    Q_OBJECT
public:
    explicit TFrameQZ_OtherSettings(TFormDornixZ* frame);
    QGroupBox* GroupBoxTrend;
};

// The password change of a network-connected meter: the old password against the one read from
// the meter, the new one twice.
class TFormQZChangePassword : public ChangePasswordDialog {
    Q_OBJECT
public:
    TFormQZChangePassword(TFormDornixZForm* form, QWidget* parent);

protected:
    TFormDeviceLogic* Logic() const override;
    void QueuePasswordWrite(int password) override;

private:
    TFormDornixZForm* m_form;
};
