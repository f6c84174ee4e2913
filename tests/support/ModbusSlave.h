#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

struct _modbus;
struct _modbus_mapping_t;

// A meter stand-in for tests: a libmodbus slave on its own thread that serves a register map
// over TCP on 127.0.0.1 or over RTU on a pseudo-terminal pair, and records every request it gets.
//
// Replies are rendered by libmodbus (the meters' private write 6A as the 10 it is framed like),
// then handed to the line as the test asks: at once, late, not at all, as an exception,
// corrupted, or replaced by bytes of the test's own.
// A raw pseudo-terminal mode hands every received block to a handler instead of libmodbus,
// for frames libmodbus does not speak (the old private format).
class ModbusSlave {
public:
    enum class Transport { Tcp, Rtu, RawPty };

    // Handler of the raw mode: the bytes received so far for the current frame; return the
    // bytes to write back (possibly empty) once the frame is whole, or nullopt to wait for more.
    using RawHandler = std::function<std::optional<QByteArray>(const QByteArray& received)>;
    // Replaces the rendered reply of one request (whole ADU as received, reply as rendered);
    // nullopt keeps the rendered reply.
    using ReplyFilter = std::function<std::optional<QByteArray>(const QByteArray& request, const QByteArray& reply)>;

    ~ModbusSlave();
    ModbusSlave(const ModbusSlave&) = delete;
    ModbusSlave& operator=(const ModbusSlave&) = delete;

    // port 0 picks a free port; port() tells which.
    static std::unique_ptr<ModbusSlave> startTcp(uint16_t port = 0);
    // Opens a pseudo-terminal pair; devicePath() is the end the master opens.
    static std::unique_ptr<ModbusSlave> startRtu();
    static std::unique_ptr<ModbusSlave> startRawPty(RawHandler handler);

    void stop();

    uint16_t port() const { return m_port; }
    QString devicePath() const { return m_devicePath; }
    Transport transport() const { return m_transport; }

    // Register map (one map for every slave address). Addresses 0..0xFFFF.
    void setHoldingRegisters(int address, const std::vector<uint16_t>& values);
    void setInputRegisters(int address, const std::vector<uint16_t>& values);
    void setCoils(int address, const std::vector<bool>& values);
    void setDiscreteInputs(int address, const std::vector<bool>& values);
    std::vector<uint16_t> holdingRegisters(int address, int count) const;
    bool coil(int address) const;

    // Addresses answered (empty = every address). Requests to other addresses are recorded
    // and left without reply, as on a shared line.
    void setServedAddresses(std::set<int> addresses);
    // Addresses that receive but never answer.
    void setSilentAddresses(std::set<int> addresses);
    void setSilent(bool silent);
    void setReplyDelayMs(int ms);
    // Non-zero: answer every request with this exception code.
    void setExceptionCode(int code);
    // Flip the last byte of every reply (RTU: the CRC; TCP: the last data byte).
    void setCorruptReplies(bool corrupt);
    // Write a reply in pieces of this many bytes with a short pause between them (0 = at once).
    void setReplyChunkSize(int bytes);
    void setReplyFilter(ReplyFilter filter);
    // Decides, before a request is served, whether the slave stays silent to it (whole ADU as
    // received): a silent request is neither answered nor carried out, as a meter that stopped
    // answering. Called on the slave's thread, one request after the other.
    using SilenceRule = std::function<bool(const QByteArray& request)>;
    void setSilenceRule(SilenceRule rule);
    // Decides, after the silence rule, the exception code a request is refused with (0: served as
    // the rest of the settings say); a refused request is not carried out. Called as the silence
    // rule is.
    using ExceptionRule = std::function<int(const QByteArray& request)>;
    void setExceptionRule(ExceptionRule rule);
    // How one address answers the reads (function 03) of one block, by its start and count: not
    // at all, garbled (RTU: the CRC; TCP: the byte count), or with an exception code. Other requests are
    // answered as the rest of the settings say.
    enum class BlockFault { Ignore, Garble, Exception };
    void setBlockFault(int address, int start, int count, BlockFault fault, int exceptionCode = 0);
    void clearBlockFaults();

    // Every request as received: RTU with its CRC, TCP with its MBAP header, raw blocks as read.
    QList<QByteArray> requests() const;
    // When each of requests() arrived (steady clock, once the request was whole), in the same order.
    std::vector<std::chrono::steady_clock::time_point> requestTimes() const;
    // When each of requests() reached the slave (steady clock): over TCP the moment its first
    // bytes reached the slave's socket, as the system time-stamped them, without the time the
    // slave's thread took to wake and read them; otherwise as requestTimes().
    std::vector<std::chrono::steady_clock::time_point> requestReachedTimes() const;
    // The connection each of requests() arrived on, in the same order: over TCP the ordinal of
    // the accepted connection (1 for the first, as connectionCount() counts them), otherwise 0.
    // Unlike connectionCount(), which follows the slave's thread, it is fixed with the request.
    std::vector<int> requestConnections() const;
    void clearRequests();
    // Blocks the calling thread (not the Qt event loop) until n requests were recorded.
    bool waitForRequests(int n, int timeoutMs) const;

    // TCP: connections accepted so far, and a way to drop every client connection: closed
    // (the client reads the end of the stream), or reset (the client's next read or write fails).
    int connectionCount() const { return m_connections.load(); }
    void closeClientConnections();
    void resetClientConnections();

private:
    explicit ModbusSlave(Transport t);
    bool openTcp(uint16_t port);
    bool openPty();
    void run();
    void serveTcp();
    void servePty();
    void serveRaw();
    void handleRequest(int fd, const uint8_t* request, int length,
                       std::optional<std::chrono::steady_clock::time_point> reached = std::nullopt,
                       int connection = 0);
    void writeReply(int fd, QByteArray reply);
    QByteArray renderReply(const uint8_t* request, int length, int exceptionCode);
    void record(const QByteArray& request,
                std::chrono::steady_clock::time_point arrived = std::chrono::steady_clock::now());
    void record(const QByteArray& request, std::chrono::steady_clock::time_point arrived,
                std::chrono::steady_clock::time_point reached, int connection = 0);

    Transport m_transport;
    _modbus* m_ctx = nullptr;
    _modbus_mapping_t* m_map = nullptr;
    int m_listenFd = -1;
    int m_ptyMaster = -1;
    int m_ptySlave = -1;
    int m_wakePipe[2] = {-1, -1};
    uint16_t m_port = 0;
    QString m_devicePath;
    RawHandler m_raw;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_recorded;
    QList<QByteArray> m_requests;
    std::vector<std::chrono::steady_clock::time_point> m_requestTimes;
    std::vector<std::chrono::steady_clock::time_point> m_requestReachedTimes;
    std::vector<int> m_requestConnections;
    std::set<int> m_served;
    std::set<int> m_silentAddresses;
    bool m_silent = false;
    int m_delayMs = 0;
    int m_exception = 0;
    bool m_corrupt = false;
    int m_chunk = 0;
    ReplyFilter m_filter;
    SilenceRule m_silenceRule;
    ExceptionRule m_exceptionRule;
    struct Fault {
        BlockFault kind;
        int exceptionCode;
    };
    std::map<std::tuple<int, int, int>, Fault> m_blockFaults;

    std::vector<int> m_clients;
    std::atomic<bool> m_dropClients{false};
    std::atomic<bool> m_resetClients{false};
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
