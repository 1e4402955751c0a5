#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

// A one-file web server on 127.0.0.1: every request is answered with `status` and `body` once its
// body has arrived, and its request line is recorded. With `dribbleMs` set, the answer's head goes at
// once and its body one byte every `dribbleMs`: never silent, never done.
class LocalHttpServer : public QObject
{
    Q_OBJECT

public:
    LocalHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
    }

    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    int status = 200;
    QByteArray body;
    // Further header lines of each answer, each ending in CR LF.
    QByteArray headers;
    int dribbleMs = 0;
    QStringList requests;
    // Each request's whole head: request line and header lines.
    QList<QByteArray> requestHeads;

signals:
    void answered();

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                m_pending[socket] += socket->readAll();
                const int headEnd = m_pending[socket].indexOf("\r\n\r\n");
                if (headEnd < 0 || m_pending[socket].size() < headEnd + 4 + contentLength(m_pending[socket].left(headEnd)))
                    return;
                const QByteArray head = m_pending.take(socket);
                requestHeads << head.left(headEnd);
                requests << QString::fromLatin1(head.split('\r').first());
                const QByteArray replyHead = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n"
                                   "Content-Type: application/json\r\nConnection: close\r\n" + headers +
                                   "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
                if (dribbleMs > 0) {
                    socket->write(replyHead);
                    auto* drip = new QTimer(socket);
                    auto* sent = new int(0);
                    connect(drip, &QObject::destroyed, [sent] { delete sent; });
                    connect(drip, &QTimer::timeout, socket, [this, socket, sent] {
                        if (*sent < body.size())
                            socket->write(body.mid((*sent)++, 1));
                    });
                    drip->start(dribbleMs);
                    emit answered();
                    return;
                }
                socket->write(replyHead + body);
                socket->disconnectFromHost();
                emit answered();
            });
        }
    }

    // The body's length a request head declares; the answer waits for the whole body.
    static int contentLength(const QByteArray& head)
    {
        for (const QByteArray& line : head.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                return line.mid(15).trimmed().toInt();
        }
        return 0;
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
};
