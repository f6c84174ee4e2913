/*
 * Plays a Modbus slave for tests on a thread of its own. A start function opens the socket or
 * pseudo-terminal and only then starts the thread, whose serve loop cuts the incoming bytes into
 * whole requests. handleRequest() decides what becomes of each: renderReply() lets libmodbus work
 * on the register map, record() logs the request, and writeReply() sends the answer; the raw mode
 * puts its handler in place of the first two steps. Settings, map and log are shared with the
 * test's thread under m_mutex, while atomic flags and a wake pipe interrupt the loop.
 */
#include "tests/support/ModbusSlave.h"

#include <modbus/modbus.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

namespace {

// Reads what a client sent, with the moment its bytes reached the socket when the kernel
// time-stamped them (SO_TIMESTAMPNS, on the real-time clock), carried over to the steady clock
// by the clocks' offset now. Without a time stamp: now.
ssize_t receiveStamped(int fd, char* buf, size_t size, std::chrono::steady_clock::time_point& reached)
{
    iovec part{buf, size};
    // Ancillary data must be aligned as cmsghdr is; the room is for one time stamp.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(fd, &message, 0);
    // Taken right after the read, this is the answer whenever no believable stamp is found below.
    reached = std::chrono::steady_clock::now();
    if (n <= 0)
        return n;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS)
            continue;
        // Both clocks are read now, and the stamp's age on the real-time clock is taken off the
        // steady one: a stamp 3 ms old gives the steady time of 3 ms ago.
        timespec stamp{}, real{}, steady{};
        std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
        ::clock_gettime(CLOCK_REALTIME, &real);
        ::clock_gettime(CLOCK_MONOTONIC, &steady);
        const auto ns = [](const timespec& t) { return std::chrono::nanoseconds(qint64(t.tv_sec) * 1000000000 + t.tv_nsec); };
        const auto ago = ns(real) - ns(stamp);
        // steady_clock is CLOCK_MONOTONIC; a stamp from the future (the real-time clock set
        // meanwhile) or of long ago is not believed.
        if (ago >= std::chrono::nanoseconds(0) && ago < std::chrono::seconds(1))
            reached = std::chrono::steady_clock::time_point(std::chrono::duration_cast<std::chrono::steady_clock::duration>(ns(steady) - ago));
    }
    return n;
}

