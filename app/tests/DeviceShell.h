#pragma once

#include "app/ProgramShell.h"
#include "foundation/DeviceTypes.h"
#include "app/frmDevice.h"
#include "app/frmDeviceManager.h"
#include "app/tests/StubSeries.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

// The main window as the factory, the device dialog and the Device Manager see it: an MDI area
// holding the device windows, and the switches the dialogs read.
class MdiShell : public ProgramShell {
public:
    MdiShell()
    {
        area.resize(1000, 700);
        area.show();
        SetShell(this);
    }
    ~MdiShell() override
    {
        SetShell(nullptr);
        area.closeAllSubWindows();
    }

    QWidget* ActiveMdiChild() const override
    {
        QMdiSubWindow* sub = area.currentSubWindow();
        return sub ? sub->widget() : nullptr;
    }
    bool AnyConnectionPolling() const override { return polling; }
    bool LoggingActive() const override { return loggingActive; }
    bool TemplatesMissing() const override { return templatesMissing; }
    void UpdateFailureStatus() override
    {
        ++failureStatusUpdates;
        if (TFormDeviceManager* manager = TFormDeviceManager::OpenManager())
            manager->UpdateTotals();
    }

    QList<QWidget*> DeviceWindows() const override
    {
        // Child 0 is the front window; the stacking order lists the back window first.
        QList<QWidget*> windows;
        const auto subs = area.subWindowList(QMdiArea::StackingOrder);
        for (auto it = subs.crbegin(); it != subs.crend(); ++it)
            if ((*it)->widget())
                windows.append((*it)->widget());
        return windows;
    }
    void ShowDeviceWindow(QWidget* window) override
    {
        QMdiSubWindow* sub = area.addSubWindow(window);
        QObject::connect(window, &QObject::destroyed, sub, &QObject::deleteLater);
        sub->showMaximized();
        area.setActiveSubWindow(sub);
    }
    void BringDeviceWindowToFront(QWidget* window) override
    {
        for (QMdiSubWindow* sub : area.subWindowList())
            if (sub->widget() == window)
                area.setActiveSubWindow(sub);
    }

    mutable QMdiArea area;
    bool polling = false;
    bool loggingActive = false;
    bool templatesMissing = false;
    int failureStatusUpdates = 0;
};

// Connections named as the tests ask, listed in ConnectionList for the life of the object.
class TestConnections {
public:
    TFormPModbus* add(const QString& name, bool network = false)
    {
        auto* c = new TFormPModbus;
        c->ConnectionName = name;
        c->IsNetwork = network;
        ConnectionList.append(c);
        m_owned.emplace_back(c);
        return c;
    }
    ~TestConnections()
    {
        for (auto& c : m_owned) {
            c->RemoveAllDevices();
            ConnectionList.removeAll(c.get());
        }
    }

private:
    std::vector<std::unique_ptr<TFormPModbus>> m_owned;
};

// A logic form of a stand-in series: the connection tests' stub logic, made by the factory
// for a model index; what it must do on import is set by the test.
class SeriesLogic : public StubLogic {
public:
    explicit SeriesLogic(int modelIndex)
        : StubLogic(QString(), 1)
    {
        ModelIndex = modelIndex;
        ReportedModelIndex = modelIndex;
    }
    bool ImportSettings(const QString& fileName) override
    {
        imported.append(fileName);
        if (onImport)
            onImport(this);
        return TFormDeviceLogic::ImportSettings(fileName) && importResult;
    }

    QStringList imported;
    bool importResult = true;
    QString settingsAddress;
    QList<bool> logItems;
    static inline std::function<void(SeriesLogic*)> onImport;
};

// The settings of a new device of a table type, as Add Device gives them.
inline DeviceSettings NewDevice(const QString& conn, int type, int address, const QString& description)
{
    const DeviceTypeRow* row = DeviceTypeOf(type);
    return TFormDevice::NewDeviceSettings(conn, type, row ? row->Text : QStringLiteral("?"), address, description);
}

// Registers the stand-in series at a base of the table for the life of the object.
class SeriesRegistration {
public:
    explicit SeriesRegistration(int base, int logItemCount = 5)
        : m_scoped(Make(base, logItemCount))
    {
    }

    static DeviceSeries Make(int base, int logItemCount)
    {
        DeviceSeries s;
        s.Base = base;
        s.CreateDevice = [](int model) -> TFormDeviceLogic* {
            if (failCreate)
                throw std::runtime_error("frame constructor failed");
            return new SeriesLogic(model);
        };
        s.LogItemCount = logItemCount;
        s.SetLogItems = [](TFormDeviceLogic* d, const QList<bool>& flags) {
            static_cast<SeriesLogic*>(d)->logItems = flags;
        };
        s.SetSettingsAddress = [](TFormDeviceLogic* d, const QString& address) {
            static_cast<SeriesLogic*>(d)->settingsAddress = address;
        };
        s.IsSeriesDevice = [](const TFormDeviceLogic* d) { return dynamic_cast<const SeriesLogic*>(d) != nullptr; };
        return s;
    }

    static inline bool failCreate = false;

private:
    ScopedDeviceSeries m_scoped;
};
