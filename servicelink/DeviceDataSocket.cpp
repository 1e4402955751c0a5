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
// How long a datagram sender found to be this user's is trusted before its owner is looked up again.
constexpr qint64 kSenderCheckValidMs = 1000;
// From this age on, a datagram of the trusted sender has its owner looked up again on the next turn,
// after the datagram: looking the owner up reads the kernel's socket tables, which would hold up the
// device data it guards. A sender that sends steadily is thus never looked up on the data's road, and
// no datagram is taken on a check older than the time above.
constexpr qint64 kSenderCheckRefreshMs = 250;

} // namespace

DeviceDataSocket::DeviceDataSocket(std::function<bool()> serviceTalksToUs, SocketTableLookup socketTable,
                                   QObject* parent)
    : QObject(parent)
    , m_serviceTalksToUs(std::move(serviceTalksToUs))
    , m_socketTable(socketTable)
{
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
    if (m_drainScheduled)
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
            const TrustedSender sender = m_trustedSender;
            m_trustedSender = {};
            if (sender.checked.isValid())
                acceptsDatagramFrom(sender.address, sender.port);
        },
        Qt::QueuedConnection);
}

bool DeviceDataSocket::acceptsDatagramFrom(const QHostAddress& sender, quint16 senderPort)
{
    // Device data counts only while the service of this run runs and talks to us; a datagram is
    // otherwise anyone's, a spoofed "open" state or layout included.
    if (!m_serviceTalksToUs())
        return false;
    // The live path sees many datagrams a second from one sender: its owner is looked up now and then.
    if (m_trustedSender.port == senderPort && m_trustedSender.address == sender && m_trustedSender.checked.isValid()) {
        const qint64 age = m_trustedSender.checked.elapsed();
        if (age < kSenderCheckValidMs) {
            if (age >= kSenderCheckRefreshMs)
                recheckTrustedSenderLater();
            return true;
        }
    }
    if (!SocketTable::senderBelongsTo(m_socketTable()->udpSockets(), sender, senderPort,
                                      m_actuationSocket->localAddress(), m_actuationSocket->localPort(), ::getuid())) {
        m_trustedSender = {};
        return false;
    }
    m_trustedSender.address = sender;
    m_trustedSender.port = senderPort;
    m_trustedSender.checked.start();
    return true;
}

void DeviceDataSocket::drainActuationSocket()
{
    m_drainScheduled = false;
    if (!m_actuationSocket)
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
