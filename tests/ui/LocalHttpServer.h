#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A one-file web server on 127.0.0.1: every GET is answered with `status` and `body`, and its request
// line is recorded.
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
                if (!m_pending[socket].contains("\r\n\r\n"))
                    return;
                const QByteArray head = m_pending.take(socket);
                requestHeads << head.left(head.indexOf("\r\n\r\n"));
                requests << QString::fromLatin1(head.split('\r').first());
                QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n"
                                   "Content-Type: application/json\r\nConnection: close\r\n" + headers +
                                   "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
                socket->write(reply);
                socket->disconnectFromHost();
                emit answered();
            });
        }
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
};
