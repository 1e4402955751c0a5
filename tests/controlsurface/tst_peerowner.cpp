#include "TestEnvironment.h"

#include "PeerOwner.h"

#include <QApplication>
#include <QtTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace {

PeerOwner::Endpoint endpoint(const char* address, uint16_t port)
{
    PeerOwner::Endpoint e;
    inet_pton(AF_INET, address, &e.address);
    e.port = port;
    return e;
}

// Rows as the kernel writes them (addresses as little-endian machines print them). A client of user
// 1000 on 127.0.0.1:52966 is connected to 127.0.0.1:52100; our own end of it belongs to user 0.
// 127.0.0.2:40000 left already (time-wait, no owner); 127.0.0.1:40001 is an IPv6 socket of user 1001.
const char kTcp[] =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:CB84 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 4711 1 0 100 0 0 10 0\n"
    "   1: 0100007F:CB84 0100007F:CEE6 01 00000000:00000000 00:00000000 00000000     0        0 4712 1 0 20 4 30 10 -1\n"
    "   2: 0100007F:CEE6 0100007F:CB84 01 00000000:00000000 00:00000000 00000000  1000        0 4713 1 0 20 4 30 10 -1\n"
    "   3: 0200007F:9C40 0100007F:CB84 06 00000000:00000000 03:00001770 00000000     0        0 0 3 0\n"
    "   4: 0000000000000000FFFF00000100007F:9C41 0000000000000000FFFF00000100007F:CB84 01 00000000:00000000 "
    "00:00000000 00000000  1001        0 4714 1 0 20 4 30 10 -1\n"
    "   5: garbage\n";

// A listener on the loopback address and a free port.
int listenOnLoopback(uint16_t& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    port = ntohs(address.sin_port);
    return fd;
}

int connectTo(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return -1;
    return fd;
}

PeerOwner::Endpoint endpointOf(int fd, bool peer)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (peer)
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length);
    else
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    PeerOwner::Endpoint e;
    e.address = address.sin_addr.s_addr;
    e.port = ntohs(address.sin_port);
    return e;
}

// A process (of the user nobody when this runs as root) that holds `count` listening sockets and one
// client connected to `port`, until `release` closes. Only system calls run in it, so forking the test
// process is safe. Writes 1 to `ready` once all are open, 0 when they could not be.
pid_t crowdTheTable(int count, uint16_t port, const int ready[2], const int release[2])
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::close(release[1]);
    ::close(ready[0]);
    char result = 1;
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        result = 0;
    for (int i = 0; result && i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(0x7F090000u + (uint32_t(i / 1000) << 8) + 1);
        address.sin_port = htons(uint16_t(20000 + i % 1000));
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0)
            result = 0;
    }
    if (result && connectTo(port) < 0)
        result = 0;
    (void)!::write(ready[1], &result, 1);
    char byte;
    (void)!::read(release[0], &byte, 1);
    ::_exit(0);
}

} // namespace

// Who owns the peer of a loopback connection, read from the kernel's socket table.
class TestPeerOwner : public QObject
{
    Q_OBJECT

private slots:
    void findOwner_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<int>("localPort");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<int>("remotePort");
        QTest::addColumn<int>("uid"); // -1: no owner found

