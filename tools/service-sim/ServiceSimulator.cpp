/*
 * Plays the service end of a WebSocket link for one application, and drives it from a script.
 * Incoming messages are parsed into one command each, the shared state object works out the reply,
 * and replies go out as JSON updates. Accepting the client starts the script; from then on one
 * single-shot timer runs its steps, and each step arranges for the next one itself, at once or
 * when its burst, probe or awaited topic is done. Everything runs on the event loop, so the fields
 * that carry a burst or probe from one timer call to the next need no locks.
 */
#include "ServiceSimulator.h"

#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>

#include "platform/SocketTable.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

const QByteArray kParentKeyHeader = QByteArrayLiteral("parentkey");
const QString kLogPrefix = QStringLiteral("service-sim: ");

// Commands the application may send that change nothing here; they are only logged.
const QStringList kLoggedCommands = {
    QStringLiteral("core"),          QStringLiteral("connectTo"),         QStringLiteral("assign"),
    QStringLiteral("sendAnalytics"), QStringLiteral("screenPackData"),    QStringLiteral("setAppBundlePaths"),
    QStringLiteral("installApp"),    QStringLiteral("forceInstallApp"),   QStringLiteral("signPackage"),
    QStringLiteral("loadQuickStart"), QStringLiteral("feedback"),
    QStringLiteral("installWindowsDrivers"), QStringLiteral("actuationUnsubscribe")};

