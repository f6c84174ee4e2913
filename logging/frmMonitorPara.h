#pragma once

#include "foundation/WidgetsFwd.h"
#include "logging/DeviceLogSettings.h"
#include "logfiles/LogSeries.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <array>
#include <functional>

// The ten logging items a user chooses for a device, in the order of the dialog's boxes and of
// a row's caption digits. Harmonic Spectrum stands for the VHS and IHS logs.
enum TMonitorItem {
    miRealTime,
    miDemand,
    miEnergy,
    miEnergyTOU,
    miPulseInput,
    miCounter,
    miAnalogInput,
    miTHD,
    miHarmonics,
    miPhaseAngle,
};
inline constexpr int MonitorItemCount = 10;
using TMonitorItems = std::array<bool, MonitorItemCount>;

// The ten items of a device's logging items, and back (Harmonics32 is left as it was).
TMonitorItems MonitorItemsOf(const TLogItems& items);
void SetMonitorItems(TLogItems& items, const TMonitorItems& chosen);

// What a running log of a device has used so far.
struct LogProgress {
    qint64 ElapsedSeconds = 0;
    qint32 Rows = 0;
    qint32 RowLimit = 0;
};

// One row of the dialog: a device window's logging settings and what the row shows of it.
// Rows built from real windows carry the two callbacks; tests fill rows by hand.
struct MonitorParaRow {
    QString DeviceTypeName;
    QString ConnectionName;
    bool HasConnection = false;
    int DeviceAddress = 0;
    QString Description;
    TLogSeries Series = TLogSeries::Other;
    int ModelIndex = 0;
    bool SummaryMember = false;
    DeviceLogSettings Settings;
    // While logging runs: the device's time used, rows in use and row limit, read at each refresh.
    std::function<LogProgress()> Progress;
    // OK: puts the settings into the device window and refreshes its caption.
    std::function<void(const DeviceLogSettings&)> Store;
};

// Description " (" device type "," connection "," address ")": the stem a device's logs take
// until the user names them.
QString DefaultLogStem(const MonitorParaRow& row);

class ProgramSettings;

// Program-wide values the remaining-time labels are figured from while logging is off.
struct MonitorParaLimits {
    int MonDataStartRow = 2;
    int GlobalRowLimit = 64803;
};
// The first data row and the log row limit of the settings read at start-up.
MonitorParaLimits MonitorParaLimitsOf(const ProgramSettings& settings);

// "Data Log Settings": the logging settings of every device window in one list, the controls
// below the list edit the selected row, OK stores every row and checks that every connection
// can serve its logging devices. While data logging runs it only shows.
class TFormMonitorPara : public QDialog {
    Q_OBJECT
public:
    enum Column {
        ColEnabled,
        ColDeviceType,
        ColConnection,
        ColAddress,
        ColDescription,
        ColInterval,
        ColDuration,
        ColFormat,
        ColPath,
        ColFileName,
        ColColumnName,
        ColumnCount
    };

    // Rows in list order: the main window's back child window first (MonitorParaRowsOf).
    explicit TFormMonitorPara(QList<MonitorParaRow> rows, const MonitorParaLimits& limits = {},
                              QWidget* parent = nullptr);
    ~TFormMonitorPara() override;

    // The dialog being shown, for the monitoring tick; nullptr when none is.
    static TFormMonitorPara* Current();

    const QList<MonitorParaRow>& Rows() const { return m_rows; }
    int SelectedRow() const { return m_selected; }
    void SelectRow(int row);

    // Handlers (the list, the item boxes, the options, the buttons).
    void FormShow();
    void ListViewMetersSelectItem(int row, bool selected);
    void UpdateRowCaption(int row);
    void UpdateItemChecks();
    bool IsSummaryMemberRow(int row) const;
    void UpdateRemainingTime();
    void ItemCheckClick(int item);
    void RBLogFileFullClick();
    void RBLogFileDurationClick();
    void ComboDaysChange();
    void RadioGroupFileFormatClick();
    void ComboPulseChange();
    void EditRecordIntervalChange();
    void EditRecordIntervalExit();
    void EditFilenameChange();
    void EditFilePathChange();
    // Leaving either edit: the file name and folder rules, then the check for a row that
    // already uses the same file.
    void EditFilenameExit(QLineEdit* left);
    void ButtonDefaultClick();
    void ButtonBrowerClick();
    void ButtonOkClick();

    // The first connection that cannot serve its logging devices, by name; empty when all can.
    // Runs every connection's LoggingFeasible unless a test replaces it.
    std::function<QString()> InfeasibleConnection;

    // Per row, as the controls edit it (texts: interval, period index, file stem, folder).
    QList<TMonitorItems> RowItems;
    QList<int> RowUnitIsSec;
    QList<bool> RowDurationFlag;
    QList<std::array<QString, 4>> RowTexts;
    QList<int> RowFileFormat;
    QList<int> RowColumnName;

    QTreeWidget* ListViewMeters;
    QGroupBox* GroupMonItems;
    QCheckBox* CheckBase;
    QCheckBox* CheckDemand;
    QCheckBox* CheckRTEnergy;
    QCheckBox* CheckCurrentTou;
    QCheckBox* CheckPulseInput;
    QCheckBox* CheckDI;
    QCheckBox* CheckAnalogInput;
    QCheckBox* CheckTHD;
    QCheckBox* CheckHD_U_I;
    QCheckBox* CheckPhase;
    std::array<QCheckBox*, MonitorItemCount> ItemChecks{};  // the ten boxes in item order
    QGroupBox* GroupMonPara;
    QLineEdit* EditRecordInterval;
    QToolButton* UpDownIntervalUp;
    QToolButton* UpDownIntervalDown;
    QComboBox* ComboIUnit;
    QRadioButton* RBLogFileFull;
    QGroupBox* GBLogFileFull;
    QLabel* LabelUsingTime;
    QLabel* LabelRemainTime;
    QRadioButton* RBLogFileDuration;
    QGroupBox* GBLogFileDuration;
    QComboBox* ComboDays;
    QGroupBox* RadioGroupFileFormat;
    QButtonGroup* FileFormatButtons;
    QComboBox* ComboPulse;
    QLineEdit* EditFilename;
    QLineEdit* EditFilePath;
    QPushButton* ButtonDefault;
    QPushButton* ButtonBrower;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void SetOptionControlsEnabled(bool enabled);
    void SetFileFormatIndex(int index);
    void ApplyRowColours(int row);
    QString RowText(int row, Column column) const;
    void SetRowText(int row, Column column, const QString& text);
    bool RowChecked(int row) const;
    void StepInterval(int step);
    // The folder and stem a row's logs get when stored (after "Default" and "MonData").
    QString ResolvedStem(int row) const;
    QString ResolvedLogPath(int row) const;

    QList<MonitorParaRow> m_rows;
    MonitorParaLimits m_limits;
    int m_selected = -1;
    bool m_loggingActive = false;
    bool m_updatingCaption = false;
    QString m_fileNameAtEntry;
    QString m_filePathAtEntry;
};

// The rows of the device windows given in the main window's child order (the front window
// first): one row per device window from the last to the first; a window of no device class
// gets none.
QList<MonitorParaRow> MonitorParaRowsOf(const QList<QWidget*>& windows);
