#pragma once

#include "LogTestFolder.h"

#include "device/frmDeviceLogic.h"
#include "logging/LogRecordWriter.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

namespace keptmodel {

// A classic meter (the summary takes its energies and demand) whose sample is one read,
// logging Demand and Energy for itself and, with users, for each user; every value tells
// the sample, the log and the user it belongs to.
class TFormDornixForm : public TFormDeviceLogic {
    Q_OBJECT
public:
    TFormDornixForm() : TFormDeviceLogic(nullptr, 0, {})
    {
        Description = QStringLiteral("A");
        MonEnabled = true;
        MonUnitIsSec = true;
        MonIntervalMin = 2;
        LogTemplateBase = QStringLiteral("Mon_Fake");
        LogFileName = QStringLiteral("A");
        DeviceLogItems.Demand = true;
        DeviceLogItems.Energy = true;
        LogValues[lcDemand] = DemandOf(-1, 0);
        LogValues[lcEnergy] = EnergyOf(-1, 0);
    }
    static QList<double> DemandOf(int user, qsizetype sample)
    {
        const double base = 1000.0 * (user + 1) + 10.0 * double(sample);
        return {base + 1, base + 1.5, base + 2};
    }
    static QList<double> EnergyOf(int user, qsizetype sample)
    {
        const double base = 100000.0 * (user + 1) + 100.0 * double(sample);
        return {base + 1, base + 2, base + 3.5, base + 4, base + 5};
    }
    bool StartLogSample() override
    {
        LogQueue << QStringLiteral("01,03,00,00,00,01");
        const bool started = TFormDeviceLogic::StartLogSample();
        Started << LogTimeStampText(LogSampleTime);
        return started;
    }
    int LogRequestCount() override { return 1; }
    void ExportSettings(const QString& fileName, bool) override { LogTestFolder::writeFile(fileName, "[Fake]\n"); }
    // The read is answered; the next request finds the queue empty and reports the sample.
    void Answer()
    {
        const qsizetype sample = Started.size() - 1;
        LogQueue.clear();
        LogValues[lcDemand] = DemandOf(-1, sample);
        LogValues[lcEnergy] = EnergyOf(-1, sample);
        LogReceived[lcDemand] = LogReceived[lcEnergy] = true;
        if (!Users.isEmpty()) {
            UserLogValues[lcDemand] = {DemandOf(0, sample), DemandOf(1, sample)};
            UserLogValues[lcEnergy] = {EnergyOf(0, sample), EnergyOf(1, sample)};
            UserLogReceived[lcDemand] = UserLogReceived[lcEnergy] = true;
        }
        QString request;
        TakeLogRequest(request);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // The time stamps of the samples begun, in order.
    QStringList Started;
};

} // namespace keptmodel
