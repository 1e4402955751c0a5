#include "servicelink/DeviceDataSocket.h"

#include "platform/SocketTable.h"
#include "servicelink/ServiceWire.h"
#include "shell/Logger.h"

#include <QJsonDocument>
#include <QUdpSocket>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Where the service binds the socket it sends from.
const QHostAddress kServiceAddress(QHostAddress::LocalHost);
// The largest datagram there can be.
constexpr qint64 kMaxDatagramSize = 65536;
// A datagram buffer kept for the next turns is at most this large; a larger one is given back.
constexpr int kKeptBufferBytes = 16 * 1024;
// How long the service's sender may be taken on its last look where each look reads the whole table.
constexpr qint64 kSenderCheckValidMs = 1000;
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
    m_connectable = m_actuationSocket->bind(QHostAddress(QHostAddress::LocalHost), ServiceWire::ACTUATION_PORT,
                                            QAbstractSocket::DontShareAddress);
    if (!m_connectable) {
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
    // The service may send from another socket on this connection; its next datagram finds it.
    forgetTrustedSender();
}

void DeviceDataSocket::forgetTrustedSender()
{
    m_trustedSender = {};
    disconnectFromSender();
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
    // A notice that outlived its datagrams (a later turn read them): the socket signals nothing more
    // until a read, so one is made; a datagram that has just come is taken as usual.
    drainActuationSocket(true);
}

void DeviceDataSocket::drainActuationSocket(bool readEvenIfNonePending)
{
    m_drainScheduled = false;
    if (!m_actuationSocket || m_readingPaused)
        return;
    if (m_turn.size() < DATAGRAMS_PER_TURN)
        m_turn.resize(DATAGRAMS_PER_TURN);
    int count = 0;
    while (count < DATAGRAMS_PER_TURN) {
        qint64 bufferSize = kMaxDatagramSize;
        if (m_actuationSocket->hasPendingDatagrams())
            bufferSize = qMax<qint64>(m_actuationSocket->pendingDatagramSize(), 0);
        else if (count > 0 || !readEvenIfNonePending)
            break;
        Datagram& datagram = m_turn[count];
        // The buffers of earlier turns are read into; the live path reads many datagrams a second.
        if (datagram.bytes.size() < bufferSize)
            datagram.bytes.resize(static_cast<int>(bufferSize));
        datagram.size = m_actuationSocket->readDatagram(datagram.bytes.data(), bufferSize, &datagram.sender,
                                                        &datagram.senderPort);
        ++count;
        if (datagram.size < 0 && !m_actuationSocket->hasPendingDatagrams())
            break;
    }
    handleTurn(count);
    // The socket signals no more datagrams until the pending ones are read.
    if (m_actuationSocket && m_actuationSocket->hasPendingDatagrams()) {
        m_drainScheduled = true;
        QMetaObject::invokeMethod(
            this, [this]() { drainActuationSocket(); }, Qt::QueuedConnection);
    }
}

void DeviceDataSocket::handleTurn(int count)
{
    // Device data counts only while the service of this run runs and talks to us; a datagram is
    // otherwise anyone's, a spoofed "open" state or layout included. Whoever holds the service's
    // pair after the link or the service is gone is somebody else, until found again.
    const qint64 pid = m_serviceTalksToUs() ? m_servicePid() : 0;
    if (pid <= 0 && m_trustedSender.port != 0)
        forgetTrustedSender();
    bool pairLooked = false;
    bool pairIsService = false;
    for (int k = 0; k < count && m_actuationSocket; ++k) {
        const Datagram& datagram = m_turn.at(k);
        const qint64 size = datagram.size;
        if (size <= 0 || datagram.senderPort != ServiceWire::DEVICE_DATA_PORT) {
            if (size >= 0 && m_datagramWarnings.admit())
                Logger::getStream() << Logger::WARNING << "Brenix::handleReadReady Invalid; received " << size
                                    << " bytes from  address " << datagram.sender.toString() << ":"
                                    << datagram.senderPort << m_datagramWarnings.suppressedNote() << Qt::endl;
            continue;
        }
        const bool serviceKnown = m_trustedSender.port != 0 && m_trustedSender.pid == pid;
        const bool fromServicePair =
            datagram.sender == (serviceKnown ? m_trustedSender.address : kServiceAddress);
        bool accepted = false;
        if (pid <= 0) {
            accepted = false;
        } else if (fromServicePair) {
            // One look for every datagram of the pair in this turn: all of them were read before it.
            if (!pairLooked) {
                pairIsService = servicePairSends(pid, datagram.sender, datagram.senderPort);
                pairLooked = true;
            }
            accepted = pairIsService;
        } else {
            accepted = acceptsOtherSender(datagram.sender, datagram.senderPort, pid);
        }
        if (!accepted) {
            if (m_foreignDatagramWarnings.admit())
                Logger::getStream() << Logger::WARNING << "Brenix: dropped device data from "
                                    << datagram.sender.toString() << ":" << datagram.senderPort
                                    << ", not the running service of this user over a live link"
                                    << m_foreignDatagramWarnings.suppressedNote() << Qt::endl;
            continue;
        }
        // The parse copies what it keeps; the buffer is only read.
        emit deviceDataReceived(
            QJsonDocument::fromJson(QByteArray::fromRawData(datagram.bytes.constData(), static_cast<int>(size))).object(),
            QDateTime::currentDateTimeUtc());
    }
    for (int k = 0; k < count && k < m_turn.size(); ++k) {
        if (m_turn.at(k).bytes.capacity() > kKeptBufferBytes)
            m_turn[k].bytes = QByteArray();
    }
}

