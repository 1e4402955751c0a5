#pragma once

#include "platform/SocketTable.h"
#include "servicelink/Brenix.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

// A message of `members` (JSON members, as text) and a member that is no update, of about `bytes`
// bytes in all: large enough to be parsed on a thread of its own. The padding is texts, as dense in
// values as real updates are, so that the message is not refused for what it would cost parsed.
inline QByteArray largeMessage(const QByteArray& members, int bytes = 2 * 1024 * 1024)
{
    QByteArray message = "{" + members + R"(, "padding": [)";
    while (message.size() < bytes)
        message += R"("padding of a large message, at some length",)";
    message.chop(1);
    return message + "]}";
}

// The threads of this process, the GUI thread among them.
inline int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// The machine's socket table, in which the sockets of this test process count as the service's own:
// the tests play the service's end of the WebSocket themselves, beside a stand-in process.
class ServiceInTestProcessTable : public SocketTable
{
public:
    QVector<Socket> tcpSockets() const override { return SocketTable::system()->tcpSockets(); }
    QVector<Socket> udpSockets() const override { return SocketTable::system()->udpSockets(); }
    QSet<quint64> socketInodesOf(qint64 pid) const override
    {
        return SocketTable::system()->socketInodesOf(pid) + SocketTable::system()->socketInodesOf(::getpid());
    }

    static ServiceInTestProcessTable* instance()
    {
        static ServiceInTestProcessTable table;
        return &table;
    }

    // Put in place for the rest of the test program; the stand-in service's own sockets count as
    // well, so the real stand-in is found too.
    static void install() { Brenix::useSocketTable(instance()); }

    // The machine's own table in place for as long as the returned object lives, then this one again.
    static std::shared_ptr<void> useMachineTable()
    {
        Brenix::useSocketTable(nullptr);
        return std::shared_ptr<void>(nullptr, [](void*) { Brenix::useSocketTable(instance()); });
    }
};

// A shell script that stands in for the service executable; it writes its arguments, working folder
// and process id next to itself, then runs `body`.
class ScriptedService
{
public:
    explicit ScriptedService(const QString& body)
    {
        QFile script(m_folder.filePath(QStringLiteral("service.sh")));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\n"
                     "printf '%s\\n' \"$@\" > args\n"
                     "pwd > cwd\n"
                     "echo $$ > pid\n");
        script.write(body.toUtf8());
        script.write("\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString program() const { return m_folder.filePath(QStringLiteral("service.sh")); }
    QString folder() const { return m_folder.path(); }

    QString read(const QString& name) const
    {
        QFile file(m_folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QStringList arguments() const { return read(QStringLiteral("args")).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    bool hasStarted() const { return !read(QStringLiteral("pid")).isEmpty(); }
    pid_t pid() const { return static_cast<pid_t>(read(QStringLiteral("pid")).trimmed().toInt()); }
    bool isAlive() const { return ::kill(pid(), 0) == 0 || errno != ESRCH; }

private:
    QTemporaryDir m_folder;
};

// The service's end of the WebSocket, in the test: records each client's request and, in one list,
// every message and close in the order they arrived.
class FakeService : public QObject
{
public:
    FakeService()
        : m_server(QStringLiteral("fake service"), QWebSocketServer::NonSecureMode)
    {
        connect(&m_server, &QWebSocketServer::newConnection, this, [this]() {
            while (QWebSocket* client = m_server.nextPendingConnection()) {
                client->setParent(this);
                m_clients.append(client);
                parentKeys.append(client->request().rawHeader("parentkey"));
                connect(client, &QWebSocket::binaryMessageReceived, this,
                        [this](const QByteArray& message) { events.append(message); });
                connect(client, &QWebSocket::textMessageReceived, this,
                        [this](const QString& message) { events.append("text:" + message.toUtf8()); });
                connect(client, &QWebSocket::disconnected, this, [this, client]() {
                    events.append("closed:" + QByteArray::number(client->closeCode()));
                });
            }
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost, Brenix::SERVICE_PORT); }
    // Takes no further connection.
    void stopListening() { m_server.close(); }
    QWebSocket* lastClient() const { return m_clients.isEmpty() ? nullptr : m_clients.last(); }

    QList<QByteArray> parentKeys;
    QList<QByteArray> events;

private:
    QWebSocketServer m_server;
    QList<QWebSocket*> m_clients;
};

// The application's service client (Brenix::_instance), connected to a FakeService through a stand-in
// process that only sleeps, so that a test reads on the service's side every command that the device
// model sends. The connect sequence's own messages are skipped.
class ConnectedServiceLink
{
public:
    ConnectedServiceLink()
        : m_process(QStringLiteral("exec sleep 120"))
    {
        ServiceInTestProcessTable::install();
    }

    ~ConnectedServiceLink()
    {
        delete m_client;
        Brenix::_instance = nullptr;
    }

    // Starts the client and waits (up to `timeoutMs`) for the connect sequence to have arrived.
    bool connect(int timeoutMs)
    {
        if (!m_service.listen())
            return false;
        m_client = new Brenix(nullptr, m_process.program());
        Brenix::_instance = m_client;
        m_client->start();
        // Two preference updates, the subscription and the topic request.
        const int connectSequence = 4;
        QElapsedTimer timer;
        timer.start();
        while (m_service.events.size() < connectSequence && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        m_skipped = m_service.events.size();
        return m_skipped == connectSequence;
    }

    // What the client sent since the connect sequence, or since the last clear(), without the CR LF;
    // with `withTopicRequests` false, the "get" requests and the analytics events (which the window
    // reports as it starts) are left out.
    QList<QByteArray> sent(bool withTopicRequests = true) const
    {
        QList<QByteArray> messages;
        for (const QByteArray& message : m_service.events.mid(m_skipped)) {
            if (withTopicRequests
                || (!message.startsWith("{\"get\":") && !message.startsWith("{\"sendAnalytics\":")))
                messages.append(message.endsWith("\r\n") ? message.chopped(2) : message);
        }
        return messages;
    }

    // Skips everything sent so far, including what is still on its way: the service receives in
    // order, so once a marker sent now has arrived, nothing older can follow.
    bool clear(int timeoutMs = 8000) { return take(nullptr, timeoutMs); }

    // Like clear(), handing over the messages it skips, as sent() gives them.
    bool take(QList<QByteArray>* messages, int timeoutMs = 8000)
    {
        const QByteArray marker = "{\"testMarker\":" + QByteArray::number(++m_markers) + "}\r\n";
        m_client->write(marker);
        QElapsedTimer timer;
        timer.start();
        while (!m_service.events.mid(m_skipped).contains(marker) && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const int at = m_service.events.indexOf(marker, m_skipped);
        if (at < 0)
            return false;
        if (messages) {
            *messages = sent();
            *messages = messages->mid(0, at - m_skipped);
        }
        m_skipped = at + 1;
        return true;
    }

    Brenix* client() const { return m_client; }
    QWebSocket* serviceSide() const { return m_service.lastClient(); }
    // The subscription of the connect sequence, without the CR LF.
    QByteArray subscription() const
    {
        for (const QByteArray& message : m_service.events) {
            if (message.startsWith("{\"actuationSubscribe\":"))
                return message.trimmed();
        }
        return QByteArray();
    }

private:
    ScriptedService m_process;
    FakeService m_service;
    Brenix* m_client = nullptr;
    int m_skipped = 0;
    int m_markers = 0;
};
