#pragma once

#include <QObject>
#include <QString>

// Carries Qt messages of any thread to the thread that made it (the GUI thread), where they are
// written like every other log line.
//
// Rooms below the logger (the platform layer) cannot include it; they log through Qt logging
// categories whose names begin with OWN_CATEGORY_PREFIX ("fabrane.<room>.<component>"). Their messages
// are log statements, not Qt's: each is written at once, by the thread that logs it, as the level and
// text alone, the same bytes the stream would have written.
class LogEmitter : public QObject
{
    Q_OBJECT

public:
    static constexpr char OWN_CATEGORY_PREFIX[] = "fabrane.";

    using QObject::QObject;

    void emitLogEvent(QtMsgType type, const QMessageLogContext& context, const QString& msg);

signals:
    void logNeedsWriting(QtMsgType type, QString function, QString file, int line, QString msg);

public slots:
    void handleWritingLog(QtMsgType type, QString function, QString file, int line, QString msg);

private:
    static bool isOwnCategory(const char* category);
    static QString messageText(const QString& function, const QString& file, int line, const QString& msg);
};