bool DeviceDataSocket::servicePairSends(qint64 pid, const QHostAddress& sender, quint16 senderPort)
{
    if (m_trustedSender.port == 0 || m_trustedSender.pid != pid) {
        quint64 inode = 0;
        if (!isServiceSocket(sender, senderPort, pid, &inode))
            return false;
        trust(sender, senderPort, inode, pid);
        return true;
    }
    // Where the kernel cannot answer for one socket, each look reads the whole table: the pair is
    // then looked at no more often than other senders are, and taken on its last look meanwhile.
    const bool dearLooks = !SocketTable::kernelAnsweredLastQuestion();
    if (dearLooks && m_lookupClock.elapsed() < m_nextPairLookMs)
        return m_trustedSender.checked.isValid() && m_trustedSender.checked.elapsed() < kSenderCheckValidMs;
    QElapsedTimer cost;
    cost.start();
    const bool fromService = confirmTrustedSender();
    m_nextPairLookMs = m_lookupClock.elapsed()
                       + qMax(kOtherSenderLookupIntervalMs, kOtherSenderLookupCostFactor * cost.elapsed());
    return fromService;
}

void DeviceDataSocket::trust(const QHostAddress& sender, quint16 senderPort, quint64 inode, qint64 pid)
{
    m_trustedSender.address = sender;
    m_trustedSender.port = senderPort;
    m_trustedSender.inode = inode;
    m_trustedSender.pid = pid;
    m_trustedSender.checked.start();
    connectToTrustedSender();
}

void DeviceDataSocket::connectToTrustedSender()
{
    if (!m_connectable || !m_actuationSocket || m_trustedSender.address.protocol() != QAbstractSocket::IPv4Protocol)
        return;
    sockaddr_in peer {};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(m_trustedSender.port);
    peer.sin_addr.s_addr = htonl(m_trustedSender.address.toIPv4Address());
    m_connected = ::connect(static_cast<int>(m_actuationSocket->socketDescriptor()),
                            reinterpret_cast<const sockaddr*>(&peer), sizeof peer)
                  == 0;
}

void DeviceDataSocket::disconnectFromSender()
{
    if (!m_connected || !m_actuationSocket)
        return;
    // The socket keeps its address and port, which it was bound to by number.
    sockaddr nobody {};
    nobody.sa_family = AF_UNSPEC;
    ::connect(static_cast<int>(m_actuationSocket->socketDescriptor()), &nobody, sizeof nobody);
    m_connected = false;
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
    return table->socketInodesOf(pid).contains(socket.inode);
}

bool DeviceDataSocket::confirmTrustedSender()
{
    // The very socket found to be the service's still holds the pair: whatever came from the pair
    // since came from it. Any other socket there, even another of the service's, found the pair free
    // for a moment, and what came meanwhile was anybody's: the sender is found anew.
    SocketTable::Socket socket;
    if (m_socketTable()->udpSenderSocket(m_trustedSender.address, m_trustedSender.port,
                                         m_actuationSocket->localAddress(), m_actuationSocket->localPort(), &socket)
        && socket.uid == ::getuid() && socket.inode == m_trustedSender.inode) {
        m_trustedSender.checked.start();
        return true;
    }
    forgetTrustedSender();
    return false;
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

bool DeviceDataSocket::acceptsOtherSender(const QHostAddress& sender, quint16 senderPort, qint64 pid)
{
    const bool serviceSenderKnown = m_trustedSender.port != 0 && m_trustedSender.pid == pid;
    // While the service's pair is known and looked at lately, anyone else is dropped without a look-up.
    if (serviceSenderKnown && m_trustedSender.checked.isValid()
        && m_trustedSender.checked.elapsed() < kSenderCheckValidMs)
        return false;
    if (recentlyRefused(sender, senderPort) || !otherSenderLookupDue())
        return false;
    QElapsedTimer cost;
    cost.start();
    // The service has not sent from its pair for a while: only once that pair is no longer its own
    // (it bound another) does another sender get looked at.
    if (serviceSenderKnown && confirmTrustedSender()) {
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
    trust(sender, senderPort, inode, pid);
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

