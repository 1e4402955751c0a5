#pragma once

#include <QObject>
#include <QUrl>

// Receives the URLs of the application's own scheme "quorvel" that the application opens (links in
// notices, tray messages, menus and views).
class QuorvelProtocolHandler : public QObject
{
    Q_OBJECT

public:
    static const QString SCHEME;

    static QuorvelProtocolHandler* getInstance(QObject* parent = nullptr);
    ~QuorvelProtocolHandler() override;

public slots:
    void action(const QUrl& url);

signals:
    // "quorvel:issue": the issue report is to open (start-up connects it to the window).
    void issueReportRequested(bool launchQueued);

private:
    explicit QuorvelProtocolHandler(QObject* parent);

    static QuorvelProtocolHandler* _instance;
};