// The CRC of Modbus RTU: start value 0xFFFF, polynomial 0xA001 (bit-reversed), lowest bit first.
uint16_t crc16(const uint8_t* data, int length)
{
    uint16_t crc = 0xFFFF;
    for (int i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

bool crcMatches(const QByteArray& frame, int length)
{
    // The shortest frame is address, function and two CRC bytes.
    if (length < 4 || frame.size() < length)
        return false;
    const auto* p = reinterpret_cast<const uint8_t*>(frame.constData());
    const uint16_t crc = crc16(p, length - 2);
    // The CRC travels low byte first: 01 03 00 00 00 01 has the CRC 0x0A84 and is followed by 84
    // 0A.
    return p[length - 2] == (crc & 0xFF) && p[length - 1] == (crc >> 8);
}

// Length of a whole RTU request at the head of the buffer, 0 when more bytes are needed,
// -1 when the head cannot be a request of this function.
int rtuRequestLength(const QByteArray& b)
{
    if (b.size() < 2)
        return 0;
    const auto fc = static_cast<uint8_t>(b[1]);
    int length = 0;
    switch (fc) {
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06:
        // Address, function, two 16-bit fields and the CRC: 1 + 1 + 4 + 2.
        length = 8;
        break;
    case 0x0F: case 0x10:
        // Byte 6 holds the count of data bytes, so the length is unknown until seven bytes are in.
        if (b.size() < 7)
            return 0;
        // Seven bytes before the data and two of CRC after it: writing two registers carries 4
        // data bytes and makes 13.
        length = 9 + static_cast<uint8_t>(b[6]);
        break;
    default:
        // Other functions: the shortest prefix whose CRC holds.
        for (int n = 4; n <= b.size(); ++n)
            if (crcMatches(b, n))
                return n;
        // An RTU frame has at most 256 bytes, so waiting for more cannot help.
        return b.size() >= 256 ? -1 : 0;
    }
    if (b.size() < length)
        return 0;
    // With enough bytes and a wrong CRC the head is no request; servePty() then drops a byte and
    // tries again.
    return crcMatches(b, length) ? length : -1;
}

void sleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

ModbusSlave::ModbusSlave(Transport t) : m_transport(t)
{
    // 0x10000 entries in each table, so every 16-bit address exists and libmodbus does not refuse
    // one as out of range.
    m_map = modbus_mapping_new(0x10000, 0x10000, 0x10000, 0x10000);
    if (::pipe(m_wakePipe) != 0)
        m_wakePipe[0] = m_wakePipe[1] = -1;
}

ModbusSlave::~ModbusSlave()
{
    // The thread must have ended before the map is freed, since it renders replies from it.
    stop();
    if (m_map)
        modbus_mapping_free(m_map);
    for (int fd : {m_wakePipe[0], m_wakePipe[1]})
        if (fd >= 0)
            ::close(fd);
}

std::unique_ptr<ModbusSlave> ModbusSlave::startTcp(uint16_t port)
{
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<ModbusSlave> slave(new ModbusSlave(Transport::Tcp));
    // On failure the destructor closes whatever was opened; the thread has not been started yet.
    if (!slave->openTcp(port))
        return nullptr;
    // Started last, so the thread finds its sockets ready and port() is already settled for the
    // caller.
    slave->m_thread = std::thread([s = slave.get()] { s->run(); });
    return slave;
}

std::unique_ptr<ModbusSlave> ModbusSlave::startRtu()
{
    std::unique_ptr<ModbusSlave> slave(new ModbusSlave(Transport::Rtu));
    if (!slave->openPty())
        return nullptr;
    slave->m_thread = std::thread([s = slave.get()] { s->run(); });
    return slave;
}

std::unique_ptr<ModbusSlave> ModbusSlave::startRawPty(RawHandler handler)
{
    std::unique_ptr<ModbusSlave> slave(new ModbusSlave(Transport::RawPty));
    // Set before the thread starts, which then reads the handler without a lock.
    slave->m_raw = std::move(handler);
    if (!slave->openPty())
        return nullptr;
    slave->m_thread = std::thread([s = slave.get()] { s->run(); });
    return slave;
}

bool ModbusSlave::openTcp(uint16_t port)
{
    // This context never connects. It only gives libmodbus the TCP framing for renderReply();
    // listening and reading are done on sockets of our own.
    m_ctx = modbus_new_tcp("127.0.0.1", port);
    if (!m_ctx)
        return false;
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listenFd < 0)
        return false;
    int yes = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The system time-stamps what reaches the sockets from now on (the accepted ones ask too;
    // asked here, before a client connects, the stamps are on by the time requests come).
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_TIMESTAMPNS, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || ::listen(m_listenFd, 16) != 0)
        return false;
    // With port 0 the system has picked one; the bound address tells which.
    socklen_t len = sizeof addr;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    return true;
}

bool ModbusSlave::openPty()
{
    char name[256] = {};
    // The slave end stays open here until stop(). On Linux a read from the master fails while
    // nobody holds the slave end, which would happen before a client opens it and after it closes
    // it.
    if (::openpty(&m_ptyMaster, &m_ptySlave, name, nullptr, nullptr) != 0)
        return false;
    // Raw mode keeps the terminal from echoing bytes or translating line ends, either of which
    // would damage binary frames.
    termios tio{};
    ::tcgetattr(m_ptySlave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(m_ptySlave, TCSANOW, &tio);
    ::fcntl(m_ptyMaster, F_SETFL, ::fcntl(m_ptyMaster, F_GETFL) | O_NONBLOCK);
    m_devicePath = QString::fromLocal8Bit(name);
    // The device is never opened; the context serves for RTU framing alone.
    m_ctx = modbus_new_rtu("/dev/null", 19200, 'N', 8, 1);
    return m_ctx != nullptr;
}

void ModbusSlave::stop()
{
    // Calling stop() again does no harm: the thread is no longer joinable, the descriptors are -1
    // and the context is null. The register map stays, so a test can still read it afterwards.
    if (m_thread.joinable()) {
        m_stop = true;
        // Ends a select() in progress, so that the join need not wait for its timeout.
        if (m_wakePipe[1] >= 0)
            (void)!::write(m_wakePipe[1], "x", 1);
        // The thread uses the descriptors and the context, so they are released only after it has
        // ended.
        m_thread.join();
    }
    for (int fd : m_clients)
        ::close(fd);
    m_clients.clear();
    for (int* fd : {&m_listenFd, &m_ptyMaster, &m_ptySlave}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    if (m_ctx) {
        modbus_free(m_ctx);
        m_ctx = nullptr;
    }
}

void ModbusSlave::run()
{
    switch (m_transport) {
    case Transport::Tcp: serveTcp(); break;
    case Transport::Rtu: servePty(); break;
    case Transport::RawPty: serveRaw(); break;
    }
}

void ModbusSlave::serveTcp()
{
    // Bytes not yet made into a request, by socket: TCP may split one request over several reads
    // or deliver several in one.
    std::map<int, QByteArray> pending;
    std::map<int, std::chrono::steady_clock::time_point> firstReached;
    // The ordinal of the connection each client socket was accepted as.
    std::map<int, int> ordinal;
    while (!m_stop) {
        // exchange() takes the order and clears it in one step, so one call drops the clients
        // once.
        if (m_dropClients.exchange(false)) {
            const bool reset = m_resetClients.exchange(false);
            for (int fd : m_clients) {
                if (reset) {
                    // Lingering for zero seconds makes close() send a reset instead of an orderly
                    // end of stream.
                    const linger abortive{1, 0};
                    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
                }
                ::close(fd);
            }
            m_clients.clear();
            // The system may give a closed descriptor's number to the next client, which must not
            // inherit old bytes.
            pending.clear();
        }
        // select() overwrites the set, so it is built anew each round.
        fd_set set;
        FD_ZERO(&set);
        FD_SET(m_listenFd, &set);
        FD_SET(m_wakePipe[0], &set);
        int top = std::max(m_listenFd, m_wakePipe[0]);
        for (int fd : m_clients) {
            FD_SET(fd, &set);
            top = std::max(top, fd);
        }
        // Without a wake byte, m_stop and m_dropClients are looked at again after 50 ms at the
        // latest while the line is quiet.
        timeval tv{0, 50000};
        if (::select(top + 1, &set, nullptr, nullptr, &tv) <= 0)
            continue;
        if (FD_ISSET(m_wakePipe[0], &set)) {
            char c;
            (void)!::read(m_wakePipe[0], &c, 1);
        }
        if (FD_ISSET(m_listenFd, &set)) {
            const int fd = ::accept(m_listenFd, nullptr, nullptr);
            if (fd >= 0) {
                const int on = 1;
                ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
                // The new socket is not in the set select() has filled, so its first read comes in
                // the next round.
                m_clients.push_back(fd);
                // Overwrites what an earlier connection with the same descriptor number left
                // behind.
                ordinal[fd] = ++m_connections;
            }
        }
        for (auto it = m_clients.begin(); it != m_clients.end();) {
            const int fd = *it;
            if (!FD_ISSET(fd, &set)) {
                ++it;
                continue;
            }
            char buf[1024];
            std::chrono::steady_clock::time_point reached;
            const ssize_t n = receiveStamped(fd, buf, sizeof buf, reached);
            // 0 is the end of the stream, a negative value an error; either way the connection is
            // over, and a half-received request goes unrecorded.
            if (n <= 0) {
                ::close(fd);
                pending.erase(fd);
                firstReached.erase(fd);
                it = m_clients.erase(it);
                continue;
            }
            QByteArray& b = pending[fd];
            // A request reached the slave with its first bytes.
            if (b.isEmpty())
                firstReached[fd] = reached;
            b.append(buf, static_cast<int>(n));
            bool broken = false;
            // Seven bytes make the MBAP header; its length field, high byte first, counts what
            // follows it, from the unit address on. A register read has length 6, so the whole
            // request is 6 + 6 = 12 bytes.
            while (b.size() >= 7) {
                const int length = (static_cast<uint8_t>(b[4]) << 8) | static_cast<uint8_t>(b[5]);
                // At least unit address and function, at most the unit address and 253 bytes of
                // function and data.
                if (length < 2 || length > 254) {
                    broken = true;
                    break;
                }
                if (b.size() < 6 + length)
                    break;
                // Copied out before the buffer shrinks, as handleRequest() gets a pointer to these
                // bytes.
                const QByteArray adu = b.left(6 + length);
                b.remove(0, 6 + length);
                // Runs to its end here, reply delay included, so meanwhile the other clients wait.
                handleRequest(fd, reinterpret_cast<const uint8_t*>(adu.constData()), adu.size(), firstReached[fd],
                              ordinal[fd]);
                // The bytes left came with the last read.
                firstReached[fd] = reached;
            }
            // What is left in the buffer is recorded before its entry is erased, because b refers
            // to that entry.
            if (broken) {
                // A real slave drops a connection that speaks no MBAP.
                record(b, std::chrono::steady_clock::now(), std::chrono::steady_clock::now(), ordinal[fd]);
                ::close(fd);
                pending.erase(fd);
                it = m_clients.erase(it);
                continue;
            }
            ++it;
        }
    }
}

void ModbusSlave::servePty()
{
    QByteArray b;
    auto lastByte = std::chrono::steady_clock::now();
    while (!m_stop) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(m_ptyMaster, &set);
        FD_SET(m_wakePipe[0], &set);
        timeval tv{0, 20000};
        const int top = std::max(m_ptyMaster, m_wakePipe[0]);
        // A timeout does not skip the rest of the round: the check for leftover bytes below has to
        // run while the line is silent.
        const int ready = ::select(top + 1, &set, nullptr, nullptr, &tv);
        if (ready > 0 && FD_ISSET(m_wakePipe[0], &set)) {
            char c;
            (void)!::read(m_wakePipe[0], &c, 1);
        }
        if (ready > 0 && FD_ISSET(m_ptyMaster, &set)) {
            char buf[1024];
            const ssize_t n = ::read(m_ptyMaster, buf, sizeof buf);
            if (n > 0) {
                b.append(buf, static_cast<int>(n));
                lastByte = std::chrono::steady_clock::now();
            }
        }
        while (!b.isEmpty()) {
            const int length = rtuRequestLength(b);
            // An unfinished request stays in the buffer for the next read.
            if (length == 0)
                break;
            // Bytes dropped here do not reach the request log.
            if (length < 0) {
                // Noise or a broken frame: drop one byte and look again, as a slave resyncs.
                b.remove(0, 1);
                continue;
            }
            const QByteArray adu = b.left(length);
            b.remove(0, length);
            handleRequest(m_ptyMaster, reinterpret_cast<const uint8_t*>(adu.constData()), adu.size());
        }
        // Bytes left over after a long silence are no request at all.
        if (!b.isEmpty() && std::chrono::steady_clock::now() - lastByte > std::chrono::milliseconds(200)) {
            // Keeps the remains visible to the test, and clearing them lets the next request start
            // on an empty buffer.
            record(b);
            b.clear();
        }
    }
}

void ModbusSlave::serveRaw()
{
    QByteArray b;
    while (!m_stop) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(m_ptyMaster, &set);
        FD_SET(m_wakePipe[0], &set);
        timeval tv{0, 20000};
        const int top = std::max(m_ptyMaster, m_wakePipe[0]);
        if (::select(top + 1, &set, nullptr, nullptr, &tv) <= 0)
            continue;
        if (FD_ISSET(m_wakePipe[0], &set)) {
            char c;
            (void)!::read(m_wakePipe[0], &c, 1);
        }
        if (!FD_ISSET(m_ptyMaster, &set))
            continue;
        char buf[1024];
        const ssize_t n = ::read(m_ptyMaster, buf, sizeof buf);
        if (n <= 0)
            continue;
        b.append(buf, static_cast<int>(n));
        // The handler sees everything gathered since the last whole frame, not just the newest
        // block. Without a handler each block is recorded and left unanswered.
        std::optional<QByteArray> reply = m_raw ? m_raw(b) : std::optional<QByteArray>(QByteArray());
        if (!reply)
            continue;
        // The whole buffer counts as one frame, so bytes read beyond the frame's end are recorded
        // and cleared with it.
        record(b);
        b.clear();
        if (!reply->isEmpty())
            writeReply(m_ptyMaster, *reply);
    }
}

void ModbusSlave::handleRequest(int fd, const uint8_t* request, int length,
                                std::optional<std::chrono::steady_clock::time_point> reached, int connection)
{
    const auto arrived = std::chrono::steady_clock::now();
    const QByteArray adu(reinterpret_cast<const char*>(request), length);
    // Index of the function code: after the 7-byte MBAP header over TCP, after the address over
    // RTU. The byte before it is the slave address in both.
    const int header = m_transport == Transport::Tcp ? 7 : 1;
    const int address = request[header - 1];

    bool silent;
    int exception;
    // The rules and the filter are copied under the lock and called without it, so one that calls
    // a setter, which takes the same mutex, does not deadlock.
    ReplyFilter filter;
    SilenceRule silenceRule;
    ExceptionRule exceptionRule;
    std::optional<Fault> fault;
    {
        std::lock_guard lock(m_mutex);
        // Address 0, the Modbus broadcast, passes even when the served set does not name it.
        silent = m_silent || m_silentAddresses.count(address)
            || (!m_served.empty() && !m_served.count(address) && address != 0);
        silenceRule = m_silenceRule;
        exceptionRule = m_exceptionRule;
        exception = m_exception;
        filter = m_filter;
        // Function, start and count take five bytes. Over RTU, 01 03 00 10 00 02 looks for a fault
        // under address 1, start 16, count 2.
        if (length >= header + 5 && request[header] == 0x03) {
            const auto found = m_blockFaults.find({address, (request[header + 1] << 8) | request[header + 2],
                                                   (request[header + 3] << 8) | request[header + 4]});
            if (found != m_blockFaults.end())
                fault = found->second;
        }
    }
    if (fault && fault->kind == BlockFault::Ignore)
        silent = true;
    if (!silent && silenceRule && silenceRule(adu))
        silent = true;
    // The block's own code replaces the general one, and a non-zero answer of the exception rule
    // below replaces both.
    if (fault && fault->kind == BlockFault::Exception)
        exception = fault->exceptionCode;
    if (!silent && exceptionRule)
        if (const int code = exceptionRule(adu))
            exception = code;
    QByteArray reply;
    // A silent request never reaches libmodbus, so a write in it leaves the registers unchanged.
    if (!silent)
        reply = renderReply(request, length, exception);
    // Over RTU the check sum no longer fits; over TCP, which has none, the byte count does not.
    if (fault && fault->kind == BlockFault::Garble && !reply.isEmpty()) {
        // Over TCP, index 8 follows the header and the function code: the byte count of a read
        // reply. Over RTU it is the last CRC byte.
        const qsizetype at = m_transport == Transport::Tcp ? 8 : reply.size() - 1;
        if (at < reply.size())
            reply[at] = static_cast<char>(reply[at] ^ 0x5A);
    }
    // Also called for silent requests, with an empty reply, so a filter can answer them; an empty
    // replacement suppresses the answer.
    if (filter) {
        if (auto replaced = filter(adu, reply))
            reply = *replaced;
    }
    // Record after the reply is rendered, so a test that waits for the request sees the
    // registers a write has changed.
    record(adu, arrived, reached.value_or(arrived), connection);
    // Sent after recording, so waitForRequests() may return before the reply, or its delay, is
    // through.
    if (!reply.isEmpty())
        writeReply(fd, reply);
}

QByteArray ModbusSlave::renderReply(const uint8_t* request, int length, int exceptionCode)
{
    // The meters' private write function 6A, in the standard format, has the layout of 10 and is
    // answered as 10 is, under its own code: libmodbus renders it as 10. (B0 goes in the maker's
    // older format, which only the raw mode speaks.)
    const int header = m_transport == Transport::Tcp ? 7 : 1;
    const uint8_t function = length > header ? request[header] : 0;
    // An exception needs no disguise: libmodbus forms its function code from the request's own.
    const bool privateWrite = !exceptionCode && function == 0x6A;
    // Declared out here because request points into it until the reply is rendered.
    QByteArray asTen;
    if (privateWrite) {
        asTen = QByteArray(reinterpret_cast<const char*>(request), length);
        asTen[header] = char(0x10);
        request = reinterpret_cast<const uint8_t*>(asTen.constData());
    }
    // libmodbus writes its reply to the context's socket: lend it one end of a socket pair
    // and read the rendered bytes from the other.
    int pair[2];
    // Without a socket pair the reply is empty, and the request goes unanswered.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        return {};
    modbus_set_socket(m_ctx, pair[0]);
    {
        // libmodbus reads and writes the map here, which the test's thread may be using through
        // the register functions.
        std::lock_guard lock(m_mutex);
        if (exceptionCode)
            modbus_reply_exception(m_ctx, request, static_cast<unsigned>(exceptionCode));
        else
            modbus_reply(m_ctx, request, length, m_map);
    }
    // Takes the borrowed socket away from the context before it is closed. Shutting down the
    // writing side then gives the read loop below its end of stream.
    modbus_set_socket(m_ctx, -1);
    ::shutdown(pair[0], SHUT_WR);
    QByteArray reply;
    char buf[1024];
    ssize_t n;
    while ((n = ::read(pair[1], buf, sizeof buf)) > 0)
        reply.append(buf, static_cast<int>(n));
    ::close(pair[0]);
    ::close(pair[1]);
    // The reply goes back under the code the client used. Over RTU the CRC covers that byte, so it
    // is computed again over all but the last two bytes.
    if (privateWrite && reply.size() > header && uint8_t(reply[header]) == 0x10) {
        reply[header] = char(function);
        if (m_transport != Transport::Tcp && reply.size() >= 4) {
            const uint16_t crc = crc16(reinterpret_cast<const uint8_t*>(reply.constData()), int(reply.size()) - 2);
            reply[reply.size() - 2] = char(crc & 0xFF);
            reply[reply.size() - 1] = char(crc >> 8);
        }
    }
    std::lock_guard lock(m_mutex);
    // Done before handleRequest() calls the filter, so a filter is handed the corrupted bytes.
    if (m_corrupt && !reply.isEmpty())
        reply[reply.size() - 1] = static_cast<char>(reply[reply.size() - 1] ^ 0x5A);
    return reply;
}

void ModbusSlave::writeReply(int fd, QByteArray reply)
{
    int delay, chunk;
    {
        // Only the settings are read under the lock; sleeping with it held would block the test's
        // thread in every setter.
        std::lock_guard lock(m_mutex);
        delay = m_delayMs;
        chunk = m_chunk;
    }
    sleepMs(delay);
    // Zero means one piece. A chunk of 4 sends 10 bytes as 4, 4 and 2, with a pause after the
    // first two pieces and none after the last.
    if (chunk <= 0)
        chunk = reply.size();
    for (int pos = 0; pos < reply.size(); pos += chunk) {
        const int n = std::min<int>(chunk, reply.size() - pos);
        // The client may have gone by now; without MSG_NOSIGNAL the write would raise SIGPIPE and
        // end the test program.
        if (m_transport == Transport::Tcp)
            (void)!::send(fd, reply.constData() + pos, n, MSG_NOSIGNAL);
        else
            (void)!::write(fd, reply.constData() + pos, n);
        if (pos + n < reply.size())
            sleepMs(2);
    }
}

void ModbusSlave::record(const QByteArray& request, std::chrono::steady_clock::time_point arrived)
{
    // For requests without a time stamp or connection: reached equals arrived, and the connection
    // is 0.
    record(request, arrived, arrived);
}

void ModbusSlave::record(const QByteArray& request, std::chrono::steady_clock::time_point arrived,
                         std::chrono::steady_clock::time_point reached, int connection)
{
    {
        // The four lists grow together under one lock, so an index means the same request in each
        // of them.
        std::lock_guard lock(m_mutex);
        m_requests.append(request);
        m_requestTimes.push_back(arrived);
        m_requestReachedTimes.push_back(reached);
        m_requestConnections.push_back(connection);
    }
    // Wakes waitForRequests() after the lock is released, so the waiting thread can take it at
    // once.
    m_recorded.notify_all();
}

void ModbusSlave::setHoldingRegisters(int address, const std::vector<uint16_t>& values)
{
    std::lock_guard lock(m_mutex);
    // Values past 0xFFFF are dropped without wrapping round: four values at 0xFFFE store two.
    for (size_t i = 0; i < values.size() && address + i < 0x10000; ++i)
        m_map->tab_registers[address + i] = values[i];
}

void ModbusSlave::setInputRegisters(int address, const std::vector<uint16_t>& values)
{
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < values.size() && address + i < 0x10000; ++i)
        m_map->tab_input_registers[address + i] = values[i];
}

