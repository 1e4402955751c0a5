#include "servicelink/DeviceDataSocket.h"

#include "platform/SocketTable.h"
#include "servicelink/ServiceWire.h"
#include "shell/Logger.h"

#include <QJsonDocument>
#include <QUdpSocket>

#include <unistd.h>

namespace {

// The largest datagram there can be.
constexpr qint64 kMaxDatagramSize = 65536;
// How long the service's sender is trusted after its socket was last looked at.
constexpr qint64 kSenderCheckValidMs = 1000;
// From this age on, a datagram of the trusted sender has its socket looked at again on the next
// turn, after the datagram, so that a sender that sends steadily is never looked up on the data's
// road, and no datagram is taken on a look more than a second old.
constexpr qint64 kSenderCheckRefreshMs = 250;
// Senders other than the trusted one are looked up one at a time: at least this long apart, and
// apart by this many times what the last one cost (the kernel answers for one socket at once; where
// it cannot, the whole table is read), so that a flood of strangers' datagrams keeps these look-ups
// to a small share of the GUI thread.
constexpr qint64 kOtherSenderLookupIntervalMs = 20;
constexpr qint64 kOtherSenderLookupCostFactor = 10;
// A sender found to be somebody else's is not looked up again for this long; the most remembered.
constexpr qint64 kRefusedSenderMemoryMs = 1000;
constexpr int kMaxRefusedSenders = 16;

} // namespace

DeviceDataSocket::DeviceDataSocket(std::function<bool()> serviceTalksToUs, std::function<qint64()> servicePid,
                                   SocketTableLookup socketTable, QObject* parent)
    : QObject(parent)
    , m_serviceTalksToUs(std::move(serviceTalksToUs))
    , m_servicePid(std::move(servicePid))
    , m_socketTable(socketTable)
{
    m_lookupClock.start();
    // Not shared: another user binding the port as well would receive the device data in our place.
    // When someone holds it already, any free port does; the subscription tells the service which.
    m_actuationSocket = new QUdpSocket(this);
    if (!m_actuationSocket->bind(QHostAddress(QHostAddress::LocalHost), ServiceWire::ACTUATION_PORT,
                                 QAbstractSocket::DontShareAddress)) {
        Logger::getStream() << Logger::WARNING << "Brenix: UDP port " << ServiceWire::ACTUATION_PORT << " is taken ("
                            << m_actuationSocket->errorString() << "); device data comes to a free port instead"
                            << Qt::endl;
        if (!m_actuationSocket->bind(QHostAddress(QHostAddress::LocalHost), 0, QAbstractSocket::DontShareAddress))
            Logger::getStream() << Logger::CRITICAL << "Brenix: no UDP port for device data ("
                                << m_actuationSocket->errorString() << ")" << Qt::endl;
    }
    connect(m_actuationSocket, &QUdpSocket::readyRead, this, &DeviceDataSocket::handleActuationReadyRead);
}

quint16 DeviceDataSocket::localPort() const
{
    return m_actuationSocket->localPort();
}

void DeviceDataSocket::checkTrustedSenderAgain()
{
    m_trustedSender.checked.invalidate();
}

void DeviceDataSocket::forgetTrustedSender()
{
    m_trustedSender = {};
}

void DeviceDataSocket::stopHandling()
{
    m_actuationSocket->disconnect(this);
}

void DeviceDataSocket::close()
{
    m_actuationSocket->close();
    m_actuationSocket->deleteLater();
    m_actuationSocket = nullptr;
}

void DeviceDataSocket::handleActuationReadyRead()
{
    // Anyone on this machine can send to the port: the work of one turn of the event loop is
    // bounded, and the rest is left for the next turn so that the views stay responsive.
    if (m_drainScheduled || m_readingPaused)
        return;
    if (!m_actuationSocket->hasPendingDatagrams()) {
        // A notice that outlived its datagrams (a later turn read them): the socket signals nothing
        // more until a read, so one is made; a datagram that has just come is taken as usual.
        readOneDatagram(kMaxDatagramSize);
        return;
    }
    drainActuationSocket();
}