// Timing-safe, so that a wrong key's first differing byte cannot be found by measuring replies.
bool sameKey(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Each XOR leaves the bits in which two bytes differ, and the OR keeps them: 'a' against 'c'
    // gives 0x02, which no later equal pair can clear. The loop has no early exit, so its length
    // depends on the key's size and not on where a difference lies.
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The clock that other processes on the machine read too (the benchmarks, the application's frame
// stamps), in nanoseconds.
qint64 monotonicNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened before the multiplication, so that the product is computed in 64 bits whatever the
    // size of tv_sec. 5 s and 250 ns give 5000000250.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

// The script is copied, but the state is kept as a bare pointer that commands use later, so it
// must stay alive as long as this object handles messages.
ServiceSimulator::ServiceSimulator(const QByteArray& authKey, ServiceState* state, const ServiceScript& script,
                                   QObject* parent, SocketTable* sockets)
    : QObject(parent)
    , m_authKey(authKey)
    , m_state(state)
    , m_script(script)
    , m_server(QStringLiteral("Vellacor Service"), QWebSocketServer::NonSecureMode)
    , m_sockets(sockets ? sockets : SocketTable::system())
{
    // Single-shot, because each step decides when the next one is due. A repeating timer would run
    // on into the following steps while a burst, a probe or an await is still open.
    m_stepTimer.setSingleShot(true);
    connect(&m_stepTimer, &QTimer::timeout, this, &ServiceSimulator::runStep);
    connect(&m_server, &QWebSocketServer::newConnection, this, &ServiceSimulator::handleNewConnection);
}

ServiceSimulator::~ServiceSimulator()
{
    // The clients belong to the server; their last signals must not reach this half-destroyed object.
    for (QWebSocket* client : qAsConst(m_clients)) {
        // Without this, the disconnected handler could take the client out of m_clients while the
        // loop is still walking that list.
        disconnect(client, nullptr, this, nullptr);
        // Deleted while the server still exists: a deleted child leaves its parent's list, so the
        // server does not delete it a second time.
        delete client;
    }
}

void ServiceSimulator::log(const QString& text)
{
    const QByteArray line = (kLogPrefix + text + QLatin1Char('\n')).toUtf8();
    // Flushed line by line, since output to a pipe is otherwise held in a buffer, and the script's
    // crash step would lose what is still in it.
    fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    fflush(stdout);
}

// Takes the WebSocket port first and then the UDP port. `error` is written without a check, so it
// must not be null.
bool ServiceSimulator::listen(QString* error)
{
    if (!m_server.listen(QHostAddress::LocalHost, SERVICE_PORT)) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1 (%2)").arg(SERVICE_PORT).arg(m_server.errorString());
        return false;
    }
    // Shared, the port could be bound by another user too, who would then send as this service.
    if (!m_deviceSocket.bind(QHostAddress(QHostAddress::LocalHost), DEVICE_DATA_PORT,
                             QAbstractSocket::DontShareAddress)) {
        *error = QStringLiteral("cannot bind UDP port %1 (%2)").arg(DEVICE_DATA_PORT).arg(m_deviceSocket.errorString());
        // Gives the first port back, so that a failed call leaves neither of the two bound.
        m_server.close();
        return false;
    }
    log(QStringLiteral("listening on 127.0.0.1:%1").arg(SERVICE_PORT));
    return true;
}

void ServiceSimulator::handleNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied here. A
    // refused client does not end the loop, and the next one in the queue is still looked at.
    while (QWebSocket* client = m_server.nextPendingConnection()) {
        // The fixed port is open to every user of the machine: only this user's one application may
        // talk to the service, once per run, so a key read by someone else on the way is worth nothing.
        const QString refusal = m_clientAccepted ? QStringLiteral("a client has connected already in this run")
                                : !clientBelongsToThisUser(client)
                                    ? QStringLiteral("refused a client of another user")
                                    : !sameKey(client->request().rawHeader(kParentKeyHeader), m_authKey)
                                        ? QStringLiteral("refused a client without the key of the application that "
                                                         "started this service")
                                        : QString();
        if (!refusal.isEmpty()) {
            log(refusal);
            client->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("not the parent application"));
            client->deleteLater();
            continue;
        }
        // Set only once the checks have passed, so a refused client does not use up the run's one
        // place. It is not cleared on a disconnect, so the application cannot connect a second
        // time.
        m_clientAccepted = true;
        log(QStringLiteral("application connected"));
        m_clients.append(client);
        connect(client, &QWebSocket::binaryMessageReceived, this,
                [this, client](const QByteArray& message) { handleMessage(client, message); });
        connect(client, &QWebSocket::textMessageReceived, this,
                [this, client](const QString& message) { handleMessage(client, message.toUtf8()); });
        // The close code is read while the socket still exists. The socket is the sender of this
        // signal, so it may not be deleted inside the handler; deleteLater() waits until control
        // is back in the event loop.
        connect(client, &QWebSocket::disconnected, this, [this, client]() {
            log(QStringLiteral("application disconnected"));
            report(QStringLiteral("closed %1").arg(int(client->closeCode())));
            m_clients.removeAll(client);
            client->deleteLater();
        });
        // The device is plugged in for as long as the service runs.
        client->sendTextMessage(QString::fromUtf8(compact({{QStringLiteral("core"),
                                                           QJsonObject{{QStringLiteral("state"), QStringLiteral("open")}}}})));
        // The first step's delay thus counts from the accepted connection, not from the start of
        // the process.
        if (!m_scriptStarted) {
            m_scriptStarted = true;
            scheduleNextStep();
        }
    }
}

// The lookup is made from the client's side: its own address and port come first as the sender,
// and this server's end is the target. The owner found there must be the user this process runs
// as.
bool ServiceSimulator::clientBelongsToThisUser(const QWebSocket* client) const
{
    // The client's end of the connection is the socket bound at its address and port, connected to ours.
    return SocketTable::senderBelongsTo(m_sockets->tcpSockets(), client->peerAddress(), client->peerPort(),
                                        client->localAddress(), client->localPort(), ::getuid());
}

