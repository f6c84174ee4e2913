/*
 * Turns a request typed as hexadecimal text into a framed Modbus query (RTU, ASCII or TCP), works
 * out in advance how long its reply and exception reply must be, and later judges the received
 * bytes against that query. ParseRequestText fills the request and its lengths, and the two Build
 * functions add the framing and convert those lengths to wire lengths. The Evaluate functions then
 * strip the framing and pass the bare frame to MatchReply, and FireReplyEvents hands the outcome
 * to the event handlers. Positions in a bare frame are 1-based: slave at 1, function at 2,
 * whichever transport carried it.
 */
#include "comm/ModbusFrame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <utility>

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

int hexPair(QByteArrayView v, qsizetype at)
{
    // Both digits must lie inside the view; a pair cut off by the end counts as invalid, the same
    // as a character that is no digit.
    if (at + 1 >= v.size())
        return -1;
    const int hi = hexDigit(v[at]);
    const int lo = hexDigit(v[at + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// A position outside the view gives -1, which no real byte can equal, so callers may read fields
// of a short frame first and judge them afterwards.
int at(QByteArrayView v, int pos) // 1-based
{
    return pos >= 1 && pos <= v.size() ? static_cast<quint8>(v[pos - 1]) : -1;
}

// High byte first, as Modbus sends its words. If either half is missing the result is -1, never a
// half-filled value.
int wordAt(QByteArrayView v, int pos)
{
    const int hi = at(v, pos);
    const int lo = at(v, pos + 1);
    return hi < 0 || lo < 0 ? -1 : hi << 8 | lo;
}

// Bytes needed to pack n bits: 10 bits give 17 / 8 = 2, and 0 bits give 0.
int ceil8(int n) { return (n + 7) / 8; }

const char* const kHexUpper = "0123456789ABCDEF";

QByteArray toHex(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<quint8>(c);
        out.append(kHexUpper[b >> 4]);
        out.append(kHexUpper[b & 15]);
    }
    return out;
}

// Step 1 of the grammar: pairs of hexadecimal digits, each followed by one separator. In the old
// format a function 29 request carries raw text after its sixth byte.
std::optional<QByteArray> parsePairs(QByteArrayView text, bool rawAfter29)
{
    QByteArray out;
    qsizetype i = 0;
    // A single character left at the end is ignored, so a trailing separator does no harm.
    while (text.size() - i >= 2) {
        const int b = hexPair(text, i);
        if (b < 0)
            return std::nullopt;
        out.append(static_cast<char>(b));
        // Steps over two digits and one separator without looking at the separator, so any
        // character can stand there. In "01 03" the pairs are read at 0 and 3.
        i += 3;
        // Six bytes have used 18 characters, separators included, so the raw text starts at offset
        // 18 and is copied undecoded.
        if (rawAfter29 && out.size() == 6 && static_cast<quint8>(out[1]) == 0x29) {
            if (i < text.size())
                out.append(text.sliced(i).toByteArray());
            break;
        }
    }
    return out;
}

struct Rows {
    ModbusRequest& r;
    int n() const { return static_cast<int>(r.bytes.size()); }
    // Last step of each accepted row. It refuses a request with too few bytes and cuts off surplus
    // ones, so the framing later sends exactly the announced length. The lengths are those of the
    // bare frame without CRC, LRC or MBAP header; a reply of 0 means that none is awaited.
    bool setLengths(int request, int reply, int exception)
    {
        if (n() < request)
            return false;
        r.bytes.truncate(request);
        r.replyLength = reply;
        r.exceptionLength = exception;
        return true;
    }
};

// What the length rules of a request read: its byte count, its function, the count word at
// bytes 5-6 and the byte counts at bytes 3 and 7.
struct LengthFields {
    int n;
    int fc;
    int N;
    int b3;
    int b7;
};

// Reads the fields before the request is truncated. Fields beyond the end come out as -1, which is
// why the rows test n before they rely on N, b3 or b7.
LengthFields lengthFields(const ModbusRequest& r)
{
    return {static_cast<int>(r.bytes.size()), r.function(), r.word(5), r.byte(3), r.byte(7)};
}

// Sums the sub-requests of a function 15 request from byte 4 on; they must fill the request
// exactly. In the old format no record may be empty and the sum stays within 254 bytes.
bool walkFileWrite(const ModbusRequest& r, int requestLength, bool old)
{
    // Starts at 3 for slave, function and byte count. A sub-request has 7 fixed bytes, its last
    // two being the record length in words, followed by the data. One record of one word in a
    // 12-byte request gives 3 + 7 + 2 = 12, an exact fit.
    int sum = 3;
    while (sum < requestLength) {
        if (requestLength - sum < 7)
            return false;
        const int length = r.word(sum + 6);
        if (length < 0 || (old && length == 0))
            return false;
        sum += 7 + 2 * length;
        if (sum > requestLength)
            return false;
    }
    return true;
}

bool standardRows(ModbusRequest& r)
{
    Rows rows{r};
    const auto [n, fc, N, b3, b7] = lengthFields(r);
    // Slave 0 addresses all the devices and none answers, so both reply lengths are 0. Functions
    // that only read have no row here and are refused.
    if (r.slave() == 0) {
        r.broadcast = true;
        switch (fc) {
        case 0x05: case 0x06:
            return rows.setLengths(6, 0, 0);
        case 0x0F:
            return n >= 7 && N != 0 && b7 == ceil8(N) && rows.setLengths(7 + b7, 0, 0);
        case 0x10: case 0x6A:
            return n >= 7 && N != 0 && b7 == 2 * N && rows.setLengths(7 + b7, 0, 0);
        case 0x15:
            return n >= 3 && b3 >= 7 && rows.setLengths(3 + b3, 0, 0);
        default:
            return false;
        }
    }
    switch (fc) {
    case 0x01: case 0x02:
        // Slave, function and byte count, then the packed bits: N = 10 gives a reply of 3 + 2 = 5
        // bytes.
        return n >= 6 && rows.setLengths(6, 3 + ceil8(N), 3);
    case 0x03: case 0x04:
        return n >= 6 && rows.setLengths(6, 3 + 2 * N, 3);
    case 0x05: case 0x06:
        return rows.setLengths(6, 6, 3);
    case 0x0F: case 0x10: case 0x6A:
        // The text must hold the whole request its byte count announces.
        return n >= 7 && rows.setLengths(7 + b7, 6, 3);
    case 0x14: {
        if (n < 3 || b3 < 7 || n < 3 + b3)
            return false;
        int reply = 3;
        // Each sub-response costs a length byte, a reference type byte and two bytes per word. One
        // sub-request for 2 words makes the reply 3 + 2 * 2 + 2 = 9 bytes. The test of n above
        // guarantees that the length words read here exist.
        for (int i = 0; i < b3 / 7; ++i)
            reply += 2 * r.word(4 + 7 * i + 5) + 2;
        return rows.setLengths(3 + b3, reply, 3);
    }
    case 0x15:
        if (n < 3 || b3 < 7 || n < 3 + b3 || !walkFileWrite(r, 3 + b3, false))
            return false;
        return rows.setLengths(3 + b3, 3 + b3, 3);
    default:
        // Functions without a row of their own go out with all their bytes, and a three-byte reply
        // is expected.
        return rows.setLengths(n, 3, 3);
    }
}

bool oldRows(ModbusRequest& r, bool tcp)
{
    Rows rows{r};
    const auto [n, fc, N, b3, b7] = lengthFields(r);
    // Over a serial line the old format has no exception length; over TCP an exception is three
    // bytes: slave, function and code.
    const int exc = tcp ? 3 : 0;
    // Over TCP just these functions are accepted. The rows further down for other codes are
    // therefore reached by serial requests alone.
    if (tcp) {
        switch (fc) {
        case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06:
        case 0x0F: case 0x10: case 0xB0: case 0x14: case 0x15:
            break;
        default:
            return false;
        }
    }
    // For the single-bit writes, bytes 5-6 hold the value instead of a count, and it must be one
    // of the two words that mean off and on.
    const bool onOff = N == 0x0000 || N == 0xFF00;
    switch (fc) {
    case 0x01: case 0x02:
        return n >= 6 && N != 0 && 3 + ceil8(N) <= 254 && rows.setLengths(6, 3 + ceil8(N), exc);
    case 0x03: case 0x04:
        return n >= 6 && N != 0 && 3 + 2 * N <= 254 && rows.setLengths(6, 3 + 2 * N, exc);
    case 0x05: case 0x85:
        return n >= 6 && onOff && rows.setLengths(6, 6, exc);
    case 0xC5:
        // Accepted like the other single-bit writes, but with no reply awaited.
        return n >= 6 && onOff && rows.setLengths(6, 0, 0);
    case 0x06:
        return rows.setLengths(6, 6, exc);
    case 0x0F:
        return n >= 7 && N != 0 && b7 == ceil8(N) && 7 + b7 <= 254 && rows.setLengths(7 + b7, 6, exc);
    case 0x10: case 0xB0:
        return n >= 7 && N != 0 && b7 == 2 * N && 7 + b7 <= 254 && rows.setLengths(7 + b7, 6, exc);
    // Stricter than the standard row: the byte count must be a multiple of 7, no record may be
    // empty, and the reply may not grow beyond 254 bytes. The limit is tested inside the loop, so
    // the sum stops as soon as it is passed.
    case 0x14: {
        if (n < 3 || b3 < 7 || b3 % 7 != 0 || n < 3 + b3 || 3 + b3 > 254)
            return false;
        int reply = 3;
        for (int i = 0; i < b3 / 7; ++i) {
            const int length = r.word(4 + 7 * i + 5);
            if (length == 0)
                return false;
            reply += 2 * length + 2;
            if (reply > 254)
                return false;
        }
        return rows.setLengths(3 + b3, reply, exc);
    }
    case 0x15:
        if (n < 3 || b3 < 7 || n < 3 + b3 || 3 + b3 > 254 || !walkFileWrite(r, 3 + b3, true))
            return false;
        return rows.setLengths(3 + b3, 3 + b3, exc);
    case 0x28:
        return n >= 6 && N != 0 && 3 + N <= 254 && rows.setLengths(6, 3 + N, exc);
    case 0x29:
        // N counts the raw bytes after the sixth one, so the request is 6 + N long and any text
        // beyond that is cut off.
        return n >= 6 && N != 0 && 6 + N <= 254 && rows.setLengths(6 + N, 6, exc);
    case 0x83:
        // The reply has a two-byte length field in place of the usual single byte, hence 6 bytes
        // before the data and the much higher limit.
        return n >= 6 && N != 0 && 6 + 2 * N <= 65534 && rows.setLengths(6, 6 + 2 * N, exc);
    case 0x91:
        return n >= 3 && 3 + b3 <= 254 && rows.setLengths(3 + b3, 2, exc);
    case 0xC3:
        return n >= 6 && 8 + 2 * N <= 65534 && rows.setLengths(6, 8 + 2 * N, exc);
    case 0xC4:
        return rows.setLengths(2, 5, exc);
    default:
        return false;
    }
}

// Function 28 replies and function 29 requests of the old format carry raw text inside an ASCII
// frame, so both their decoding and their lengths differ from those of pure hexadecimal frames.
bool isOld28(const SerialQuery& q) { return q.format.version == pvOldFormat && q.request.function() == 0x28; }
bool isOld29(const SerialQuery& q) { return q.format.version == pvOldFormat && q.request.function() == 0x29; }

// The frame of an RTU candidate at the head of v: slave and function code checked by the caller.
std::optional<QByteArray> rtuCandidate(QByteArrayView v, int length)
{
    // The length includes the two CRC bytes. A length of 0, meaning no such reply exists, is
    // refused here before the view is cut.
    if (length < 3 || v.size() < length)
        return std::nullopt;
    const QByteArrayView f = v.first(length);
    const quint16 crc = Crc16(f.first(length - 2));
    // The CRC travels low byte first, the opposite of the data words.
    if (static_cast<quint8>(f[length - 2]) != (crc & 0xFF) || static_cast<quint8>(f[length - 1]) != crc >> 8)
        return std::nullopt;
    return f.first(length - 2).toByteArray();
}

// The decoded frame of an ASCII candidate starting with ":" at the head of v.
std::optional<QByteArray> asciiCandidate(const SerialQuery& q, QByteArrayView v)
{
    const int L = q.replyLength;
    // With the end check on, the expected length includes CR and LF. They were already tested by
    // asciiStartsHere, so they are taken off here and the LRC is again the last two characters.
    const int cut = q.format.endCheck ? L - 2 : L;
    if (cut < 3 || v.size() < cut)
        return std::nullopt;
    const QByteArrayView t = v.sliced(1, cut - 1);
    const int lrc = hexPair(t, t.size() - 2);
    const QByteArrayView body = t.first(t.size() - 2);
    // The LRC covers the characters between the colon and the LRC itself, as they were received,
    // before any decoding.
    if (lrc < 0 || AsciiLrc(body) != lrc)
        return std::nullopt;
    QByteArray frame;
    const bool raw28 = isOld28(q);
    qsizetype i = 0;
    for (; i + 1 < body.size(); i += 2) {
        // Slave, function and byte count are hexadecimal even in this reply; from the fourth byte
        // on the text is copied as it is.
        if (raw28 && frame.size() == 3)
            break;
        const int b = hexPair(body, i);
        if (b < 0)
            return std::nullopt;
        frame.append(static_cast<char>(b));
    }
    if (raw28 && frame.size() == 3)
        frame.append(body.sliced(i).toByteArray());
    else if (i != body.size())
        return std::nullopt;
    // Both must echo the request. Here the function is compared only after decoding, while the RTU
    // search compares it before the CRC is calculated.
    if (at(frame, 1) != q.request.slave() || at(frame, 2) != q.request.function())
        return std::nullopt;
    return frame;
}

bool asciiStartsHere(const SerialQuery& q, QByteArrayView c)
{
    const int L = q.replyLength;
    if (c.isEmpty() || c[0] != ':')
        return false;
    // With the end check on, CR LF must sit exactly where the expected length puts them, which
    // rules out a colon inside noise. With it off, the colon alone is enough.
    return !q.format.endCheck || (L >= 2 && c.size() >= L && c[L - 2] == '\r' && c[L - 1] == '\n');
}

std::optional<QByteArray> searchSerialFrame(const SerialQuery& q, QByteArrayView c)
{
    const int slave = q.request.slave();
    const int fc = q.request.function();
    const bool standard = q.format.version == pvGB19582_2008;
    if (q.format.mode == tmAscii) {
        while (!asciiStartsHere(q, c)) {
            // Dropping another character would leave fewer than a whole reply, so no later start
            // can succeed.
            if (c.size() <= q.replyLength)
                return std::nullopt;
            c = c.sliced(1);
        }
        return asciiCandidate(q, c);
    }
    // Slides over leading noise one byte at a time. The first place where slave and function fit
    // decides the result: if its CRC fails, the search ends without a frame and does not go on to
    // later bytes.
    for (;;) {
        if (c.size() >= 2 && at(c, 1) == slave) {
            if (at(c, 2) == fc)
                return rtuCandidate(c, q.replyLength);
            if (standard && at(c, 2) == fc + 0x80)
                return rtuCandidate(c, q.exceptionLength);
        }
        // An exception is usually shorter than the reply, so in the standard format the search
        // continues while the rest is longer than either of the two.
        if (c.size() <= q.replyLength && (!standard || c.size() <= q.exceptionLength))
            return std::nullopt;
        if (c.isEmpty())
            return std::nullopt;
        c = c.sliced(1);
    }
}

// Compares count bytes from two 1-based positions. A byte missing on either side makes the result
// false, so a short frame cannot match by accident.
bool bytesEqual(QByteArrayView a, int aFrom, QByteArrayView b, int bFrom, int count)
{
    for (int i = 0; i < count; ++i) {
        const int x = at(a, aFrom + i);
        if (x < 0 || x != at(b, bFrom + i))
            return false;
    }
    return true;
}

QVector<quint16> wordsFrom(QByteArrayView frame, int pos, int count)
{
    QVector<quint16> values;
    for (int k = 0; k < count; ++k) {
        const int w = wordAt(frame, pos + 2 * k);
        // Stops at the first incomplete word, so the list can be shorter than count but holds no
        // invented values.
        if (w < 0)
            break;
        values.append(static_cast<quint16>(w));
    }
    return values;
}

// Matches a found frame with the request: the function event, an exception, or no match.
ReplyOutcome judgeFrame(const ModbusRequest& request, QByteArray frame, TProtocolVersion version, MatchRules rules)
{
    ReplyOutcome out;
    // MatchReply sets the code to -1 unless the reply is an exception, and that sign separates an
    // exception from a plain mismatch. The frame is kept only for a match, since the function
    // events alone read it.
    if (MatchReply(request, frame, version, rules, &out.exceptionCode)) {
        out.verdict = ReplyVerdict::Function;
        out.frame = std::move(frame);
    } else {
        out.verdict = out.exceptionCode >= 0 ? ReplyVerdict::Exception : ReplyVerdict::Error;
        out.errorKind = out.exceptionCode >= 0 ? ModbusErrorKind::Exception : ModbusErrorKind::NoMatch;
    }
    return out;
}

// Calls an event handler the owner has set; one that is not set is skipped.
template <class Handler, class... Args>
void fireIfSet(const Handler& handler, Args&&... args)
{
    if (handler)
        handler(std::forward<Args>(args)...);
}

// A reply that failed the check: an error of the kind given.
ReplyOutcome errorOutcome(int kind)
{
    ReplyOutcome out;
    out.verdict = ReplyVerdict::Error;
    out.errorKind = kind;
    return out;
}

} // namespace

int ModbusRequest::byte(int pos) const { return at(bytes, pos); }

int ModbusRequest::word(int pos) const { return wordAt(bytes, pos); }

std::optional<ModbusRequest> ParseRequestText(QByteArrayView text, RequestRows rows)
{
    auto bytes = parsePairs(text, rows == RequestRows::OldSerial);
    // Slave and function are the least a request can have; the length rows read both without
    // checking again.
    if (!bytes || bytes->size() < 2)
        return std::nullopt;
    ModbusRequest r;
    r.bytes = std::move(*bytes);
    const bool ok = rows == RequestRows::Standard ? standardRows(r) : oldRows(r, rows == RequestRows::OldTcp);
    if (!ok)
        return std::nullopt;
    return r;
}

quint16 Crc16(QByteArrayView data)
{
    // Built once, on the first call. Each entry is the effect of eight shift steps on one byte
    // value: entry 1 ends as 0xC0C1. The shifts go right because Modbus uses the reflected
    // polynomial, and the start value below is 0xFFFF.
    static const auto table = [] {
        std::array<quint16, 256> t{};
        for (int i = 0; i < 256; ++i) {
            quint16 c = static_cast<quint16>(i);
            for (int b = 0; b < 8; ++b)
                c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint16 crc = 0xFFFF;
    for (char c : data)
        crc = (crc >> 8) ^ table[(crc ^ static_cast<quint8>(c)) & 0xFF];
    return crc;
}

// The two's complement of the sum modulo 256. It adds character codes: for the text "01" the sum
// is 0x30 + 0x31 = 0x61 and the result 0x9F. The case of the digits therefore changes it.
quint8 AsciiLrc(QByteArrayView text)
{
    quint8 sum = 0;
    for (char c : text)
        sum = static_cast<quint8>(sum + static_cast<quint8>(c));
    return static_cast<quint8>(-sum);
}

SerialQuery BuildSerialQuery(QByteArrayView text, const SerialFormat& format)
{
    SerialQuery q;
    q.format = format;
    const auto parsed = ParseRequestText(
        text, format.version == pvGB19582_2008 ? RequestRows::Standard : RequestRows::OldSerial);
    // A text that does not parse still gives a query to send: the null query text, with the
    // request left empty and nullQuery left at its default.
    if (!parsed) {
        q.framed = NullQueryText();
        q.requestLength = 1;
        return q;
    }
    q.nullQuery = false;
    q.request = *parsed;
    const QByteArray& b = q.request.bytes;
    const int request = static_cast<int>(b.size());
    const int reply = q.request.replyLength;
    const int exception = q.request.exceptionLength;
    if (format.mode == tmRtu) {
        const quint16 crc = Crc16(b);
        q.framed = b;
        q.framed.append(static_cast<char>(crc & 0xFF));
        q.framed.append(static_cast<char>(crc >> 8));
        q.requestLength = request + 2;
        // Zero must stay zero, because it is the mark for no reply. Otherwise the CRC adds two
        // bytes: reading 2 words gives a reply of 7 + 2 = 9 and an exception of 3 + 2 = 5.
        q.replyLength = reply > 0 ? reply + 2 : 0;
        q.exceptionLength = exception > 0 ? exception + 2 : 0;
        return q;
    }
    // ASCII. The case setting applies to the hexadecimal digits; raw text of function 29 goes
    // out as given.
    const bool old29 = isOld29(q);
    QByteArray digits = toHex(old29 ? b.first(6) : QByteArrayView(b));
    // The case must be set before the LRC is calculated, since the LRC is taken over these very
    // characters.
    if (format.ascii == amLowerCase)
        digits = digits.toLower();
    QByteArray body = digits;
    if (old29)
        body.append(b.sliced(6));
    QByteArray lrc = toHex(QByteArray(1, static_cast<char>(AsciiLrc(body))));
    if (format.ascii == amLowerCase)
        lrc = lrc.toLower();
    q.framed = ':' + body + lrc + "\r\n";
    // Colon, two digits per byte, LRC and CR LF: 6 bytes make 17 characters. With function 29 just
    // the first 6 bytes are doubled, so a request of 10 bytes takes 1 + 12 + 4 + 2 + 2 = 21.
    q.requestLength = old29 ? request + 11 : 2 * request + 5;
    const int endCheck = format.endCheck ? 2 : 0;
    // The function 28 reply doubles only its first 3 bytes: 7 bytes take 1 + 6 + 4 + 2 = 13
    // characters. CR LF are counted only when they are checked, although the request is sent with
    // them either way.
    if (reply > 0)
        q.replyLength = (isOld28(q) ? reply + 6 : 2 * reply + 3) + endCheck;
    if (exception > 0)
        q.exceptionLength = format.endCheck ? 2 * exception + 3 : exception;
    return q;
}

int SendTimeMs(const SerialQuery& q, int baudrate)
{
    if (q.format.mode != tmRtu || q.format.version != pvGB19582_2008 || baudrate <= 0)
        return 0;
    // Counts 11 bits per character and adds the silence of 3.5 characters. 8 bytes at 9600 baud
    // give 11.5 * 11000 / 9600 = 13.2, rounded to 13 ms.
    return static_cast<int>(std::nearbyint((q.requestLength + 3.5) * 11 * 1000 / baudrate));
}

int FrameGapMs(const SerialQuery& q, int baudrate)
{
    if (q.format.mode != tmRtu || q.format.version != pvGB19582_2008 || baudrate <= 0)
        return 0;
    // 38500 is 3.5 characters * 11 bits * 1000 ms, so 9600 baud gives 4 ms. At high rates it
    // rounds down to 0: 115200 baud gives 0.33.
    return static_cast<int>(std::nearbyint(38500.0 / baudrate));
}

ReplyOutcome EvaluateSerialReply(const SerialQuery& q, QByteArrayView received, bool lineError)
{
    const bool standard = q.format.version == pvGB19582_2008;
    if (q.request.broadcast || q.replyLength == 0)
        return ReplyOutcome();
    if (standard) {
        if (received.isEmpty())
            return errorOutcome(ModbusErrorKind::NoReply);
        // Too short means shorter than both possible answers. When reading 2 words over RTU, 4
        // bytes are a bad frame, while 5 may be an exception and go on to the search.
        if (lineError || (received.size() < q.replyLength && received.size() < q.exceptionLength))
            return errorOutcome(ModbusErrorKind::BadFrame);
    } else if (received.size() < q.replyLength) {
        // The old format reports anything short of the full reply as no reply, and does not look
        // at lineError.
        return errorOutcome(ModbusErrorKind::NoReply);
    }
    auto frame = searchSerialFrame(q, received);
    if (!frame)
        return errorOutcome(ModbusErrorKind::BadFrame);
    return judgeFrame(q.request, std::move(*frame), q.format.version, MatchRules::Serial);
}

// Tells during reception whether a whole normal reply has arrived. m_from survives between calls
// so that places already ruled out are not checked again; the buffer may therefore only grow at
// its end while a scan runs. An exception reply does not complete the scan.
bool SerialReplyScanner::complete(const SerialQuery& q, QByteArrayView c)
{
    if (q.replyLength == 0)
        return !c.isEmpty();
    const bool ascii = q.format.mode == tmAscii;
    const int slave = q.request.slave();
    const int fc = q.request.function();
    // Every candidate has the same length, so the first one still short of it ends the scan.
    for (; m_from < c.size(); ++m_from) {
        const QByteArrayView rest = c.sliced(m_from);
        if (ascii) {
            if (rest[0] != ':')
                continue;
            // Returns without moving m_from, so this same candidate is tried again when more bytes
            // are there.
            if (rest.size() < q.replyLength)
                return false;
            if (asciiStartsHere(q, rest) && asciiCandidate(q, rest))
                return true;
        } else {
            if (at(rest, 1) != slave)
                continue;
            if (rest.size() < 2)
                return false;
            if (at(rest, 2) != fc)
                continue;
            if (rest.size() < q.replyLength)
                return false;
            // A candidate with a wrong CRC is passed over and the scan moves on, so a chance match
            // of slave and function in noise does not hide the real reply.
            if (rtuCandidate(rest, q.replyLength))
                return true;
        }
    }
    return false;
}

bool MatchReply(const ModbusRequest& r, QByteArrayView f, TProtocolVersion version, MatchRules rules,
                int* exceptionCode)
{
    const int fc = r.function();
    const int replyFc = at(f, 2);
    if (exceptionCode)
        *exceptionCode = -1;
    if (replyFc != fc) {
        if (replyFc == fc + 0x80 || rules == MatchRules::Tcp) {
            // A reply without a code byte still counts as an exception, with code 0, because -1
            // would turn it into a mismatch.
            if (exceptionCode)
                *exceptionCode = std::max(at(f, 3), 0);
        }
        return false;
    }
    const int N = r.word(5);
    const bool old = version == pvOldFormat;
    const bool tcp = rules == MatchRules::Tcp;
    switch (fc) {
    case 0x01: case 0x02:
        return at(f, 3) == ceil8(N);
    case 0x03: case 0x04:
        return at(f, 3) == 2 * N;
    case 0x05: case 0x06: case 0x0F: case 0x10:
        // Writes are confirmed by echoing bytes 3-6: the address, and the value or count.
        return bytesEqual(f, 3, r.bytes, 3, 4);
    case 0x6A:
        // The vendor-range codes from here on are compared only under certain rules; under the
        // others the function code alone is enough.
        return old && !tcp ? true : bytesEqual(f, 3, r.bytes, 3, 4);
    case 0xB0:
        return old || tcp ? bytesEqual(f, 3, r.bytes, 3, 4) : true;
    case 0x29: case 0x85:
        return old && !tcp ? bytesEqual(f, 3, r.bytes, 3, 4) : true;
    case 0x14: {
        // o counts the bytes after the reply's byte count. Each sub-response must give its length
        // as the data plus one type byte, and repeat the type requested. For one record of 2 words
        // the length byte is 5 and o ends at 6, which must equal byte 3.
        int o = 0;
        for (int i = 0; i < r.byte(3) / 7; ++i) {
            const int length = r.word(4 + 7 * i + 5);
            if (at(f, 4 + o) != 2 * length + 1 || at(f, 5 + o) != r.byte(4 + 7 * i))
                return false;
            o += 2 * length + 2;
        }
        return at(f, 3) == o;
    }
    case 0x15:
        return at(f, 3) == r.byte(3) && bytesEqual(f, 4, r.bytes, 4, r.byte(3));
    case 0x28:
        return old && !tcp ? N == at(f, 3) : true;
    case 0x83:
        return old && !tcp ? bytesEqual(f, 3, r.bytes, 3, 2) && wordAt(f, 5) == 2 * N : true;
    case 0xC3:
        // The length word covers two words that precede the data, hence the 4.
        return old && !tcp ? wordAt(f, 3) == 2 * N + 4 : true;
    default:
        return true;
    }
}

void FireFunctionEvent(const ModbusReplyEvents& e, const ModbusRequest& r, QByteArrayView f,
                       TProtocolVersion version)
{
    const auto slave = r.slave();
    // Fields the request does not have read as -1 and are raised to 0 before they are narrowed, so
    // they do not reach a handler as 65535.
    const auto start = static_cast<quint16>(std::max(r.word(3), 0));
    const int N = std::max(r.word(5), 0);
    auto bits = [&] {
        QVector<bool> values;
        for (int k = 0; k < N; ++k) {
            // The lowest bit of a byte comes first: bit k = 9 is bit 1 of byte 5. If the frame
            // ends early, the list ends with it.
            const int b = at(f, 4 + k / 8);
            if (b < 0)
                break;
            values.append((b >> (k % 8)) & 1);
        }
        return values;
    };
    auto fire10 = [&](const TF10ResponseEvent& ev) { fireIfSet(ev, slave, start, static_cast<quint16>(N)); };
    switch (r.function()) {
    case 0x01:
        fireIfSet(e.OnF01Response, slave, start, bits());
        break;
    case 0x02:
        fireIfSet(e.OnF02Response, slave, start, bits());
        break;
    case 0x03:
        fireIfSet(e.OnF03Response, slave, start, wordsFrom(f, 4, N));
        break;
    case 0x04:
        fireIfSet(e.OnF04Response, slave, start, wordsFrom(f, 4, N));
        break;
    case 0x05:
        fireIfSet(e.OnF05Response, slave, start, static_cast<quint16>(N));
        break;
    case 0x06:
        fireIfSet(e.OnF06Response, slave, start, static_cast<quint16>(N));
        break;
    case 0x0F: fire10(e.OnF0FResponse); break;
    case 0x10: fire10(e.OnF10Response); break;
    case 0x6A: fire10(e.OnF6AResponse); break;
    case 0xB0:
        if (version == pvOldFormat)
            fire10(e.OnFB0Response);
        break;
    case 0x14: {
        if (!e.OnF14Response)
            break;
        QVector<TFileSubResp> subs;
        // Byte 4 is the first sub-response's length and byte 5 its type, so the data starts at 6.
        // File and record numbers come from the request, because the reply does not repeat them.
        int pos = 6;
        for (int i = 0; i < r.byte(3) / 7; ++i) {
            const int s = 4 + 7 * i;
            const int length = std::max(r.word(s + 5), 0);
            subs.append({static_cast<quint8>(r.byte(s)), static_cast<quint16>(r.word(s + 1)),
                         static_cast<quint16>(r.word(s + 3)), wordsFrom(f, pos, length)});
            pos += 2 * length + 2;
        }
        e.OnF14Response(slave, subs);
        break;
    }
    case 0x15: {
        if (!e.OnF15Response)
            break;
        QVector<TFileSubResp> subs;
        const int end = 3 + std::max(r.byte(3), 0);
        // The records are read from the request. MatchReply has already required the reply to echo
        // them byte for byte, so both hold the same data.
        for (int s = 4; s + 6 <= end;) {
            const int length = std::max(r.word(s + 5), 0);
            subs.append({static_cast<quint8>(r.byte(s)), static_cast<quint16>(r.word(s + 1)),
                         static_cast<quint16>(r.word(s + 3)), wordsFrom(r.bytes, s + 7, length)});
            s += 7 + 2 * length;
        }
        e.OnF15Response(slave, subs);
        break;
    }
    default:
        break;
    }
}

// Returns true for each code it knows, even when no handler is set. That keeps the caller from
// passing the reply on to FireFunctionEvent as well.
bool FireOldFormatEvent(const OldFormatEvents& e, const ModbusRequest& r, QByteArrayView f)
{
    const auto slave = r.slave();
    const auto start = static_cast<quint16>(std::max(r.word(3), 0));
    const int N = std::max(r.word(5), 0);
    switch (r.function()) {
    case 0x28:
        // Both cuts are clamped to the frame's size, so a short reply gives fewer than N bytes
        // instead of a slice outside the frame.
        fireIfSet(e.OnF28Response, slave, start, f.sliced(std::min<qsizetype>(3, f.size())).first(std::min<qsizetype>(N, std::max<qsizetype>(f.size() - 3, 0))).toByteArray());
        return true;
    case 0x29:
        fireIfSet(e.OnF29Response, slave, start, static_cast<quint16>(N));
        return true;
    case 0x83:
        fireIfSet(e.OnF83Response, slave, start, wordsFrom(f, 7, N));
        return true;
    case 0x85:
        fireIfSet(e.OnF85Response, slave, start, static_cast<quint16>(N));
        return true;
    case 0x91:
        fireIfSet(e.OnF91Response);
        return true;
    case 0xC3:
        // Address and count are taken from the reply here, not from the request; they stand behind
        // the length word, and the data follows from byte 9.
        fireIfSet(e.OnFC3Response, slave, static_cast<quint16>(std::max(wordAt(f, 5), 0)),
                  static_cast<quint16>(std::max(wordAt(f, 7), 0)), wordsFrom(f, 9, N));
        return true;
    case 0xC4:
        fireIfSet(e.OnFC4Response, static_cast<quint8>(std::max(at(f, 3), 0)), static_cast<quint16>(std::max(wordAt(f, 4), 0)));
        return true;
    case 0xC5:
        return true;
    default:
        return false;
    }
}

void FireExceptionEvent(const ModbusReplyEvents& e, const ModbusRequest& r, int exceptionCode)
{
    // The handler that also receives the function code goes first; the simpler one is called only
    // when that one is not set.
    if (e.OnFExResponse)
        e.OnFExResponse(r.slave(), r.function(), exceptionCode);
    else if (e.OnExceptionResponse)
        e.OnExceptionResponse(r.slave(), exceptionCode);
}

void FireReplyEvents(const ReplyOutcome& out, const ModbusRequest& request, TProtocolVersion version,
                     const ModbusReplyEvents& events, const OldFormatEvents* oldEvents)
{
    // A reply handler that fails (a decoder meeting a text without a number) still lets the
    // query be accounted for; its error travels on afterwards.
    std::exception_ptr failure;
    try {
        switch (out.verdict) {
        case ReplyVerdict::Error:
            if (events.OnResponseError)
                events.OnResponseError();
            break;
        case ReplyVerdict::Exception:
            FireExceptionEvent(events, request, out.exceptionCode);
            break;
        case ReplyVerdict::Function:
            // The old format's handlers get the first chance. The functions both formats share are
            // turned down there and fall through to the common events.
            if (version != pvOldFormat || !oldEvents || !FireOldFormatEvent(*oldEvents, request, out.frame))
                FireFunctionEvent(events, request, out.frame, version);
            break;
        case ReplyVerdict::AfterOnly:
            break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (events.OnAfterResponse)
        events.OnAfterResponse();
    if (failure)
        std::rethrow_exception(failure);
}

namespace {

// Transaction, protocol and length words. The unit identifier is not counted here: it is the
// request's slave byte, so the frame behind the header has the same positions as a serial one.
constexpr int kMbapHeader = 6;

struct MbapHeader {
    int transactionId, protocolId, length;
};

std::optional<MbapHeader> headerAt(QByteArrayView v)
{
    if (v.size() < kMbapHeader)
        return std::nullopt;
    return MbapHeader{wordAt(v, 1), wordAt(v, 3), wordAt(v, 5)};
}

// Besides protocol 0, the length must at least cover unit and function. Without this test a stray
// length could make the callers skip far into unrelated bytes.
bool plausible(const MbapHeader& h) { return h.protocolId == 0 && h.length >= 2 && h.length <= 254; }

// Skips whole frames that carry another transaction identifier (late answers).
QByteArrayView skipStale(const TcpQuery& q, QByteArrayView c)
{
    // Stops at the query's own identifier, or at bytes that are not a whole plausible frame, and
    // returns the rest for the caller to judge. A late answer with length 5 is skipped as 11
    // bytes.
    for (;;) {
        const auto h = headerAt(c);
        if (!h || h->transactionId == q.transactionId || !plausible(*h) || c.size() < kMbapHeader + h->length)
            return c;
        c = c.sliced(kMbapHeader + h->length);
    }
}

// The header check: the reply starts at the head of c. Gives the PDU frame (unit first).
std::optional<QByteArray> checkTcpHeader(const TcpQuery& q, QByteArrayView c)
{
    const int fc = q.request.function();
    if (c.size() < 8 || !bytesEqual(c, 1, q.framed, 1, 4) || at(c, 7) != at(q.framed, 7))
        return std::nullopt;
    int expected = 0;
    if (at(c, 8) == fc)
        expected = q.replyLength;
    else if (at(c, 8) == fc + 0x80)
        expected = q.exceptionLength;
    else
        return std::nullopt;
    // The header's length must agree with the expected one: reading 2 words expects 13 bytes in
    // all and a length field of 7. The lower bound also refuses an expected length of 0. Bytes
    // after the frame are ignored.
    if (expected < 8 || c.size() < expected || wordAt(c, 5) != expected - kMbapHeader)
        return std::nullopt;
    return c.sliced(kMbapHeader, expected - kMbapHeader).toByteArray();
}

} // namespace

TcpQuery BuildTcpQuery(QByteArrayView text, TProtocolVersion version, bool autoMsgId, int& transactionId)
{
    TcpQuery q;
    q.version = version;
    const auto parsed =
        ParseRequestText(text, version == pvGB19582_2008 ? RequestRows::Standard : RequestRows::OldTcp);
    if (!parsed) {
        q.framed = NullQueryText();
        q.requestLength = 1;
        q.transactionId = transactionId;
        return q;
    }
    // The caller's counter is updated in place and goes from 0xFFFF back to 0. Without automatic
    // numbering it is set to 0. A text that failed to parse has returned before this and leaves
    // the counter alone.
    transactionId = autoMsgId ? (transactionId + 1 > 0xFFFF ? 0 : transactionId + 1) : 0;
    q.nullQuery = false;
    q.transactionId = transactionId;
    q.request = *parsed;
    const int length = static_cast<int>(q.request.bytes.size());
    q.framed.reserve(kMbapHeader + length);
    // Three words, high byte first. For a 6-byte request the length word is 6 and the whole query
    // is 12 bytes.
    for (int v : {transactionId, 0, length}) {
        q.framed.append(static_cast<char>(v >> 8 & 0xFF));
        q.framed.append(static_cast<char>(v & 0xFF));
    }
    q.framed.append(q.request.bytes);
    q.requestLength = length + kMbapHeader;
    q.replyLength = q.request.replyLength > 0 ? q.request.replyLength + kMbapHeader : 0;
    q.exceptionLength = q.request.exceptionLength > 0 ? q.request.exceptionLength + kMbapHeader : 0;
    return q;
}

ReplyOutcome EvaluateTcpReply(const TcpQuery& q, QByteArrayView received)
{
    const bool standard = q.version == pvGB19582_2008;
    if (q.request.broadcast || q.replyLength == 0)
        return ReplyOutcome();
    const QByteArrayView c = skipStale(q, received);
    // Tested after the late answers are skipped, so a buffer holding nothing but those counts as
    // no reply.
    if (c.isEmpty())
        return errorOutcome(ModbusErrorKind::NoReply);
    if (standard ? c.size() < 8 && c.size() < q.exceptionLength : c.size() < 8)
        return errorOutcome(standard ? ModbusErrorKind::BadFrame : ModbusErrorKind::NoReply);
    auto frame = checkTcpHeader(q, c);
    if (!frame)
        return errorOutcome(ModbusErrorKind::BadFrame);
    ReplyOutcome out = judgeFrame(q.request, std::move(*frame), q.version, MatchRules::Tcp);
    // The network master's old format reports an exception as an error of kind 4.
    if (!standard && out.verdict == ReplyVerdict::Exception)
        out.verdict = ReplyVerdict::Error;
    return out;
}

bool TcpReplyComplete(const TcpQuery& q, QByteArrayView received)
{
    if (q.replyLength == 0)
        return !received.isEmpty();
    const QByteArrayView c = skipStale(q, received);
    const auto h = headerAt(c);
    // Answers true only for the normal reply with the exact announced length; an exception leaves
    // it false, and EvaluateTcpReply is what recognises one.
    return h && c.size() >= q.replyLength && bytesEqual(c, 1, q.framed, 1, 4) && at(c, 7) == at(q.framed, 7)
        && at(c, 8) == q.request.function() && h->length == q.replyLength - kMbapHeader;
}

// True when the buffer divides into whole plausible frames with nothing left over, whatever their
// transaction identifiers. An empty buffer counts as in step; a frame cut off at the end does not.
bool MbapStreamInStep(QByteArrayView c)
{
    while (!c.isEmpty()) {
        const auto h = headerAt(c);
        if (!h || !plausible(*h) || c.size() < kMbapHeader + h->length)
            return false;
        c = c.sliced(kMbapHeader + h->length);
    }
    return true;
}
