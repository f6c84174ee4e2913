#pragma once

#include "foundation/WidgetsFwd.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class TFormDeviceLogic;

// The figures of the status summary: devices whose link is normal or failed, devices logging
// on a connection and devices whose last logging sample lost data.
struct DeviceStatusCounts {
    int LinkOkCount = 0;
    int LinkFailureCount = 0;
    int LoggingDeviceCount = 0;
    int LogFailureCount = 0;
};
DeviceStatusCounts CountDeviceStatus(const QList<QWidget*>& windows);

// Lists every device window with its connection, address, description, logging choice, link
// state and counters; the devices refresh their own row after every request they hand out.
class TFormDeviceManager : public QDialog {
    Q_OBJECT
public:
    enum Column {
        ColType, ColConnection, ColAddress, ColDescription, ColLogEnabled, ColStatus,
        ColSent, ColErrors, ColNoResponse, ColLost, ColLostLastLog, ColumnCount
    };

    explicit TFormDeviceManager(QWidget* parent = nullptr);
    ~TFormDeviceManager() override;

    // The Device Manager while it exists (the main window's reference), or none.
    static TFormDeviceManager* OpenManager();

    void UpdateDeviceRow(QWidget* device);
    void UpdateTotals();
    int RowOfDevice(QWidget* device) const;
    QWidget* SelectedDevice() const;
    void UpdateRowSettings(int row, QWidget* device);

    QLabel* LabelDevTotalNum;
    QLabel* LabelCommNormNum;
    QLabel* LabelCommFailNum;
    QLabel* LabelLoggingEnabled;
    QLabel* LabelLoggingEnabledNum;
    QLabel* LabelLogFail;
    QLabel* LabelLogFailNum;
    QTreeWidget* ListViewMeters;
    QPushButton* ButtonReset;
    QPushButton* ButtonProperties;
    QPushButton* ButtonSelect;
    QPushButton* ButtonCancel;

public slots:
    void FormShow();
    void ButtonResetClick();
    void ButtonPropertiesClick();
    void ButtonSelectClick();
    void ListViewMetersDblClick();
    void ListViewMetersSelectItem();

protected:
    // FormShow runs once: when the dialog shows, or before, when its caller fills it first.
    void showEvent(QShowEvent* event) override;

private:
    bool m_formShown = false;
    // Writes a cell only when its text changed, in the colour its column asks for.
    void SetCell(QTreeWidgetItem* item, int column, const QString& text);

    QList<QPointer<QWidget>> m_rowDevices;
};
