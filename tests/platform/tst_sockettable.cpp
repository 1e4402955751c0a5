/*
 * Checks how SocketTable reads the kernel's socket lists and decides who owns a port. The first
 * tests feed fixed text through parse() and hand the result to the functions that judge listeners
 * and senders, so every case is repeatable. The last two work on the machine's live tables with
 * sockets this process or its children hold. Throughout, the inode links the two sides:
 * socketInodesOf() tells which sockets a process holds, the table tells which address and user
 * each inode has.
 */
#include "TestEnvironment.h"

#include "platform/SocketTable.h"

#include <QTcpServer>
#include <QScopeGuard>
#include <QUdpSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// /proc/net/tcp and tcp6 as the kernel writes them (trailing columns shortened); 59177 is E729.
const QByteArray kTcp =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:E729 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 5001 1 0 100 0 0 10 0\n"
    "   1: 0100007F:B5E2 0100007F:E729 01 00000000:00000000 00:00000000 00000000  1000        0 5002 1 0 20 4 30 10 -1\n"
    "   2: 00000000:E729 00000000:0000 0A 00000000:00000000 00:00000000 00000000 65534        0 5003 1 0 100 0 0 10 0\n"
    "   3: garbage\n";
const QByteArray kTcp6 =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0000000000000000FFFF00000100007F:E729 00000000000000000000000000000000:0000 0A 00000000:00000000 00:00000000 00000000  65534        0 6001 1 0 100 0 0 10 0\n"
    "   1: 00000000000000000000000001000000:1F90 00000000000000000000000000000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 6002 1 0 100 0 0 10 0\n";

const QHostAddress kLoopback(QHostAddress::LocalHost);

} // namespace

class TestSocketTable : public QObject
{
    Q_OBJECT

private slots:
    void parsesTheKernelsText();
    void listenersOfTheProcess_data();
    void listenersOfTheProcess();
    void senderOwner_data();
    void senderOwner();
    void findsThisProcesssSockets();
    void readsACrowdedTableWhole();
};

void TestSocketTable::parsesTheKernelsText()
{
    const QVector<SocketTable::Socket> tcp = SocketTable::parse(kTcp);
    // The header and the garbage line are dropped without spoiling the lines around them.
    QCOMPARE(tcp.size(), 3);
    QCOMPARE(tcp.at(0).localAddress, kLoopback);
    QCOMPARE(tcp.at(0).localPort, quint16(59177));
    QCOMPARE(tcp.at(0).state, SocketTable::TCP_LISTEN);
    QCOMPARE(tcp.at(0).uid, 1000u);
    QCOMPARE(tcp.at(0).inode, quint64(5001));
    QCOMPARE(tcp.at(1).remotePort, quint16(59177));
    QCOMPARE(tcp.at(1).localPort, quint16(0xB5E2));
    QCOMPARE(tcp.at(1).state, SocketTable::TCP_ESTABLISHED);
    QCOMPARE(tcp.at(2).localAddress, QHostAddress(QHostAddress::AnyIPv4));
    QCOMPARE(tcp.at(2).uid, 65534u);

    const QVector<SocketTable::Socket> tcp6 = SocketTable::parse(kTcp6);
    QCOMPARE(tcp6.size(), 2);
    QCOMPARE(tcp6.at(0).localAddress, QHostAddress(QStringLiteral("::ffff:127.0.0.1")));
    QCOMPARE(tcp6.at(1).localAddress, QHostAddress(QHostAddress::LocalHostIPv6));
    QCOMPARE(tcp6.at(1).localPort, quint16(8080));

    QVERIFY(SocketTable::parse(QByteArray()).isEmpty());
    QVERIFY(SocketTable::parse("header only\n").isEmpty());
}

