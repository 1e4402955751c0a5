#include "platform/SocketTable.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <cstring>

namespace {

// A table is read whole, a line at a time, since a socket left out could be the one that matters
// (another user can open tens of thousands of sockets). Each line is bounded; a table beyond the
// bound on lines is not believed at all, which makes every check that asks it fail closed.
constexpr qint64 kMaxLineBytes = 512;
constexpr int kMaxTableLines = 1 << 20;

// "0100007F:E6A9" (IPv4) or 32 hexadecimal digits (IPv6), each 32-bit word in the kernel's byte order.
bool parseEndpoint(const QByteArray& text, QHostAddress* address, quint16* port)
{
    const int colon = text.indexOf(':');
    if (colon < 0)
        return false;
    const QByteArray hexAddress = text.left(colon);
    bool ok = false;
    const uint portValue = text.mid(colon + 1).toUInt(&ok, 16);
    if (!ok || portValue > 0xFFFF)
        return false;
    *port = static_cast<quint16>(portValue);
    // The kernel prints each 32-bit word of the address as it lies in memory, in host byte order.
    if (hexAddress.size() != 8 && hexAddress.size() != 32)
        return false;
    quint8 bytes[16] = {};
    for (int w = 0; w < hexAddress.size() / 8; ++w) {
        const quint32 word = hexAddress.mid(w * 8, 8).toUInt(&ok, 16);
        if (!ok)
            return false;
        std::memcpy(bytes + w * 4, &word, sizeof word);
    }
    if (hexAddress.size() == 8)
        *address = QHostAddress(quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3]);
    else
        *address = QHostAddress(bytes);
    return true;
}

// One line of a table: sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ...
bool parseLine(const QByteArray& line, SocketTable::Socket* socket)
{
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 10)
        return false;
    bool stateOk = false;
    bool uidOk = false;
    bool inodeOk = false;
    socket->state = fields.at(3).toInt(&stateOk, 16);
    socket->uid = fields.at(7).toUInt(&uidOk);
    socket->inode = fields.at(9).toULongLong(&inodeOk);
    return stateOk && uidOk && inodeOk && parseEndpoint(fields.at(1), &socket->localAddress, &socket->localPort)
           && parseEndpoint(fields.at(2), &socket->remoteAddress, &socket->remotePort);
}

// The next line of `file` without its end, at most kMaxLineBytes of it; false at the end of the file.
bool readBoundedLine(QFile& file, QByteArray* line)
{
    *line = file.readLine(kMaxLineBytes + 1);
    if (line->isEmpty())
        return false;
    if (line->endsWith('\n')) {
        line->chop(1);
        return true;
    }
    // Longer than any line of the kernel's: the rest of it is passed over.
    QByteArray rest = *line;
    while (!rest.isEmpty() && !rest.endsWith('\n'))
        rest = file.readLine(kMaxLineBytes + 1);
    return true;
}

QVector<SocketTable::Socket> readTables(const QStringList& paths)
{
    QVector<SocketTable::Socket> sockets;
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray line;
        // The first line names the columns.
        if (!readBoundedLine(file, &line))
            continue;
        int lines = 0;
        while (readBoundedLine(file, &line)) {
            if (++lines > kMaxTableLines)
                return {};
            SocketTable::Socket socket;
            if (parseLine(line, &socket))
                sockets.append(socket);
        }
    }
    return sockets;
}

// Addresses a listener or receiver at `bound` takes traffic for when it is addressed to `address`.
bool covers(const QHostAddress& bound, const QHostAddress& address)
{
    if (bound.isEqual(address, QHostAddress::TolerantConversion))
        return true;
    return bound == QHostAddress::AnyIPv4 || bound == QHostAddress::AnyIPv6 || bound == QHostAddress::Any;
}

class ProcSocketTable : public SocketTable
{
public:
    QVector<Socket> tcpSockets() const override
    {
        return readTables({QStringLiteral("/proc/net/tcp"), QStringLiteral("/proc/net/tcp6")});
    }
    QVector<Socket> udpSockets() const override
    {
        return readTables({QStringLiteral("/proc/net/udp"), QStringLiteral("/proc/net/udp6")});
    }
    QSet<quint64> socketInodesOf(qint64 pid) const override
    {
        QSet<quint64> inodes;
        const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
        const QStringList entries = QDir(folder).entryList(QDir::System | QDir::NoDotAndDotDot);
        const QByteArray prefix = QByteArrayLiteral("socket:[");
        for (const QString& entry : entries) {
            const QByteArray target = QFile::encodeName(QFile::symLinkTarget(folder + QLatin1Char('/') + entry));
            // symLinkTarget makes the target absolute against the folder; the kernel's text is its last part.
            const QByteArray name = target.mid(target.lastIndexOf('/') + 1);
            if (name.startsWith(prefix) && name.endsWith(']')) {
                bool ok = false;
                const quint64 inode = name.mid(prefix.size(), name.size() - prefix.size() - 1).toULongLong(&ok);
                if (ok)
                    inodes.insert(inode);
            }
        }
        return inodes;
    }
};

} // namespace

SocketTable* SocketTable::system()
{
    static ProcSocketTable table;
    return &table;
}

QVector<SocketTable::Socket> SocketTable::parse(const QByteArray& text)
{
    QVector<Socket> sockets;
    const QList<QByteArray> lines = text.split('\n');
    // The first line names the columns.
    for (int i = 1; i < lines.size(); ++i) {
        Socket socket;
        if (parseLine(lines.at(i), &socket))
            sockets.append(socket);
    }
    return sockets;
}

bool SocketTable::listenersAreAmong(const QVector<Socket>& tcp, const QHostAddress& address, quint16 port,
                                    const QSet<quint64>& inodes)
{
    bool found = false;
    for (const Socket& socket : tcp) {
        if (socket.state != TCP_LISTEN || socket.localPort != port || !covers(socket.localAddress, address))
            continue;
        if (!inodes.contains(socket.inode))
            return false;
        found = true;
    }
    return found;
}

bool SocketTable::senderBelongsTo(const QVector<Socket>& sockets, const QHostAddress& address, quint16 port,
                                  const QHostAddress& peerAddress, quint16 peerPort, uint uid)
{
    bool found = false;
    for (const Socket& socket : sockets) {
        if (socket.localPort != port || !covers(socket.localAddress, address))
            continue;
        // A socket connected elsewhere cannot have sent to this peer.
        if (socket.remotePort != 0 && (socket.remotePort != peerPort
                                       || !socket.remoteAddress.isEqual(peerAddress, QHostAddress::TolerantConversion)))
            continue;
        if (socket.uid != uid)
            return false;
        found = true;
    }
    return found;
}
