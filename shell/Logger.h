#pragma once

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QRegExp>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVector>

class LogEmitter;

// One destination of the log: standard output ("stdout") or this run's file ("logfile").
struct LogOutput
{
    QFile* device = nullptr;
    QString name;
};

// A line in which the pattern matches is kept away from the named output.
struct LogFilter
{
    QString outputName;
    QRegExp pattern;
};

// The process-wide log stream. Callers write a level, text parts and Qt::endl:
//     Logger::getStream() << Logger::WARNING << "Foo::bar failed: " << code << Qt::endl;
// The parts of a statement are kept per writing thread, and finished lines are written to every
// output under one lock, so lines of different threads never mix.
// The platform layer, which lies below the logger, writes the same lines through Qt logging
// categories of its own (see LogEmitter).
class Logger : public QObject
{
    Q_OBJECT

public:
    enum LogLevel { INFO = 0, DEBUG = 1, WARNING = 2, CRITICAL = 3, FATAL = 4 };
    Q_ENUM(LogLevel)

    static const QMap<LogLevel, QString> LOG_LEVELS;
    static Logger* pLogger;
    static LogEmitter* emitter;

    Logger();
    ~Logger() override;

    static Logger& getStream();
    static void initPLogger();
    static void termPLogger();

    Q_INVOKABLE static void logLn(Logger::LogLevel level, const QString& text);
    Q_INVOKABLE void setConsoleOnly(bool consoleOnly);
    static QString reformatByLogLevel(Logger::LogLevel level, const QString& text);

    bool setupLogFile();

    // The log folder: the application's local data folder followed by "log".
    static QString defaultLogDirPath();
    QDir logDir() const { return m_logDir; }
    QString logBaseName() const { return m_logBaseName; }

    Logger& operator<<(LogLevel level);
    Logger& operator<<(char const* text);
    Logger& operator<<(const QString& text);
    Logger& operator<<(const QStringRef& text);
    Logger& operator<<(const QLatin1String& text);
    Logger& operator<<(const QByteArray& bytes);
    Logger& operator<<(QChar character);
    Logger& operator<<(char byte);
    Logger& operator<<(bool value);
    Logger& operator<<(const QHostAddress& address);
    Logger& operator<<(const QStringList& items);
    Logger& operator<<(const QVector<int>& numbers);
    Logger& operator<<(QTextStreamFunction manipulator);
    inline Logger& operator<<(int value) { return append(QString::number(value)); }
    inline Logger& operator<<(uint value) { return append(QString::number(value)); }
    inline Logger& operator<<(qint64 value) { return append(QString::number(value)); }
    inline Logger& operator<<(double value) { return append(QString::number(value, 'g', 6)); }

private:
    friend class LogEmitter;
    friend void initFilters(Logger* logger);

    Logger& append(const QString& text);
    void writeLine(LogLevel level, const QString& text);
    void endStatement();

    QDir m_logDir;
    QString m_logBaseName;
    QList<LogOutput> m_outputs;
    QList<LogFilter> m_filters;
    bool m_consoleOnly = false;
};

// Installs the output filters of the logger; this build keeps every line on every output.
void initFilters(Logger* logger);
