#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QSet>
#include <QVector>

// The internet sockets of this machine as the kernel lists them (/proc/net/tcp, tcp6, udp, udp6), and
// the sockets a process holds open. Any local user can bind the fixed loopback ports or send to ours;
// these facts tell a socket of this user, or of the process we started, from anyone else's.
class SocketTable
{
public:
    struct Socket
    {
        QHostAddress localAddress;
        quint16 localPort = 0;
        QHostAddress remoteAddress;
        quint16 remotePort = 0;
        // The kernel's state number: 0x0A is a listening TCP socket, 0x01 an established one.
        int state = 0;
        uint uid = 0;
        quint64 inode = 0;
    };
    static constexpr int TCP_ESTABLISHED = 0x01;
    static constexpr int TCP_LISTEN = 0x0A;

    virtual ~SocketTable() = default;

    virtual QVector<Socket> tcpSockets() const = 0;
    virtual QVector<Socket> udpSockets() const = 0;
    // The socket inodes among the open files of process `pid`; empty when they cannot be read.
    virtual QSet<quint64> socketInodesOf(qint64 pid) const = 0;
    // The UDP socket that sends from `address`:`port` to `peerAddress`:`peerPort`: the one the kernel
    // hands what the peer sends back to that pair. Asked of the kernel for that socket alone
    // (`askKernelForUdpSocket`), so the cost does not grow with the sockets of the machine; where the
    // kernel cannot be asked, looked for in udpSockets(). False when there is none, or more than one
    // in the table.
    virtual bool udpSenderSocket(const QHostAddress& address, quint16 port, const QHostAddress& peerAddress,
                                 quint16 peerPort, Socket* socket) const;

    // The table of this machine.
    static SocketTable* system();

    // The kernel's answer about the one UDP socket above (NETLINK_SOCK_DIAG); its address and owner and
    // inode are filled in.
    enum class KernelAnswer { Found, NotFound, Unavailable };
    // Whether the kernel answered the last such question of any thread (found or not found); true
    // before the first.
    static bool kernelAnsweredLastQuestion();
    static KernelAnswer askKernelForUdpSocket(const QHostAddress& address, quint16 port,
                                              const QHostAddress& peerAddress, quint16 peerPort, Socket* socket);
    // The one socket of `sockets` that sends from `address`:`port` to `peerAddress`:`peerPort` (bound
    // there or at an address that takes it in, connected to that peer or to nobody); false when there is
    // none or more than one.
    static bool findSender(const QVector<Socket>& sockets, const QHostAddress& address, quint16 port,
                           const QHostAddress& peerAddress, quint16 peerPort, Socket* socket);

    // Reads the text of one /proc/net/{tcp,udp}[6] file; lines that do not parse are skipped.
    static QVector<Socket> parse(const QByteArray& text);

    // Whether every socket listening on `port` at `address` (or at an address that takes it in: any
    // address, its IPv6 forms) is one of `inodes`, and there is at least one.
    static bool listenersAreAmong(const QVector<Socket>& tcp, const QHostAddress& address, quint16 port,
                                  const QSet<quint64>& inodes);
    // Whether the socket bound at `address`:`port` belongs to user `uid`: every socket that can be the
    // sender from that pair (exact or wildcard address, connected to `peerAddress`:`peerPort` or to
    // nobody) is of that user, and there is at least one.
    static bool senderBelongsTo(const QVector<Socket>& sockets, const QHostAddress& address, quint16 port,
                                const QHostAddress& peerAddress, quint16 peerPort, uint uid);

private:
    static KernelAnswer askKernel(const QHostAddress& address, quint16 port, const QHostAddress& peerAddress,
                                  quint16 peerPort, Socket* socket);
};
