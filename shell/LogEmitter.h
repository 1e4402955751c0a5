#pragma once

#include <QObject>
#include <QString>

// Carries Qt messages of any thread to the thread that made it (the GUI thread), where they are
// written like every other log line.
class LogEmitter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void emitLogEvent(QtMsgType type, const QMessageLogContext& context, const QString& msg);

signals:
    void logNeedsWriting(QtMsgType type, QString function, QString file, int line, QString msg);

public slots:
    void handleWritingLog(QtMsgType type, QString function, QString file, int line, QString msg);

private:
    static QString messageText(const QString& function, const QString& file, int line, const QString& msg);
};
