#include "TestEnvironment.h"

#include "PeerOwner.h"

#include <QApplication>
#include <QtTest>

#include <arpa/inet.h>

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
};

FABRANE_TEST_MAIN(TestPeerOwner)
#include "tst_peerowner.moc"