void ServiceSimulator::handleMessage(QWebSocket* client, const QByteArray& message)
{
    Q_UNUSED(client)
    QJsonParseError parseError;
    // Trimming takes off the CR LF before parsing. {"get":["layout"]} becomes the command "get"
    // with an array as its payload, while an object with no key or with two keys is ignored as a
    // whole.
    const QJsonDocument document = QJsonDocument::fromJson(message.trimmed(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject() || document.object().size() != 1) {
        log(QStringLiteral("ignored a message that is not a JSON object of one command: ")
            + QString::fromUtf8(message.left(200)));
        return;
    }
    if (!message.endsWith("\r\n"))
        log(QStringLiteral("a command without its CR LF line end arrived"));
    const QJsonObject object = document.object();
    handleCommand(object.begin().key(), object.begin().value());
}

void ServiceSimulator::handleCommand(const QString& name, const QJsonValue& payload)
{
    // Reported before the answer is built and sent, so that this work is not counted in the
    // burst's time. takeFirst() removes the oldest burst, so one request settles one burst.
    if (name == QLatin1String("get") && !m_unansweredBursts.isEmpty()
        && payload.toArray().contains(QStringLiteral("layout")))
        report(QStringLiteral("burst-answered %1").arg(m_unansweredBursts.takeFirst().elapsed()));
    if (name == QLatin1String("get")) {
        // Answered before the script is resumed, because an await promises that the topic has been
        // answered by the time the next step's delay begins.
        answerTopics(payload);
        resumeAwaitingScript(payload);
    } else if (name == QLatin1String("reload")) {
        log(QStringLiteral("reload"));
        broadcast(m_state->answer(QStringLiteral("apps")));
    } else if (name == QLatin1String("dispatch")) {
        const QJsonObject action = payload.toObject();
        log(QStringLiteral("dispatch ") + action.value(QStringLiteral("type")).toString());
        QString error;
        // An error and a list of changed topics are handled independently: the error is logged,
        // and whatever topics come back are still sent in full to the application.
        const QStringList changed = m_state->apply(action, &error);
        if (!error.isEmpty())
            log(QStringLiteral("dispatch refused: ") + error);
        for (const QString& topic : changed)
            broadcast(m_state->answer(topic));
    } else if (name == QLatin1String("saveProfile") || name == QLatin1String("loadProfile")
               || name == QLatin1String("setProfileIcon")) {
        log(QStringLiteral("received ") + name);
        const QJsonObject arguments = payload.toObject();
        QString error;
        const QStringList changed = name == QLatin1String("saveProfile") ? m_state->saveProfile(arguments, &error)
                                    : name == QLatin1String("loadProfile") ? m_state->loadProfile(arguments, &error)
                                                                           : m_state->setProfileIcon(arguments, &error);
        if (!error.isEmpty())
            log(name + QStringLiteral(" refused: ") + error);
        for (const QString& topic : changed)
            broadcast(m_state->answer(topic));
    } else if (name == QLatin1String("firmwareUpdate")) {
        updateFirmware();
    } else if (name == QLatin1String("actuationSubscribe")) {
        subscribe(payload);
    } else if (name == QLatin1String("exit")) {
        log(QStringLiteral("exit requested"));
        report(QStringLiteral("exit"));
        // A service that takes no exit command: the application's last word must then be its close
        // frame, before it terminates the service.
        if (qEnvironmentVariableIsSet(ENDS_ONLY_ON_SIGTERM_VARIABLE))
            return;
        emit finished(0);
    } else if (name == QLatin1String("core") && payload.toObject().contains(QStringLiteral("flip"))) {
        // Stamped before the log line is written, so that the output does not add to the measured
        // time.
        noteFlipCommand();
        log(QStringLiteral("received ") + name);
    } else if (kLoggedCommands.contains(name)) {
        log(QStringLiteral("received ") + name);
    } else {
        log(QStringLiteral("unknown command \"%1\"").arg(name));
    }
}

void ServiceSimulator::answerTopics(const QJsonValue& topics)
{
    // One topic may come as a text, several as an array of texts.
    const QJsonArray list = topics.isString() ? QJsonArray{topics} : topics.toArray();
    for (const QJsonValue& topic : list) {
        const QJsonObject answer = m_state->answer(topic.toString());
        // An empty object is how the state says that it does not know a topic. The remaining
        // topics of the request are still answered.
        if (answer.isEmpty())
            log(QStringLiteral("unknown topic \"%1\"").arg(topic.toString()));
        else
            broadcast(answer);
    }
}

void ServiceSimulator::resumeAwaitingScript(const QJsonValue& topics)
{
    const QJsonArray list = topics.isString() ? QJsonArray{topics} : topics.toArray();
    // Topics are collected for the whole run and not removed, which lets an await succeed at once
    // when its topic was asked for long before.
    for (const QJsonValue& topic : list)
        m_requestedTopics.insert(topic.toString());
    if (m_awaitedTopic.isEmpty() || !m_requestedTopics.contains(m_awaitedTopic))
        return;
    report(QStringLiteral("awaited ") + m_awaitedTopic);
    // Cleared before going on, so that a second request for the same topic does not start the next
    // step again. runStep() has already moved past the await, so the timer is set for the step
    // after it.
    m_awaitedTopic.clear();
    scheduleNextStep();
}

void ServiceSimulator::subscribe(const QJsonValue& payload)
{
    // A missing port or one that is not a number turns into -1 and is refused below. 0 must be
    // refused too, since sendDeviceData() takes it to mean that nobody has subscribed.
    const int port = payload.toObject().value(QStringLiteral("port")).toInt(-1);
    if (port <= 0 || port > 65535) {
        log(QStringLiteral("actuationSubscribe without a valid \"port\""));
        return;
    }
    // Stored before the two messages below, which would otherwise be dropped. A later subscription
    // replaces the port.
    m_subscribedPort = static_cast<quint16>(port);
    log(QStringLiteral("device data goes to UDP port %1").arg(port));
    sendDeviceData({{QStringLiteral("state"), QStringLiteral("open")}});
    sendDeviceData({{QStringLiteral("l"), m_state->layout()}});
}

void ServiceSimulator::broadcast(const QJsonObject& update)
{
    // Serialized once for all clients. With no client connected the update is lost, as nothing is
    // queued for later.
    const QByteArray bytes = compact(update);
    for (QWebSocket* client : qAsConst(m_clients))
        client->sendBinaryMessage(bytes);
}

void ServiceSimulator::sendDeviceData(const QJsonObject& message)
{
    if (m_subscribedPort == 0) {
        log(QStringLiteral("no device data subscriber yet; datagram dropped"));
        return;
    }
    // Sent from the socket that listen() bound, so the datagrams carry the fixed device port as
    // their source.
    m_deviceSocket.writeDatagram(compact(message), QHostAddress::LocalHost, m_subscribedPort);
}

void ServiceSimulator::actuate(const QJsonObject& animation)
{
    broadcast({{QStringLiteral("animationUpdate"), animation}});

    // The heads-up line names what the module does in the active profile.
    const QString uuid = animation.value(QStringLiteral("uuid")).toString();
    // A missing profile entry, an unknown uuid or an absent label each yield an empty value
    // instead of an error, and all end in the "Not assigned" text below.
    const QJsonObject assignment =
        m_state->activeProfile().value(QStringLiteral("assignments")).toObject().value(uuid).toObject();
    QString label = assignment.value(QStringLiteral("settings")).toObject().value(QStringLiteral("label")).toString();
    if (label.isEmpty())
        label = QStringLiteral("Not assigned");
    broadcast({{QStringLiteral("notification"),
                QJsonObject{{QStringLiteral("event"), QStringLiteral("ModuleActuation")},
                            {QStringLiteral("action"), label}}}});
}

// The step's delay starts counting at this call, so it must come after the previous step's work is
// finished. Past the last step no timer is set, and the service goes on answering commands.
void ServiceSimulator::scheduleNextStep()
{
    if (m_nextStep >= m_script.steps().size())
        return;
    m_stepTimer.start(m_script.steps().at(m_nextStep).delayMs);
}

void ServiceSimulator::runStep()
{
    // The index moves on before the step runs, so whoever schedules next, here or later from a
    // burst, probe or await, gets the following step. Cases that leave with `break` schedule it
    // below; those that `return` leave that to others or end the run.
    const ServiceScript::Step step = m_script.steps().at(m_nextStep++);
    switch (step.kind) {
    case ServiceScript::UPDATE:
        broadcast(step.payload);
        break;
    case ServiceScript::ACTUATE:
        actuate(step.payload);
        break;
    case ServiceScript::DEVICE:
        sendDeviceData(step.payload);
        break;
    case ServiceScript::EXIT:
        log(QStringLiteral("script ends the service with code %1").arg(step.exitCode));
        emit finished(step.exitCode);
        return;
    case ServiceScript::BURST:
        // The next step follows the burst's last message.
        sendBurst(step.payload);
        return;
    case ServiceScript::BIG:
        sendBigMessage(step.payload);
        break;
    case ServiceScript::PROBE:
        // The next step follows the probe's last datagram.
        startProbe(step.payload);
        return;
    case ServiceScript::AWAIT: {
        const QString topic = step.payload.value(QStringLiteral("topic")).toString();
        if (m_requestedTopics.contains(topic))
            break;
        m_awaitedTopic = topic;
        return;
    }
    case ServiceScript::CRASH:
        log(QStringLiteral("script crashes the service"));
        // Killed by a signal, as a crash ends a process, without leaving a core file behind.
        std::raise(SIGKILL);
        return;
    }
    scheduleNextStep();
}

void ServiceSimulator::sendBurst(const QJsonObject& burst)
{
    m_burst = burst;
    // Kept as text, so that each copy needs only a text replacement and not a new JSON document.
    m_burstUpdate = QString::fromUtf8(compact(burst.value(QStringLiteral("update")).toObject()));
    m_burstNext = 1;
    m_burstClock.start();
    continueBurst();
}

void ServiceSimulator::continueBurst()
{
    const int count = m_burst.value(QStringLiteral("count")).toInt();
    const int interval = m_burst.value(QStringLiteral("interval")).toInt();
    const QJsonArray actuations = m_burst.value(QStringLiteral("actuate")).toArray();
    const QString number = QStringLiteral("%n");
    const QString quotedNumber = QStringLiteral("\"%N\"");
    if (m_burstNext == 1 && !actuations.isEmpty())
        report(QStringLiteral("burst-begun"));
    // `continue` in a do-while jumps to the condition, so actuations obey the same limit as
    // updates. With an interval the body runs once per call; without one it sends the whole burst
    // before control returns to the event loop.
    do {
        if (!actuations.isEmpty()) {
            // Copies count from 1 and records from 0: with three records, copy 4 takes record 0
            // again.
            actuate(actuations.at((m_burstNext - 1) % actuations.size()).toObject());
            ++m_burstNext;
            continue;
        }
        // In copy 3, "%N" standing alone as a text becomes the bare number 3, quotes included in
        // the replacement, while "key-%n" becomes "key-3" and stays a text. The stored text is
        // copied first and keeps its placeholders for the next copy.
        const QByteArray bytes = QString(m_burstUpdate)
                                     .replace(quotedNumber, QString::number(m_burstNext))
                                     .replace(number, QString::number(m_burstNext))
                                     .toUtf8();
        for (QWebSocket* client : qAsConst(m_clients))
            client->sendBinaryMessage(bytes);
        ++m_burstNext;
    } while (interval == 0 && m_burstNext <= count);
    if (m_burstNext <= count) {
        // Actuations keep to their rate: the next one is due at its own time, not an interval after
        // this one was done.
        const qint64 due = qint64(m_burstNext - 1) * interval;
        const int wait = actuations.isEmpty() ? interval : int(qMax<qint64>(0, due - m_burstClock.elapsed()));
        QTimer::singleShot(wait, Qt::PreciseTimer, this, &ServiceSimulator::continueBurst);
        return;
    }

    report(QStringLiteral("burst-sent %1 %2").arg(count).arg(m_burstClock.elapsed()));
    if (m_burst.value(QStringLiteral("answer")).toBool()) {
        // Stamped ahead, so that no clock rounding can make the return look older than the loss.
        const QDateTime ahead = QDateTime::currentDateTime().addSecs(60);
        // The loss has to go out before the return, for it is the link coming back that makes the
        // application ask for its layout again.
        for (const char* state : {"closed", "open"}) {
            broadcast({{QStringLiteral("core"), QJsonObject{{QStringLiteral("state"), QLatin1String(state)}}},
                       {QStringLiteral("timestamp"), ahead.toString(Qt::ISODateWithMs)}});
        }
        // A later burst restarts the burst clock; the answer is timed from this burst's start.
        m_unansweredBursts.append(m_burstClock);
    }
    scheduleNextStep();
}

void ServiceSimulator::sendBigMessage(const QJsonObject& big)
{
    const int bytes = big.value(QStringLiteral("bytes")).toInt();
    QByteArray message;
    if (big.value(QStringLiteral("valid")).toBool(true)) {
        const QByteArray head = "{\"zzzUnknownTopic\":\"";
        // The 2 is the closing quote and brace. The head has 20 bytes, so a message of 100 gets 78
        // filler letters.
        message = head + QByteArray(bytes - head.size() - 2, 'a') + "\"}";
    } else {
        // Parsed almost to its end before it turns out not to be JSON.
        message = "{\"zzzUnknownTopic\":[";
        // Pairs are added while a whole one fits, and one more digit fills an odd remainder: for
        // 25 bytes the 20 of the head grow to 24, then to 25. The array and the object stay open.
        while (message.size() + 2 <= bytes)
            message += "0,";
        if (message.size() < bytes)
            message += '0';
    }
    for (QWebSocket* client : qAsConst(m_clients))
        client->sendBinaryMessage(message);
    report(QStringLiteral("big-sent %1").arg(message.size()));
}

void ServiceSimulator::startProbe(const QJsonObject& probe)
{
    m_probe = probe;
    m_probeNext = 0;
    m_probeSentNs = 0;
    continueProbe();
}

void ServiceSimulator::continueProbe()
{
    // Each call first closes the datagram of the call before, so the last one also gets its full
    // interval before "probe-done" is written.
    if (m_probeSentNs != 0)
        reportProbedDatagram();
    const int count = m_probe.value(QStringLiteral("count")).toInt();
    if (m_probeNext >= count) {
        report(QStringLiteral("probe-done"));
        scheduleNextStep();
        return;
    }
    const QJsonArray datagrams = m_probe.value(QStringLiteral("device")).toArray();
    // The old flip time is cleared and the send time taken before the datagram leaves, so the
    // measured span includes the sending itself.
    m_probeFlipNs = 0;
    m_probeSentNs = monotonicNs();
    sendDeviceData(datagrams.at(m_probeNext % datagrams.size()).toObject());
    ++m_probeNext;
    QTimer::singleShot(m_probe.value(QStringLiteral("interval")).toInt(), Qt::PreciseTimer, this,
                       &ServiceSimulator::continueProbe);
}

void ServiceSimulator::noteFlipCommand()
{
    // Only the first flip after a datagram counts. One that arrives while no datagram is open, or
    // after its first answer, changes nothing.
    if (m_probeSentNs != 0 && m_probeFlipNs == 0)
        m_probeFlipNs = monotonicNs();
}

void ServiceSimulator::reportProbedDatagram()
{
    // m_probeNext has already moved on, so the numbers in the report start at 1: datagram 1
    // carried entry 0.
    report(QStringLiteral("probe %1 %2 %3").arg(m_probeNext).arg(m_probeSentNs).arg(m_probeFlipNs));
    m_probeSentNs = 0;
}

void ServiceSimulator::report(const QString& line)
{
    const QString path = QString::fromLocal8Bit(qgetenv(REPORT_VARIABLE));
    if (path.isEmpty())
        return;
    // Opened and closed for each line, so that a line is in the file even when the next step kills
    // the process. Appending keeps what is already there.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

void ServiceSimulator::updateFirmware()
{
    log(QStringLiteral("firmware update started"));
    // The stages a real update reports, a moment apart.
    const QList<QPair<QString, double>> stages = {
        {QStringLiteral("start"), 0.0},  {QStringLiteral("bootloader"), 0.1},
        {QStringLiteral("flash"), 0.5},  {QStringLiteral("flash"), 1.0},
        {QStringLiteral("successNoReplugNeeded"), 1.0}};
    constexpr int stageIntervalMs = 150;
    for (int k = 0; k < stages.size(); ++k) {
        const QJsonObject report{{QStringLiteral("status"), stages.at(k).first},
                                 {QStringLiteral("progress"), stages.at(k).second}};
        // All timers are started now with growing delays, so the stages arrive 150, 300, 450, 600
        // and 750 ms from here. The record is captured by value, because the loop's own object is
        // gone by the time the timer fires.
        QTimer::singleShot(stageIntervalMs * (k + 1), this,
                           [this, report]() { broadcast({{QStringLiteral("firmwareUpdate"), report}}); });
    }
}
