#pragma once

#include "comm/SerialLine.h"

#include <QList>

// A scripted serial line: records what the master writes and hands it bytes and line errors
// when the test says so.
class FakeSerialLine final : public SerialLine {
public:
    bool open(int comNumber) override
    {
        ++opens;
        openedPort = comNumber;
        m_open = !failOpen;
        return m_open;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    bool write(const QByteArray& bytes) override
    {
        if (!m_open || failWrite || bytes.isEmpty())
            return false;
        written << bytes;
        return true;
    }
    void applySettings(const SerialSettings& s) override { settings = s; }

    void receive(const QByteArray& bytes)
    {
        if (onReceived)
            onReceived(bytes);
    }
    void lineError(int mask)
    {
        if (onLineError)
            onLineError(mask);
    }
    // The device goes away under the open port, as the real line reports it: closed first.
    void lose()
    {
        m_open = false;
        if (onLost)
            onLost();
    }

    bool failOpen = false;
    bool failWrite = false;
    int opens = 0;
    int openedPort = 0;
    QList<QByteArray> written;
    SerialSettings settings;

private:
    bool m_open = false;
};
