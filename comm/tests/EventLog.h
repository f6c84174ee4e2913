#pragma once

#include "comm/ModbusTypes.h"

#include <QString>
#include <QStringList>

#include <functional>

// Records every reply event of a master as one line of text, so a test compares the whole
// sequence at once: "F03 1 256 [1,2]", "Error 2", "FEx 1 3 2", "After".
class EventLog {
public:
    QStringList lines;

    template <typename Master>
    void bind(Master& m)
    {
        bindReplyEvents(m, [&m] { return m.ErrorKind(); });
    }
    template <typename Master>
    void bindOld(Master& m)
    {
        bind(m);
        bindOldFormatEvents(m);
    }

    void bindReplyEvents(ModbusReplyEvents& e, std::function<int()> errorKind);
    void bindOldFormatEvents(OldFormatEvents& e);
    QString joined() const { return lines.join(QStringLiteral(" | ")); }
    void clear() { lines.clear(); }
};