void ModbusSlave::setCoils(int address, const std::vector<bool>& values)
{
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < values.size() && address + i < 0x10000; ++i)
        m_map->tab_bits[address + i] = values[i] ? 1 : 0;
}

void ModbusSlave::setDiscreteInputs(int address, const std::vector<bool>& values)
{
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < values.size() && address + i < 0x10000; ++i)
        m_map->tab_input_bits[address + i] = values[i] ? 1 : 0;
}

std::vector<uint16_t> ModbusSlave::holdingRegisters(int address, int count) const
{
    std::lock_guard lock(m_mutex);
    std::vector<uint16_t> out;
    // Stops at the end of the map, so the result can be shorter than count.
    for (int i = 0; i < count && address + i < 0x10000; ++i)
        out.push_back(m_map->tab_registers[address + i]);
    return out;
}

bool ModbusSlave::coil(int address) const
{
    std::lock_guard lock(m_mutex);
    // The mask keeps the index inside the table: 0x10000 reads coil 0.
    return m_map->tab_bits[address & 0xFFFF] != 0;
}

void ModbusSlave::setServedAddresses(std::set<int> addresses)
{
    std::lock_guard lock(m_mutex);
    m_served = std::move(addresses);
}

void ModbusSlave::setSilentAddresses(std::set<int> addresses)
{
    // The new set replaces the old one; an empty set lifts the silence.
    std::lock_guard lock(m_mutex);
    m_silentAddresses = std::move(addresses);
}