        QTest::newRow("the peer's socket") << "127.0.0.1" << 52966 << "127.0.0.1" << 52100 << 1000;
        QTest::newRow("our end of it") << "127.0.0.1" << 52100 << "127.0.0.1" << 52966 << 0;
        QTest::newRow("time-wait has no owner") << "127.0.0.2" << 40000 << "127.0.0.1" << 52100 << -1;
        QTest::newRow("IPv4-mapped IPv6 socket") << "127.0.0.1" << 40001 << "127.0.0.1" << 52100 << 1001;
        QTest::newRow("other port") << "127.0.0.1" << 52967 << "127.0.0.1" << 52100 << -1;
        QTest::newRow("other address") << "127.0.0.3" << 52966 << "127.0.0.1" << 52100 << -1;
    }
    void findOwner()
    {
        QFETCH(QString, local);
        QFETCH(int, localPort);
        QFETCH(QString, remote);
        QFETCH(int, remotePort);
        QFETCH(int, uid);
        uint32_t owner = 4242;
        const bool found = PeerOwner::FindOwner(kTcp, endpoint(local.toLatin1().constData(), uint16_t(localPort)),
                                                endpoint(remote.toLatin1().constData(), uint16_t(remotePort)), owner);
        QCOMPARE(found ? int(owner) : -1, uid);
    }

    // Read as a stream, a table larger than any bound taken in whole still yields its last row.
    void readsATableOfAnyLength()
    {
        int pipeEnds[2];
        QCOMPARE(::pipe2(pipeEnds, O_CLOEXEC), 0);
        // 70 MiB of other users' connections, then the peer's row.
        std::thread writer([fd = pipeEnds[1]]() {
            std::string rows;
            for (int i = 0; i < 4096; ++i)
                rows += "   1: 0300007F:9C40 0100007F:CB84 01 00000000:00000000 00:00000000 00000000  1001        0 "
                        "4713 1 0000000000000000 20 4 30 10 -1                            \n";
            const size_t total = size_t(70) << 20;
            for (size_t written = 0; written < total; written += rows.size())
                (void)!::write(fd, rows.data(), rows.size());
            const std::string last = std::string(kTcp).substr(std::string(kTcp).find("   2:"));
            (void)!::write(fd, last.data(), last.size());
            ::close(fd);
        });
        uint32_t owner = 0;
        const bool found = PeerOwner::FindOwnerIn(pipeEnds[0], endpoint("127.0.0.1", 52966),
                                                  endpoint("127.0.0.1", 52100), owner);
        writer.join();
        ::close(pipeEnds[0]);
        QVERIFY(found);
        QCOMPARE(owner, 1000u);
    }

    // The kernel is asked for the one socket: among thousands of another user's, the client's own is
    // told by its owner and inode, and the stranger's by its owner.
    void asksTheKernelForTheOneSocket()
    {
        constexpr int kSockets = 3000;
        rlimit files{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &files), 0);
        if (files.rlim_cur < rlim_t(kSockets + 64)) {
            files.rlim_cur = std::min<rlim_t>(files.rlim_max, kSockets + 64);
            ::setrlimit(RLIMIT_NOFILE, &files);
            if (files.rlim_cur < rlim_t(kSockets + 64))
                QSKIP("holding 3000 sockets in a process needs a higher limit of open files");
        }
        uint16_t port = 0;
        const int listener = listenOnLoopback(port);
        QVERIFY(listener >= 0);
        int ready[2];
        int release[2];
        QCOMPARE(::pipe2(ready, O_CLOEXEC), 0);
        QCOMPARE(::pipe2(release, O_CLOEXEC), 0);
        const pid_t crowd = crowdTheTable(kSockets, port, ready, release);
        QVERIFY(crowd > 0);
        const auto end = qScopeGuard([&]() {
            ::close(release[1]);
            ::waitpid(crowd, nullptr, 0);
            ::close(release[0]);
            ::close(ready[0]);
            ::close(ready[1]);
            ::close(listener);
        });
        char result = 0;
        QCOMPARE(::read(ready[0], &result, 1), ssize_t(1));
        QCOMPARE(result, char(1));
        const int strangersEnd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        QVERIFY(strangersEnd >= 0);

        const int client = connectTo(port);
        QVERIFY(client >= 0);
        const int ourEnd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        QVERIFY(ourEnd >= 0);
        struct stat clientFile{};
        QCOMPARE(::fstat(client, &clientFile), 0);

        uint32_t owner = 4242;
        uint64_t inode = 0;
        QCOMPARE(int(PeerOwner::AskKernel(endpointOf(ourEnd, true), endpointOf(ourEnd, false), owner, inode)),
                 int(PeerOwner::Answer::Found));
        QCOMPARE(owner, uint32_t(::geteuid()));
        QCOMPARE(inode, uint64_t(clientFile.st_ino));
        QVERIFY(PeerOwner::PeerIsThisUser(ourEnd));

        const uint32_t strangerUid = ::geteuid() == 0 ? 65534u : uint32_t(::geteuid());
        QCOMPARE(int(PeerOwner::AskKernel(endpointOf(strangersEnd, true), endpointOf(strangersEnd, false), owner, inode)),
                 int(PeerOwner::Answer::Found));
        QCOMPARE(owner, strangerUid);
        QCOMPARE(PeerOwner::PeerIsThisUser(strangersEnd), ::geteuid() != 0);

        // Gone: nobody owns it any more.
        const PeerOwner::Endpoint gone = endpointOf(ourEnd, true);
        const PeerOwner::Endpoint here = endpointOf(ourEnd, false);
        ::close(client);
        ::close(ourEnd);
        ::close(strangersEnd);
        QCOMPARE(int(PeerOwner::AskKernel(gone, here, owner, inode)), int(PeerOwner::Answer::NotFound));
    }
};

FABRANE_TEST_MAIN(TestPeerOwner)
#include "tst_peerowner.moc"