// The single lines cut from the table have no line end, so these rows also show that the last line
// counts without one. A true result needs at least one listener on the port, and the inode of each
// listener that covers the address must be in the set.
void TestSocketTable::listenersOfTheProcess_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QList<quint64>>("inodes");
    QTest::addColumn<bool>("ours");
    const QList<QByteArray> lines = kTcp.split('\n');
    const QByteArray header = lines.at(0) + '\n';
    QTest::newRow("only our listener") << QByteArray(header + lines.at(1)) << QList<quint64>{5001} << true;
    QTest::newRow("someone else's listener") << QByteArray(header + lines.at(1)) << QList<quint64>{7} << false;
    // An empty list of listeners counts as false, not as "all of them are ours".
    QTest::newRow("nobody listens") << header << QList<quint64>{5001} << false;
    // This line has 59177 as its remote port and state 01. It is the client's end of a connection,
    // so holding its inode proves nothing about the listener.
    QTest::newRow("a connection is no listener") << QByteArray(header + lines.at(2)) << QList<quint64>{5002} << false;
    QTest::newRow("ours and another user's on any address") << kTcp << QList<quint64>{5001, 5002} << false;
}

void TestSocketTable::listenersOfTheProcess()
{
    QFETCH(QByteArray, table);
    QFETCH(QList<quint64>, inodes);
    QFETCH(bool, ours);
    QCOMPARE(SocketTable::listenersAreAmong(SocketTable::parse(table), kLoopback, 59177,
                                            QSet<quint64>(inodes.begin(), inodes.end())),
             ours);
    // A dual-stack listener of another user takes the loopback address too.
    QVERIFY(!SocketTable::listenersAreAmong(SocketTable::parse(table) + SocketTable::parse(kTcp6), kLoopback, 59177,
                                            QSet<quint64>(inodes.begin(), inodes.end())));
}

void TestSocketTable::senderOwner_data()
{
    QTest::addColumn<QByteArray>("udp");
    QTest::addColumn<uint>("uid");
    QTest::addColumn<bool>("belongs");
    // The inode of the one socket that sends from the pair; 0: none, or more than one.
    QTest::addColumn<quint64>("sender");
    const QByteArray header = kTcp.split('\n').at(0) + '\n';
    // 59178 is E72A; the receiver is 127.0.0.1:59179 (E72B).
    const QByteArray ours =
        "   0: 0100007F:E72A 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 8001 2 0 0\n";
    const QByteArray theirsOnAny =
        "   1: 00000000:E72A 00000000:0000 07 00000000:00000000 00:00000000 00000000  65534       0 8002 2 0 0\n";
    const QByteArray theirsConnectedElsewhere =
        "   2: 00000000:E72A 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  65534       0 8003 2 0 0\n";
    QTest::newRow("this user's socket") << QByteArray(header + ours) << 1000u << true << quint64(8001);
    // Finding the sender does not depend on the user asked about: 8001 is found, and only the
    // question of ownership is answered with false.
    QTest::newRow("another user's socket") << QByteArray(header + ours) << 0u << false << quint64(8001);
    QTest::newRow("no such socket") << header << 1000u << false << quint64(0);
    QTest::newRow("shared with another user") << QByteArray(header + ours + theirsOnAny) << 1000u << false << quint64(0);
    QTest::newRow("theirs sends elsewhere") << QByteArray(header + ours + theirsConnectedElsewhere) << 1000u << true
                                            << quint64(8001);
}

void TestSocketTable::senderOwner()
{
    QFETCH(QByteArray, udp);
    QFETCH(uint, uid);
    QFETCH(bool, belongs);
    QFETCH(quint64, sender);
    QCOMPARE(SocketTable::senderBelongsTo(SocketTable::parse(udp), kLoopback, 59178, kLoopback, 59179, uid), belongs);
    SocketTable::Socket found;
    // When none or several sockets match, findSender() returns false and the inode must still read
    // 0. A candidate met on the way must not remain in the result.
    QCOMPARE(SocketTable::findSender(SocketTable::parse(udp), kLoopback, 59178, kLoopback, 59179, &found), sender != 0);
    QCOMPARE(found.inode, sender);
}

