#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>

class TFormDeviceLogic;

// The visible part of a device window: the frame that fills the logic form and shows one
// page at a time. This is the side of the frame that the logic form drives: the page index it
// polls for, and the hooks through which replies and settings reach the page. The trees, the
// page switch and the layout of the frame are built on top of it.
class TFormDeviceUI : public QWidget {
    Q_OBJECT
public:
    explicit TFormDeviceUI(TFormDeviceLogic* owner);
    ~TFormDeviceUI() override;

    // The series' page index of the page shown; 0 at creation.
    int PageIndex = 0;

    // In slot order.
    virtual void BuildTrees() {}
    virtual void SelectFirstPages() {}
    virtual QWidget* CreatePage(int /*pageIndex*/) { return nullptr; }
    virtual void PageCreated() { UpdateCommState(); }
    virtual void UpdateCommState() {}
    virtual void ExceptionResponse(uint8_t /*functionCode*/, int /*exceptionCode*/) {}
    virtual void CoilsResponse(uint16_t /*startAddr*/, const QList<bool>& /*values*/) {}
    virtual void InputsResponse(uint16_t /*startAddr*/, const QList<bool>& /*values*/) {}
    virtual void RegistersResponse(uint16_t /*startAddr*/, const QList<uint16_t>& /*values*/) {}
    virtual void WriteResponse(uint16_t /*startAddr*/, uint16_t /*count*/) {}
    virtual void ModelToPage() {}
    virtual void PageToModel() {}
    virtual void SelectSettingsPath(const QString& /*path*/) {}

protected:
    TFormDeviceLogic* Logic;
};
