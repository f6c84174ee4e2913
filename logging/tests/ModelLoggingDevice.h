#pragma once

#include "LogTestFolder.h"

#include "foundation/WorkbookFile.h"
#include "device/frmDeviceLogic.h"
#include "logfiles/LogRecordWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

// A workbook template in the program folder's "TMPL/": base ".xltx" with the sheets given, each
// headed "Time".
inline void WriteWorkbookTemplate(const QString& programFolder, const QString& base, const QStringList& sheets)
{
    const QString path = programFolder + QStringLiteral("TMPL/") + base;
    WorkbookFile book;
    book.createNew();
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        WorkbookSheet& sheet = i == 0 ? book.sheet(1) : book.addSheet();
        sheet.rename(sheets[i]);
        sheet.setCell(1, 1, QStringLiteral("Time"));
    }
    book.saveAs(path + QStringLiteral(".xlsx"));
    QFile::rename(path + QStringLiteral(".xlsx"), path + QStringLiteral(".xltx"));
}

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
    // The users U1 and U2 log Demand and Energy too.
    void AddUsers()
    {
        Users = {QStringLiteral("U1"), QStringLiteral("U2")};
        UserLogItems.Demand = true;
        UserLogItems.Energy = true;
        UserLogValues[lcDemand] = {DemandOf(0, 0), DemandOf(1, 0)};
        UserLogValues[lcEnergy] = {EnergyOf(0, 0), EnergyOf(1, 0)};
        UserLogCounterIsCounter = {{}, {}};
        UserLogCounterState = {{}, {}};
    }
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