void DeviceDataSocket::readOneDatagram(qint64 bufferSize)
{
    // One buffer for every datagram: the live path reads many a second.
    if (m_datagramBuffer.size() < bufferSize)
        m_datagramBuffer.resize(static_cast<int>(bufferSize));
    QHostAddress sender;
    quint16 senderPort = 0;
    const qint64 size = m_actuationSocket->readDatagram(m_datagramBuffer.data(), bufferSize, &sender, &senderPort);
    if (size > 0 && senderPort == ServiceWire::DEVICE_DATA_PORT && !acceptsDatagramFrom(sender, senderPort)) {
        if (m_foreignDatagramWarnings.admit())
            Logger::getStream() << Logger::WARNING << "Brenix: dropped device data from " << sender.toString() << ":"
                                << senderPort << ", not the running service of this user over a live link"
                                << m_foreignDatagramWarnings.suppressedNote() << Qt::endl;
    } else if (size > 0 && senderPort == ServiceWire::DEVICE_DATA_PORT) {
        // The parse copies what it keeps; the buffer is only read.
        emit deviceDataReceived(
            QJsonDocument::fromJson(QByteArray::fromRawData(m_datagramBuffer.constData(), static_cast<int>(size))).object(),
            QDateTime::currentDateTimeUtc());
    } else if (size >= 0 && m_datagramWarnings.admit()) {
        Logger::getStream() << Logger::WARNING << "Brenix::handleReadReady Invalid; received " << size
                            << " bytes from  address " << sender.toString() << ":" << senderPort
                            << m_datagramWarnings.suppressedNote() << Qt::endl;
    }
}

void DeviceDataSocket::recheckTrustedSenderLater()
{
    if (m_senderRecheckScheduled)
        return;
    m_senderRecheckScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            m_senderRecheckScheduled = false;
            // The shut-down may have closed the socket, or the link gone, by this turn.
            if (!m_actuationSocket || !m_serviceTalksToUs())
                return;
            const qint64 pid = m_servicePid();
            if (m_trustedSender.port != 0 && m_trustedSender.pid == pid && m_trustedSender.checked.isValid())
                confirmTrustedSender(pid);
        },
        Qt::QueuedConnection);
}

bool DeviceDataSocket::isServiceSocket(const QHostAddress& sender, quint16 senderPort, qint64 pid,
                                       quint64* inode) const
{
    SocketTable* table = m_socketTable();
    SocketTable::Socket socket;
    if (!table->udpSenderSocket(sender, senderPort, m_actuationSocket->localAddress(), m_actuationSocket->localPort(),
                                &socket))
        return false;
    *inode = socket.inode;
    // Another user's socket is told without looking at the service's open files.
    if (socket.uid != ::getuid())
        return false;
    // The socket found before is still there: still the service's.
    if (socket.inode == m_trustedSender.inode && pid == m_trustedSender.pid)
        return true;
    return table->socketInodesOf(pid).contains(socket.inode);
}

bool DeviceDataSocket::confirmTrustedSender(qint64 pid)
{
    quint64 inode = 0;
    if (!isServiceSocket(m_trustedSender.address, m_trustedSender.port, pid, &inode)) {
        m_trustedSender = {};
        return false;
    }
    // The service may have bound its pair anew.
    m_trustedSender.inode = inode;
    m_trustedSender.checked.start();
    return true;
}

bool DeviceDataSocket::otherSenderLookupDue() const
{
    return m_lookupClock.elapsed() >= m_nextOtherLookupMs;
}

void DeviceDataSocket::countOtherSenderLookup(qint64 costMs)
{
    m_nextOtherLookupMs = m_lookupClock.elapsed()
                          + qMax(kOtherSenderLookupIntervalMs, kOtherSenderLookupCostFactor * costMs);
}

