#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QSerialPort>
#include <QStandardPaths>
#include <QString>
#include <QTest>

#include <memory>

// A USB adapter stand-in: socat joins two pseudo-terminals and names them by links; ending socat
// removes both devices (an unplugged adapter), starting it again makes new ones under the same
// names (the adapter plugged back in).
class SocatAdapter {
public:
    explicit SocatAdapter(const QString& folder)
        : lineLink(folder + QStringLiteral("/ttyAdapter")), meterLink(folder + QStringLiteral("/ttyMeter"))
    {
    }
    ~SocatAdapter() { unplug(); }

    bool plugIn()
    {
        process = std::make_unique<QProcess>();
        process->start(QStandardPaths::findExecutable(QStringLiteral("socat")),
                       {QStringLiteral("pty,raw,echo=0,link=") + lineLink,
                        QStringLiteral("pty,raw,echo=0,link=") + meterLink});
        if (!process->waitForStarted(5000))
            return false;
        if (!QTest::qWaitFor([this] { return QFileInfo::exists(lineLink) && QFileInfo::exists(meterLink); }, 5000))
            return false;
        // The meter's end answers every request for one register with the value 42.
        meter = std::make_unique<QSerialPort>(meterLink);
        if (!meter->open(QIODevice::ReadWrite))
            return false;
        QObject::connect(meter.get(), &QSerialPort::readyRead, [this] {
            received += meter->readAll();
            if (received.size() >= 8) {
                meter->write(QByteArray::fromHex("010302002a399b"));
                received.clear();
            }
        });
        return true;
    }
    void unplug()
    {
        meter.reset();
        if (process) {
            process->terminate();
            process->waitForFinished(5000);
            process.reset();
        }
    }

    const QString lineLink;
    const QString meterLink;

private:
    std::unique_ptr<QProcess> process;
    std::unique_ptr<QSerialPort> meter;
    QByteArray received;
};
