/*
 * Moves bytes between a QSerialPort and its owner's callbacks, undoing the tty's error marks on
 * the way in. Opening turns a COM number into a device path and then applies the settings stored
 * last, with the marking flags after the rest. Received blocks pass through the decoder only while
 * marking is in force, and its state carries over from one block to the next.
 */
#include "comm/SerialLine.h"

#include <QObject>
#include <QSerialPort>

#include <termios.h>

namespace {

SerialLine::PortResolver& resolverSlot()
{
    // Answers an empty path for every number, so each open through it fails until a resolver is
    // installed.
    static SerialLine::PortResolver resolver = [](int) { return QString(); };
    return resolver;
}

class QtSerialLine final : public SerialLine {
public:
    explicit QtSerialLine(PortResolver resolver) : m_resolver(std::move(resolver))
    {
        QObject::connect(&m_port, &QSerialPort::readyRead, [this] { readAvailable(); });
        // Queued: the port is closed outside its own read or write handler. A hung-up or
        // vanished device reports a read error at every notification of the idle port, so the
        // port is closed on it as on a resource error, whether or not a query runs.
        QObject::connect(
            &m_port, &QSerialPort::errorOccurred, &m_port,
            [this](QSerialPort::SerialPortError error) {
                if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError)
                    lost();
            },
            Qt::QueuedConnection);
    }
    ~QtSerialLine() override { close(); }

    bool open(int comNumber) override
    {
        // A line already open is closed first, so a failed open leaves no earlier port in use.
        close();
        const QString path = m_resolver ? m_resolver(comNumber) : QString();
        if (path.isEmpty())
            return false;
        m_port.setPortName(path);
        if (!m_port.open(QIODevice::ReadWrite))
            return false;
        m_decoder.reset();
        configure();
        return true;
    }
    void close() override
    {
        if (m_port.isOpen())
            m_port.close();
    }
    bool isOpen() const override { return m_port.isOpen(); }
    bool write(const QByteArray& bytes) override
    {
        if (!m_port.isOpen() || bytes.isEmpty())
            return false;
        // A short count is reported as failure, though the bytes counted may still go out.
        if (m_port.write(bytes) != bytes.size())
            return false;
        // Starts sending now instead of when control returns to the event loop.
        m_port.flush();
        return true;
    }
    void applySettings(const SerialSettings& settings) override
    {
        m_settings = settings;
        if (m_port.isOpen())
            configure();
    }

private:
    void lost()
    {
        // The error arrives queued, so the port may have been closed meanwhile; of several queued
        // errors only the first reports a loss.
        if (!m_port.isOpen())
            return;
        // Closed before onLost is called, so the handler finds isOpen false and can open the line
        // again.
        m_port.close();
        m_port.clearError();
        if (onLost)
            onLost();
    }

    void configure()
    {
        m_port.setBaudRate(m_settings.baudrate);
        m_port.setDataBits(static_cast<QSerialPort::DataBits>(m_settings.dataBits));
        // Indexed by the value of TParity, so the order must follow its enumerators: Even is 2 and
        // picks EvenParity.
        static const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                       QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                       QSerialPort::SpaceParity};
        m_port.setParity(parities[static_cast<int>(m_settings.parity)]);
        static const QSerialPort::StopBits stops[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                      QSerialPort::TwoStop};
        m_port.setStopBits(stops[static_cast<int>(m_settings.stopBits)]);
        m_port.setFlowControl(m_settings.rtsCtsFlow ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
        // Has to come last, because the parity setter above would overwrite the flags it sets.
        applyErrorMarking();
    }

    // QSerialPort sets IGNPAR on every parity change, which drops bad bytes unnoticed. With
    // checking on, the tty marks them instead (INPCK + PARMRK) and the decoder reports them.
    void applyErrorMarking()
    {
        const int fd = static_cast<int>(m_port.handle());
        termios tio{};
        if (fd < 0 || ::tcgetattr(fd, &tio) != 0)
            return;
        // Clearing IGNBRK and BRKINT lets a break come through as marked bytes, and ISTRIP would
        // cut data to seven bits.
        tio.c_iflag &= ~(IGNPAR | PARMRK | INPCK | ISTRIP | IGNBRK | BRKINT);
        if (m_settings.parityChecking)
            tio.c_iflag |= INPCK | PARMRK;
        // True only if the tty accepted the flags with checking on: decoding an unmarked stream
        // would take a data byte FF for the start of a mark.
        m_marking = ::tcsetattr(fd, TCSANOW, &tio) == 0 && m_settings.parityChecking;
        m_decoder.reset();
    }

    void readAvailable()
    {
        const QByteArray block = m_port.readAll();
        if (block.isEmpty())
            return;
        if (!m_marking) {
            if (onReceived)
                onReceived(block);
            return;
        }
        const auto decoded = m_decoder.decode(block);
        if (decoded.errors && onLineError)
            onLineError(decoded.errors);
        if (!decoded.bytes.isEmpty() && onReceived)
            onReceived(decoded.bytes);
    }

    PortResolver m_resolver;
    QSerialPort m_port;
    SerialSettings m_settings;
    MarkedByteDecoder m_decoder;
    bool m_marking = false;
};

} // namespace

void SerialLine::setDefaultResolver(PortResolver resolver) { resolverSlot() = std::move(resolver); }

SerialLine::PortResolver SerialLine::defaultResolver() { return resolverSlot(); }

std::unique_ptr<SerialLine> SerialLine::create(PortResolver resolver)
{
    if (!resolver)
        resolver = [](int n) { return resolverSlot() ? resolverSlot()(n) : QString(); };
    return std::make_unique<QtSerialLine>(std::move(resolver));
}

// The state outlives the call, so a sequence cut between two blocks is still undone: a block
// ending in FF 00 leaves MarkZero, and a 41 opening the next block comes out as byte 41 with an
// error.
MarkedByteDecoder::Result MarkedByteDecoder::decode(QByteArrayView block)
{
    Result out;
    out.bytes.reserve(block.size());
    for (char c : block) {
        const auto b = static_cast<quint8>(c);
        switch (m_state) {
        case State::Plain:
            if (b == 0xFF)
                m_state = State::Mark;
            else
                out.bytes.append(c);
            break;
        case State::Mark:
            if (b == 0xFF) {
                out.bytes.append(c);
                m_state = State::Plain;
            } else if (b == 0x00) {
                m_state = State::MarkZero;
            } else {
                // Not a valid mark sequence: keep both bytes.
                out.bytes.append('\xFF');
                out.bytes.append(c);
                m_state = State::Plain;
            }
            break;
        case State::MarkZero:
            // The damaged byte is kept, so the reply has its full length.
            out.bytes.append(c);
            // The mark does not tell parity from framing, so a nonzero byte sets both (0x04 | 0x08
            // = 0x0C); 00 reads like a break and sets Framing alone.
            out.errors |= b == 0 ? LineError::Framing : LineError::Parity | LineError::Framing;
            m_state = State::Plain;
            break;
        }
    }
    return out;
}