void TestSocketTable::findsThisProcesssSockets()
{
    // The machine's own table, read as the client reads it.
    QTcpServer server;
    QVERIFY(server.listen(kLoopback));
    SocketTable* table = SocketTable::system();
    const QSet<quint64> inodes = table->socketInodesOf(::getpid());
    QVERIFY(SocketTable::listenersAreAmong(table->tcpSockets(), kLoopback, server.serverPort(), inodes));
    // The same listener counts as foreign when the set of inodes is empty, so the true result
    // above really came from the inodes.
    QVERIFY(!SocketTable::listenersAreAmong(table->tcpSockets(), kLoopback, server.serverPort(), {}));

    QUdpSocket sender;
    QVERIFY(sender.bind(kLoopback, 0));
    // The sender is bound but not connected, so it matches whatever the destination is. Port 9 is
    // only part of the question; nothing is sent there.
    QVERIFY(SocketTable::senderBelongsTo(table->udpSockets(), kLoopback, sender.localPort(), kLoopback, 9, ::getuid()));
    QVERIFY(!SocketTable::senderBelongsTo(table->udpSockets(), kLoopback, sender.localPort(), kLoopback, 9,
                                          ::getuid() + 1));

    // Asked for by itself, the sender is the very socket this process holds; a pair nobody holds has none.
    SocketTable::Socket socket;
    const SocketTable::KernelAnswer answer =
        SocketTable::askKernelForUdpSocket(kLoopback, sender.localPort(), kLoopback, 9, &socket);
    // Only the direct question to the kernel is skipped; the checks on the tables above have
    // already run.
    if (answer == SocketTable::KernelAnswer::Unavailable)
        QSKIP("the kernel does not answer for one UDP socket here");
    QCOMPARE(int(answer), int(SocketTable::KernelAnswer::Found));
    QCOMPARE(socket.uid, uint(::getuid()));
    QCOMPARE(socket.localPort, sender.localPort());
    QVERIFY(table->socketInodesOf(::getpid()).contains(socket.inode));
    QVERIFY(table->udpSenderSocket(kLoopback, sender.localPort(), kLoopback, 9, &socket));
    // The port is noted before close(), after which localPort() would return 0.
    const quint16 freePort = sender.localPort();
    sender.close();
    QCOMPARE(int(SocketTable::askKernelForUdpSocket(kLoopback, freePort, kLoopback, 9, &socket)),
             int(SocketTable::KernelAnswer::NotFound));
}

namespace {

// A process that holds `count` listening sockets (as another user could) until `release` closes.
// Only system calls run in the child, so forking the test process is safe.
pid_t holdListeners(int group, int count, const int ready[2], const int release[2])
{
    // The parent returns here at once, with -1 if the fork failed, which the caller checks.
    // Everything below runs in the child, which never returns to the test.
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // The release comes as the end of the file, once no process holds the writing end.
    ::close(release[1]);
    ::close(ready[0]);
    // The child reports a single byte when it is done: 1 if all its sockets listen, 0 if one could
    // not be set up.
    char result = 1;
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        // Listeners on the loopback network's many addresses, a thousand ports each.
        address.sin_addr.s_addr = htonl(0x7F000001u + (quint32(group + 1) << 16) + (quint32(i / 1000) << 8));
        address.sin_port = htons(quint16(20000 + i % 1000));
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            || ::listen(fd, 1) != 0) {
            // A failed child still reports and then waits for its release like the others, so the
            // parent ends them all the same way.
            result = 0;
            break;
        }
    }
    (void)!::write(ready[1], &result, 1);
    // Blocks until the writing end of the pipe is closed everywhere; nothing is ever written to
    // it. The exit then closes the sockets, and _exit() skips the cleanup of the Qt objects copied
    // from the parent.
    char byte;
    (void)!::read(release[0], &byte, 1);
    ::_exit(0);
}

} // namespace

