#include "platform/SocketTable.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// Whether `socket` can be the sender from `address`:`port` to `peerAddress`:`peerPort`.
bool canSend(const SocketTable::Socket& socket, const QHostAddress& address, quint16 port,
             const QHostAddress& peerAddress, quint16 peerPort)
{
    if (socket.localPort != port || !covers(socket.localAddress, address))
        return false;
    // A socket connected elsewhere cannot have sent to this peer.
    return socket.remotePort == 0
           || (socket.remotePort == peerPort && socket.remoteAddress.isEqual(peerAddress, QHostAddress::TolerantConversion));
}

// The address words of a sock_diag socket id, in network byte order.
void putAddress(const QHostAddress& address, int family, __be32* words)
{
    if (family == AF_INET) {
        words[0] = htonl(address.toIPv4Address());
        return;
    }
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    std::memcpy(words, bytes.c, sizeof bytes.c);
}

QHostAddress takeAddress(int family, const __be32* words)
{
    if (family == AF_INET)
        return QHostAddress(ntohl(words[0]));
    quint8 bytes[16];
    std::memcpy(bytes, words, sizeof bytes);
    return QHostAddress(bytes);
}

// The netlink socket a thread asks the kernel about single sockets through: opened on the first
// question and kept, since opening and closing one costs several times the question itself, and the
// device data's live path asks once per turn of the event loop.
struct KernelLink
{
    int fd = -1;
    quint32 sequence = 0;
    bool open()
    {
        if (fd < 0)
            fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
        return fd >= 0;
    }
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    ~KernelLink() { close(); }
};

constexpr int kMaxStaleAnswers = 8;

std::atomic<bool> s_kernelAnswered {true};

KernelLink& kernelLink()
{
    thread_local KernelLink link;
    return link;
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

bool SocketTable::udpSenderSocket(const QHostAddress& address, quint16 port, const QHostAddress& peerAddress,
                                  quint16 peerPort, Socket* socket) const
{
    const KernelAnswer answer = askKernelForUdpSocket(address, port, peerAddress, peerPort, socket);
    if (answer != KernelAnswer::Unavailable)
        return answer == KernelAnswer::Found;
    return findSender(udpSockets(), address, port, peerAddress, peerPort, socket);
}

bool SocketTable::kernelAnsweredLastQuestion()
{
    return s_kernelAnswered.load(std::memory_order_relaxed);
}

SocketTable::KernelAnswer SocketTable::askKernelForUdpSocket(const QHostAddress& address, quint16 port,
                                                             const QHostAddress& peerAddress, quint16 peerPort,
                                                             Socket* socket)
{
    const KernelAnswer answer = askKernel(address, port, peerAddress, peerPort, socket);
    s_kernelAnswered.store(answer != KernelAnswer::Unavailable, std::memory_order_relaxed);
    return answer;
}

SocketTable::KernelAnswer SocketTable::askKernel(const QHostAddress& address, quint16 port,
                                                 const QHostAddress& peerAddress, quint16 peerPort, Socket* socket)
{
    const bool ipv4 = address.protocol() == QAbstractSocket::IPv4Protocol;
    if (address.isNull() || peerAddress.isNull() || ipv4 != (peerAddress.protocol() == QAbstractSocket::IPv4Protocol))
        return KernelAnswer::NotFound;
    struct
    {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message {};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    inet_diag_req_v2& request = message.request;
    request.sdiag_family = ipv4 ? AF_INET : AF_INET6;
    request.sdiag_protocol = IPPROTO_UDP;
    request.idiag_states = ~0u;
    // The kernel looks the socket up as it would for a datagram from the source of the id to its
    // destination: the peer is the source, the sender's pair the destination.
    putAddress(peerAddress, request.sdiag_family, request.id.idiag_src);
    request.id.idiag_sport = htons(peerPort);
    putAddress(address, request.sdiag_family, request.id.idiag_dst);
    request.id.idiag_dport = htons(port);
    request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    KernelLink& link = kernelLink();
    if (!link.open())
        return KernelAnswer::Unavailable;
    message.header.nlmsg_seq = ++link.sequence;
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    // The kernel answers a request for one socket while it takes the request, so the answer is there
    // when sendto returns: it is read without waiting. An answer to an earlier request that was left
    // unread is passed over by its sequence number.
    alignas(nlmsghdr) char answer[1024];
    ssize_t size = -1;
    if (::sendto(link.fd, &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel)
        == ssize_t(sizeof message)) {
        for (int stale = 0; stale < kMaxStaleAnswers; ++stale) {
            size = ::recv(link.fd, answer, sizeof answer, MSG_DONTWAIT);
            if (size < ssize_t(sizeof(nlmsghdr))
                || reinterpret_cast<const nlmsghdr*>(answer)->nlmsg_seq == message.header.nlmsg_seq)
                break;
            size = -1;
        }
    }
    if (size < ssize_t(sizeof(nlmsghdr)))
        link.close();
    const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
    if (size < ssize_t(sizeof(nlmsghdr)) || !NLMSG_OK(header, size))
        return KernelAnswer::Unavailable;
    if (header->nlmsg_type == NLMSG_ERROR) {
        const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(header));
        if (header->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr)))
            return KernelAnswer::Unavailable;
        return error->error == -ENOENT ? KernelAnswer::NotFound : KernelAnswer::Unavailable;
    }
    if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY || header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
        return KernelAnswer::Unavailable;
    const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
    socket->localAddress = takeAddress(found->idiag_family, found->id.idiag_src);
    socket->localPort = ntohs(found->id.idiag_sport);
    socket->remoteAddress = takeAddress(found->idiag_family, found->id.idiag_dst);
    socket->remotePort = ntohs(found->id.idiag_dport);
    socket->state = found->idiag_state;
    socket->uid = found->idiag_uid;
    socket->inode = found->idiag_inode;
    return KernelAnswer::Found;
}

bool SocketTable::findSender(const QVector<Socket>& sockets, const QHostAddress& address, quint16 port,
                             const QHostAddress& peerAddress, quint16 peerPort, Socket* socket)
{
    const Socket* found = nullptr;
    for (const Socket& candidate : sockets) {
        if (!canSend(candidate, address, port, peerAddress, peerPort))
            continue;
        // Two sockets share the pair: which one sent cannot be told.
        if (found)
            return false;
        found = &candidate;
    }
    if (found)
        *socket = *found;
    return found != nullptr;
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
        if (!canSend(socket, address, port, peerAddress, peerPort))
            continue;
        if (socket.uid != uid)
            return false;
        found = true;
    }
    return found;
}
