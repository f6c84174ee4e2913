#pragma once

#include "foundation/WidgetsFwd.h"

#include <QDialog>
#include <QString>

class TFormPortManager;

// The settings of one connection row: a serial line (COM port, baud rate, parity) or a
// network link (host, Modbus port), with the scan interval and the connection's name. The
// name follows the chosen port or host until the user types another. Created once by the
// connection manager and kept.
class TFormCommPara : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxPortNumber = 128;

    // Builds the port list now (only the ports that open exclusively when onlyIdlePort); the
    // list is not built again later in the run.
    TFormCommPara(TFormPortManager* manager, bool onlyIdlePort, QWidget* parent = nullptr);

    bool IsNew = false;
    QString LastPortName;
    QString LastHostName;
    const bool OnlyIdlePort;

    // "COMn" of the chosen entry; empty when the list is empty.
    QString PortName() const;
    // Selects "COMn"; false when it is not listed.
    bool SelectPort(const QString& portName);
    void UpdateControls();
    // The help text of the checked type in a message box.
    void ShowHelp();
    void ButtonOkClick();

    QLineEdit* EditConnName = nullptr;
    QRadioButton* RadioSerial = nullptr;
    QRadioButton* RadioNet = nullptr;
    QComboBox* ComboPortName = nullptr;
    QComboBox* ComboBaudrate = nullptr;
    QComboBox* ComboParity = nullptr;
    QLineEdit* EditHost = nullptr;
    QLineEdit* EditTcpPort = nullptr;
    QLineEdit* EditQueryInterval = nullptr;
    QToolButton* ImageHelp = nullptr;
    QLabel* LabelNoteBaudrate = nullptr;
    QLabel* LabelNoteMbPort = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void PortChanged();
    void HostChanged();
    void SerialChosen();
    void NetworkChosen();
    void Refuse(const QString& text, QWidget* field);

    TFormPortManager* manager_;
    QLabel* labelPort_ = nullptr;
    QLabel* labelBaudrate_ = nullptr;
    QLabel* labelParity_ = nullptr;
    QLabel* labelHost_ = nullptr;
    QLabel* labelTcpPort_ = nullptr;
};

// Texts of the help button.
QString SerialHelpText();
QString NetworkHelpText();
