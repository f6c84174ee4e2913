#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/dornix_vi/frmQM_Page.h"

// The meter's identity, versions and the extension modules fitted.
class TFrameQM_MeterInfo : public TFrameQM_Page {
    Q_OBJECT
public:
    explicit TFrameQM_MeterInfo(TFormDornixVI* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

    // The model name of an identity text's model code and variant digit.
    static QString ModelName(const QString& identity);
    // Caption, hardware and software version of a module record in row 0..7.
    static QStringList ModuleRow(const QList<uint16_t>& record, int row);

    QTreeWidget* ListViewModule = nullptr;

protected:
    // The identity's model code and the read of the device name it calls for, at once.
    void TakeBlock(uint16_t start, const QList<uint16_t>& words) override;

private:
    void ShowIdentity(const QList<uint16_t>& words);
    // Firmwares that hold a device name of their own (read from 0xF050).
    bool NameFromIdentity() const;
};