void ModbusSlave::setSilent(bool silent)
{
    std::lock_guard lock(m_mutex);
    m_silent = silent;
}

void ModbusSlave::setReplyDelayMs(int ms)
{
    std::lock_guard lock(m_mutex);
    m_delayMs = ms;
}

void ModbusSlave::setExceptionCode(int code)
{
    // Applies from the next request whose settings are read; one already being served keeps its
    // copy.
    std::lock_guard lock(m_mutex);
    m_exception = code;
}

void ModbusSlave::setCorruptReplies(bool corrupt)
{
    std::lock_guard lock(m_mutex);
    m_corrupt = corrupt;
}

void ModbusSlave::setReplyChunkSize(int bytes)
{
    std::lock_guard lock(m_mutex);
    m_chunk = bytes;
}

void ModbusSlave::setReplyFilter(ReplyFilter filter)
{
    std::lock_guard lock(m_mutex);
    m_filter = std::move(filter);
}

void ModbusSlave::setSilenceRule(SilenceRule rule)
{
    std::lock_guard lock(m_mutex);
    m_silenceRule = std::move(rule);
}

void ModbusSlave::setExceptionRule(ExceptionRule rule)
{
    std::lock_guard lock(m_mutex);
    m_exceptionRule = std::move(rule);
}