bool DeviceDataSocket::recentlyRefused(const QHostAddress& sender, quint16 senderPort) const
{
    const qint64 now = m_lookupClock.elapsed();
    for (const RefusedSender& refused : m_refusedSenders) {
        if (refused.port == senderPort && now - refused.atMs < kRefusedSenderMemoryMs && refused.address == sender)
            return true;
    }
    return false;
}

void DeviceDataSocket::rememberRefused(const QHostAddress& sender, quint16 senderPort)
{
    if (m_refusedSenders.size() >= kMaxRefusedSenders)
        m_refusedSenders.removeFirst();
    m_refusedSenders.append({sender, senderPort, m_lookupClock.elapsed()});
}

bool DeviceDataSocket::acceptsDatagramFrom(const QHostAddress& sender, quint16 senderPort)
{
    // Device data counts only while the service of this run runs and talks to us; a datagram is
    // otherwise anyone's, a spoofed "open" state or layout included.
    if (!m_serviceTalksToUs())
        return false;
    const qint64 pid = m_servicePid();
    if (pid <= 0)
        return false;
    const bool serviceSenderKnown = m_trustedSender.port != 0 && m_trustedSender.pid == pid;
    // The live path: many datagrams a second from the service's pair, taken on a compare.
    if (serviceSenderKnown && m_trustedSender.port == senderPort && m_trustedSender.address == sender) {
        if (m_trustedSender.checked.isValid()) {
            const qint64 age = m_trustedSender.checked.elapsed();
            if (age < kSenderCheckValidMs) {
                if (age >= kSenderCheckRefreshMs)
                    recheckTrustedSenderLater();
                return true;
            }
        }
        return confirmTrustedSender(pid);
    }
    // Anyone else: while the service's pair is known and looked at lately, dropped without a look-up.
    if (serviceSenderKnown && m_trustedSender.checked.isValid()
        && m_trustedSender.checked.elapsed() < kSenderCheckValidMs)
        return false;
    if (recentlyRefused(sender, senderPort) || !otherSenderLookupDue())
        return false;
    QElapsedTimer cost;
    cost.start();
    // The service has not sent from its pair for a while: only once that pair is no longer its own
    // (it bound another) does another sender get looked at.
    if (serviceSenderKnown && confirmTrustedSender(pid)) {
        countOtherSenderLookup(cost.elapsed());
        return false;
    }
    quint64 inode = 0;
    const bool fromService = isServiceSocket(sender, senderPort, pid, &inode);
    countOtherSenderLookup(cost.elapsed());
    if (!fromService) {
        rememberRefused(sender, senderPort);
        return false;
    }
    m_trustedSender.address = sender;
    m_trustedSender.port = senderPort;
    m_trustedSender.inode = inode;
    m_trustedSender.pid = pid;
    m_trustedSender.checked.start();
    return true;
}

void DeviceDataSocket::pauseReading(bool paused)
{
    if (paused == m_readingPaused)
        return;
    m_readingPaused = paused;
    // A notice that came during the pause was left unanswered, and the socket gives none until a read.
    if (!paused)
        QMetaObject::invokeMethod(
            this,
            [this]() {
                if (m_actuationSocket && !m_readingPaused)
                    handleActuationReadyRead();
            },
            Qt::QueuedConnection);
}

void DeviceDataSocket::drainActuationSocket()
{
    m_drainScheduled = false;
    if (!m_actuationSocket || m_readingPaused)
        return;
    for (int handled = 0; handled < DATAGRAMS_PER_TURN; ++handled) {
        if (!m_actuationSocket->hasPendingDatagrams())
            return;
        readOneDatagram(qMax<qint64>(m_actuationSocket->pendingDatagramSize(), 0));
    }
    // The socket signals no more datagrams until the pending ones are read.
    if (m_actuationSocket->hasPendingDatagrams()) {
        m_drainScheduled = true;
        QMetaObject::invokeMethod(this, &DeviceDataSocket::drainActuationSocket, Qt::QueuedConnection);
    }
}