void TestSocketTable::readsACrowdedTableWhole()
{
    // Another user can fill the table with tens of thousands of sockets; every socket of the table
    // must still be found, ours among them. About 150 bytes a line: 64,000 sockets are some 9.6 MB.
    constexpr int kGroups = 4;
    // The sockets are spread over four processes because the limit of open files holds for each
    // process: one alone would need more than 64,000.
    constexpr int kPerGroup = 16000;
    rlimit files {};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &files), 0);
    // The 64 on top leave room for the pipes and whatever else is open. The limit has to be raised
    // before the forks, as the children inherit it.
    if (files.rlim_cur < rlim_t(kPerGroup + 64)) {
        // A process may raise its soft limit only up to the hard one. With a hard limit of 4096
        // this yields 4096, less than the 16,064 needed, and the test is skipped.
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, kPerGroup + 64);
        ::setrlimit(RLIMIT_NOFILE, &files);
        if (files.rlim_cur < rlim_t(kPerGroup + 64))
            QSKIP("holding 16,000 sockets in a process needs a higher limit of open files");
    }

    int ready[2];
    int release[2];
    // The flag takes effect on exec only, so the forked holders still inherit both pipes.
    QCOMPARE(::pipe2(ready, O_CLOEXEC), 0);
    QCOMPARE(::pipe2(release, O_CLOEXEC), 0);
    std::vector<pid_t> holders;
    // Set up before the first fork, because a failing check returns from the test and the holders
    // must end then too. The writing end of `release` is closed first: the holders wait for
    // exactly that, and waitpid() would block forever if it came earlier.
    const auto endHolders = qScopeGuard([&]() {
        ::close(release[1]);
        for (pid_t pid : holders)
            ::waitpid(pid, nullptr, 0);
        ::close(release[0]);
        ::close(ready[0]);
        ::close(ready[1]);
    });
    for (int group = 0; group < kGroups; ++group) {
        const pid_t pid = holdListeners(group, kPerGroup, ready, release);
        QVERIFY(pid > 0);
        holders.push_back(pid);
    }
    // All holders share one pipe, and one byte is read for each. Their order does not matter; once
    // four bytes of 1 are in, all 64,000 sockets are listening and the table can be read.
    for (int group = 0; group < kGroups; ++group) {
        char result = 0;
        QCOMPARE(::read(ready[0], &result, 1), ssize_t(1));
        QCOMPARE(result, char(1));
    }

    QTcpServer server;
    QVERIFY(server.listen(kLoopback));
    SocketTable* table = SocketTable::system();
    QSet<quint64> inodes = table->socketInodesOf(::getpid());
    QVERIFY(!inodes.isEmpty());
    for (pid_t pid : holders)
        inodes += table->socketInodesOf(pid);
    // The holders have 64,000 sockets between them and this process adds at least its server, so
    // the number must be greater, not equal.
    QVERIFY(inodes.size() > kGroups * kPerGroup);

    const QVector<SocketTable::Socket> tcp = table->tcpSockets();
    QSet<quint64> listed;
    for (const SocketTable::Socket& socket : tcp)
        listed.insert(socket.inode);
    // The table's own netlink socket, kept for its questions to the kernel, is no TCP socket.
    QFile netlink(QStringLiteral("/proc/net/netlink"));
    QVERIFY(netlink.open(QIODevice::ReadOnly));
    // The inode is the last column. The header and the empty last piece convert to 0, which does
    // not get in the way, since the set is only used to subtract from.
    for (const QByteArray& line : netlink.readAll().split('\n'))
        listed.insert(line.simplified().split(' ').last().toULongLong());
    // Only this direction is compared: each inode held must be listed. Sockets of other programs
    // in the table are of no concern.
    QCOMPARE((inodes - listed).size(), 0);
    QVERIFY(SocketTable::listenersAreAmong(tcp, kLoopback, server.serverPort(), table->socketInodesOf(::getpid())));
}

FABRANE_TEST_MAIN(TestSocketTable)
#include "tst_sockettable.moc"