void ModbusSlave::setBlockFault(int address, int start, int count, BlockFault fault, int exceptionCode)
{
    std::lock_guard lock(m_mutex);
    // A second fault for the same address, start and count replaces the first. The block must
    // match exactly: a read of part of it is served as usual.
    m_blockFaults[{address, start, count}] = {fault, exceptionCode};
}

void ModbusSlave::clearBlockFaults()
{
    std::lock_guard lock(m_mutex);
    m_blockFaults.clear();
}

QList<QByteArray> ModbusSlave::requests() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy, which requests coming later do not change.
    return m_requests;
}

std::vector<std::chrono::steady_clock::time_point> ModbusSlave::requestTimes() const
{
    std::lock_guard lock(m_mutex);
    return m_requestTimes;
}

std::vector<std::chrono::steady_clock::time_point> ModbusSlave::requestReachedTimes() const
{
    std::lock_guard lock(m_mutex);
    return m_requestReachedTimes;
}

std::vector<int> ModbusSlave::requestConnections() const
{
    std::lock_guard lock(m_mutex);
    return m_requestConnections;
}

void ModbusSlave::clearRequests()
{
    // All four are emptied together to keep their indexes in step. waitForRequests() counts from
    // zero again, while connection ordinals go on.
    std::lock_guard lock(m_mutex);
    m_requests.clear();
    m_requestTimes.clear();
    m_requestReachedTimes.clear();
    m_requestConnections.clear();
}

bool ModbusSlave::waitForRequests(int n, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // The condition is checked first, so enough earlier requests return at once. The mutex is
    // released while waiting, which lets the slave's thread record; false means the time ran out.
    return m_recorded.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [&] { return m_requests.size() >= n; });
}

void ModbusSlave::resetClientConnections()
{
    // Set before the drop order: the slave's thread takes that one first and then looks at this
    // flag, so the other order could end in a plain close.
    m_resetClients = true;
    closeClientConnections();
}

void ModbusSlave::closeClientConnections()
{
    // The slave's thread owns the client list and does the closing, so this call returns before
    // the connections are necessarily gone. The flag is set before the wake byte, so the woken
    // loop finds it.
    m_dropClients = true;
    if (m_wakePipe[1] >= 0)
        (void)!::write(m_wakePipe[1], "x", 1);
}
