/*
 * Attaches lambdas to the reply events of a master, each of which appends one line to the log: a
 * short tag, then its values, with numbers in decimal and lists in brackets. Events of the same
 * signature share a factory that takes the tag. The lambdas hold the log by address, so it must
 * stay in place for as long as the events can fire.
 */
#include "comm/tests/EventLog.h"

namespace {

// The cast gives coils and registers one format: true and false become [1,0], 4660 and 255 become
// [4660,255], and an empty list becomes [].
template <typename T>
QString list(const QVector<T>& v)
{
    QStringList parts;
    for (const auto& x : v)
        parts << QString::number(static_cast<int>(x));
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Reference type 6, file 1, record 2 with the words 10 and 11 reads 6/1/2[10,11]; a blank
// separates the records.
QString subs(const QVector<TFileSubResp>& v)
{
    QStringList parts;
    for (const auto& s : v)
        parts << QStringLiteral("%1/%2/%3%4").arg(s.RefType).arg(s.FileNum).arg(s.RecordNum).arg(list(s.RecordData));
    return parts.join(QLatin1Char(' '));
}

} // namespace

void EventLog::bindReplyEvents(ModbusReplyEvents& e, std::function<int()> errorKind)
{
    // The tag is captured as a pointer, not copied, so it must be a literal or live as long as the
    // events.
    auto bits = [this](const char* name) {
        return [this, name](quint8 s, quint16 a, const QVector<bool>& v) {
            lines << QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(name)).arg(s).arg(a).arg(list(v));
        };
    };
    auto words = [this](const char* name) {
        return [this, name](quint8 s, quint16 a, const QVector<quint16>& v) {
            lines << QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(name)).arg(s).arg(a).arg(list(v));
        };
    };
    auto value = [this](const char* name) {
        return [this, name](quint8 s, quint16 a, quint16 v) {
            lines << QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(name)).arg(s).arg(a).arg(v);
        };
    };
    auto files = [this](const char* name) {
        return [this, name](quint8 s, const QVector<TFileSubResp>& v) {
            lines << QStringLiteral("%1 %2 %3").arg(QLatin1String(name)).arg(s).arg(subs(v));
        };
    };
    e.OnF01Response = bits("F01");
    e.OnF02Response = bits("F02");
    e.OnF03Response = words("F03");
    e.OnF04Response = words("F04");
    e.OnF05Response = value("F05");
    e.OnF06Response = value("F06");
    e.OnF0FResponse = value("F0F");
    e.OnF10Response = value("F10");
    e.OnF6AResponse = value("F6A");
    e.OnFB0Response = value("FB0");
    e.OnF14Response = files("F14");
    e.OnF15Response = files("F15");
    // The kind is asked for when the event fires, so the master must have stored it by then.
    e.OnResponseError = [this, errorKind] { lines << QStringLiteral("Error %1").arg(errorKind()); };
    // The reply 01 83 02 is logged as "FEx 1 3 2": the function comes without its exception bit.
    e.OnFExResponse = [this](quint8 s, quint8 f, int c) { lines << QStringLiteral("FEx %1 %2 %3").arg(s).arg(f).arg(c); };
    e.OnAfterResponse = [this] { lines << QStringLiteral("After"); };
}

void EventLog::bindOldFormatEvents(OldFormatEvents& e)
{
    e.OnF28Response = [this](quint8 s, quint16 a, const QByteArray& v) {
        // The text is inserted last, so a percent sign in it is not taken for a place marker.
        lines << QStringLiteral("F28 %1 %2 %3").arg(s).arg(a).arg(QString::fromLatin1(v));
    };
    e.OnF29Response = [this](quint8 s, quint16 a, quint16 n) { lines << QStringLiteral("F29 %1 %2 %3").arg(s).arg(a).arg(n); };
    e.OnF83Response = [this](quint8 s, quint16 a, const QVector<quint16>& v) {
        lines << QStringLiteral("F83 %1 %2 %3").arg(s).arg(a).arg(list(v));
    };
    e.OnF85Response = [this](quint8 s, quint16 a, quint16 v) { lines << QStringLiteral("F85 %1 %2 %3").arg(s).arg(a).arg(v); };
    e.OnF91Response = [this] { lines << QStringLiteral("F91"); };
    e.OnFC3Response = [this](quint8 s, quint16 st, quint16 n, const QVector<quint16>& v) {
        lines << QStringLiteral("FC3 %1 %2 %3 %4").arg(s).arg(st).arg(n).arg(list(v));
    };
    e.OnFC4Response = [this](quint8 s, quint16 st) { lines << QStringLiteral("FC4 %1 %2").arg(s).arg(st); };
}
