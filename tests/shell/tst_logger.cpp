/*
 * Runs the logger through its stream, its Qt message emitter and its QML-callable method, then
 * reads back what reached the log file and standard output. The logger is ended and started again
 * before each test, and tests that need a special folder end it themselves, arrange the folder and
 * start it once more. Most checks look at the last lines of the file straight after a statement,
 * so a finished line has to be in the file by then; only ordinary Qt messages wait for the event
 * queue. The fatal case needs a process that dies, so it starts this same program as a child.
 */
#include "LogTail.h"
#include "TestEnvironment.h"

#include "shell/LogEmitter.h"
#include "shell/Logger.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {

// Group 1 is the level word, group 2 the text. The word may be empty: "2024-01-01T10:00:00Z : from
// QML" still matches, which the row with an invalid level depends on.
const QRegularExpression kLinePattern(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ (\\w*): (.*)$"));

// Sends everything written to the process's standard output into a temporary file while alive.
class StdoutCapture
{
public:
    // The flush sends text already buffered by stdio to the old target; without it that text would
    // turn up in the capture. The file has to be open first, as handle() has no descriptor to give
    // before that.
    StdoutCapture()
    {
        m_file.open();
        fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        dup2(m_file.handle(), STDOUT_FILENO);
    }
    ~StdoutCapture() { restore(); }

    // Ends the capture as well as reading it, so what is printed later goes to the real output
    // again.
    QByteArray take()
    {
        restore();
        // Writing through the duplicated descriptor moved the file offset they share to the end,
        // so reading has to start over from 0.
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        // Runs twice when take() is followed by the destructor; the second run must not use the
        // closed descriptor again.
        if (m_saved < 0)
            return;
        // Has to come before the switch back, while buffered text still lands in the temporary
        // file.
        fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    // Duplicate of the original standard output, owned by this object; -1 when there is nothing to
    // restore.
    int m_saved = -1;
};

// Gives an empty list when the file cannot be opened. Empty parts are skipped, so the newline that
// ends the file adds no entry and last() is the last written line.
QStringList fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString currentLogPath()
{
    return LogTail::path();
}

// The level word and text of a log line, checking its date and time form on the way.
QPair<QString, QString> splitLine(const QString& line)
{
    const QRegularExpressionMatch match = kLinePattern.match(line);
    // The marker holds characters that \w cannot match, so it never equals a real level, and the
    // failed comparison shows the whole line.
    if (!match.hasMatch())
        return {QStringLiteral("<malformed>"), line};
    return {match.captured(1), match.captured(2)};
}

void restartLogger()
{
    Logger::termPLogger();
    // No event loop runs between the end and the new start, so objects waiting on deleteLater()
    // would otherwise still be alive when the next logger is made.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Logger::initPLogger();
}

// A failing check returns from this helper only: the failure is recorded, but the calling test
// goes on.
void createFile(const QString& path, const QDateTime& modified)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old\n");
    // Data still buffered would be written at close and move the modification time again, so it
    // goes out before the time is set.
    file.flush();
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

class TestLogger : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row too.
    void init() { restartLogger(); }

    void statementsFormLines_data();
    void statementsFormLines();
    void newFileStartsWithRuler();
    void textOutsideLatin1BecomesQuestionMark();
    void startupCleanupKeepsFiveNewestLogs();
    void unwritableLogFolderStillLogsToStdout();
    void qtMessagesCarryContext_data();
    void qtMessagesCarryContext();
    void roomCategoriesWriteStreamLines_data();
    void roomCategoriesWriteStreamLines();
    void consoleOnlyKeepsFileUnchanged();
    void linesOfThreadsNeverMix();
    void fatalMessageReachesFileBeforeAbort();
    void fatalProbe();
};

void TestLogger::statementsFormLines_data()
{
    // Selects the case in statementsFormLines(), because the chained operands differ in type and
    // cannot be held in a table.
    QTest::addColumn<int>("statement");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("text");

    QTest::newRow("no level is debug") << 0 << "Debug" << "Foo::bar plain";
    QTest::newRow("parts join without blanks") << 1 << "Info" << "5ms";
    // The array has five bytes, 'a', 'b', NUL, 'c', 'd'; the text stops at the NUL although the
    // size is known.
    QTest::newRow("byte array ends at NUL") << 2 << "Warning" << "ab";
    QTest::newRow("every operand") << 3 << "Critical" << "x true c 1.5 -3 7 99 a b 1 2 3 127.0.0.1 ref";
    QTest::newRow("invalid level from QML") << 4 << "" << "from QML";
}

void TestLogger::statementsFormLines()
{
    QFETCH(int, statement);
    QFETCH(QString, level);
    QFETCH(QString, text);

    Logger& log = Logger::getStream();
    // Taken from index 1, "sref" gives the "ref" at the end of the expected text, so a reference
    // that ignored its offset would show.
    const QString source = QStringLiteral("sref");
    switch (statement) {
    case 0:
        log << "Foo::bar plain" << Qt::endl;
        break;
    case 1:
        log << Logger::INFO << 5 << "ms" << Qt::endl;
        break;
    case 2:
        log << Logger::WARNING << QByteArray("ab\0cd", 5) << Qt::endl;
        break;
    case 3:
        log << Logger::CRITICAL << QChar('x') << ' ' << true << ' ' << 'c' << ' ' << 1.5 << ' ' << -3 << ' ' << 7u
            << ' ' << qint64(99) << ' ' << QStringList{"a", "b"} << ' ' << QVector<int>{1, 2, 3} << ' '
            << QHostAddress(QHostAddress::LocalHost) << ' ' << source.midRef(1) << Qt::endl;
        break;
    case 4:
        // Called by name through the meta-object. The value 7 gives an empty level word, not a
        // rejected line, and no events are processed before the file is read, so the call has to
        // write directly.
        QMetaObject::invokeMethod(Logger::pLogger, "logLn", Q_ARG(Logger::LogLevel, Logger::LogLevel(7)),
                                  Q_ARG(QString, QStringLiteral("from QML")));
        break;
    }

    const QStringList lines = fileLines(currentLogPath());
    QCOMPARE(splitLine(lines.last()), qMakePair(level, text));

    // The level returns to Debug after every line.
    log << "after" << Qt::endl;
    QCOMPARE(splitLine(fileLines(currentLogPath()).last()).first, QStringLiteral("Debug"));
}

void TestLogger::newFileStartsWithRuler()
{
    const QStringList lines = fileLines(currentLogPath());
    QVERIFY(!lines.isEmpty());
    QCOMPARE(splitLine(lines.first()), qMakePair(QStringLiteral("Debug"), QString(100, QLatin1Char('-'))));
    QVERIFY(QFileInfo(currentLogPath()).fileName().contains(QRegularExpression(QStringLiteral("^Vellacor-\\d+\\.log$"))));
}

// The accented e exists in Latin-1 and becomes the single byte E9; the euro sign does not and
// becomes '?'. File and console must get the same bytes.
void TestLogger::textOutsideLatin1BecomesQuestionMark()
{
    StdoutCapture capture;
    Logger::getStream() << Logger::INFO << QStringLiteral("caf\u00e9 \u20ac5") << Qt::endl;
    // The capture ends before the first check, so a failure report reaches the real output.
    const QByteArray console = capture.take();

    QVERIFY(console.endsWith("Info: caf\xe9 ?5\n"));
    QFile file(currentLogPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().endsWith("Info: caf\xe9 ?5\n"));
}

void TestLogger::startupCleanupKeepsFiveNewestLogs()
{
    // The old logger has to be gone before its folder is removed and filled anew; the clean-up
    // under test runs in the initPLogger() below.
    Logger::termPLogger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QDir dir(Logger::defaultLogDirPath());
    dir.removeRecursively();
    QVERIFY(dir.mkpath(QStringLiteral(".")));
    const QDateTime now = QDateTime::currentDateTime();
    // Number 0 is 100 seconds old and number 7 is 93, so a higher number means a newer log.
    for (int i = 0; i < 8; ++i)
        createFile(dir.filePath(QStringLiteral("Vellacor-%1.log").arg(i)), now.addSecs(-100 + i));
    createFile(dir.filePath(QStringLiteral("Fabrane_2020.diag")), now.addSecs(-500));
    createFile(dir.filePath(QStringLiteral("Fabrane_2021.DIAG")), now.addSecs(-400));
    createFile(dir.filePath(QStringLiteral(".hidden")), now.addSecs(-600));

    Logger::initPLogger();

    // The crash reports and the hidden file are older than the logs, yet stay: they are neither
    // removed nor counted among the five.
    QStringList expected = {QStringLiteral(".hidden"), QStringLiteral("Fabrane_2020.diag"),
                            QStringLiteral("Fabrane_2021.DIAG")};
    // Eight logs less the five kept leaves 0, 1 and 2 to be removed. The log just started comes on
    // top of the five.
    for (int i = 3; i < 8; ++i)
        expected.append(QStringLiteral("Vellacor-%1.log").arg(i));
    expected.append(QFileInfo(currentLogPath()).fileName());
    expected.sort();
    QStringList present = dir.entryList(QDir::Files | QDir::Hidden);
    present.sort();
    QCOMPARE(present, expected);
}

void TestLogger::unwritableLogFolderStillLogsToStdout()
{
    Logger::termPLogger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir(Logger::defaultLogDirPath()).removeRecursively();
    // A plain file where the folder belongs: the folder can be neither found nor made.
    createFile(Logger::defaultLogDirPath(), QDateTime::currentDateTime());

    Logger::initPLogger();
    StdoutCapture capture;
    Logger::getStream() << Logger::WARNING << "still here" << Qt::endl;
    QVERIFY(capture.take().endsWith("Warning: still here\n"));

    // The plain file has to make way again, or the next init() could not create the log folder.
    Logger::termPLogger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(QFile::remove(Logger::defaultLogDirPath()));
}

void TestLogger::qtMessagesCarryContext_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("withContext");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("text");

    QTest::newRow("warning") << int(QtWarningMsg) << true << "Warning" << "boom - void f() (file.cpp:42)";
    QTest::newRow("no context") << int(QtWarningMsg) << false << "Warning" << "boom -  (:0)";
    QTest::newRow("debug") << int(QtDebugMsg) << true << "Debug" << "boom - void f() (file.cpp:42)";
    QTest::newRow("info") << int(QtInfoMsg) << true << "Info" << "boom - void f() (file.cpp:42)";
    QTest::newRow("critical") << int(QtCriticalMsg) << true << "Critical" << "boom - void f() (file.cpp:42)";
}

void TestLogger::qtMessagesCarryContext()
{
    QFETCH(int, type);
    QFETCH(bool, withContext);
    QFETCH(QString, level);
    QFETCH(QString, text);

    const QMessageLogContext context = withContext ? QMessageLogContext("file.cpp", 42, "void f()", "default")
                                                   : QMessageLogContext();
    const int before = fileLines(currentLogPath()).size();
    Logger::emitter->emitLogEvent(QtMsgType(type), context, QStringLiteral("boom"));
    // Qt messages travel through the queue, so nothing is written before the events are processed.
    QCOMPARE(fileLines(currentLogPath()).size(), before);
    QCoreApplication::processEvents();
    QCOMPARE(splitLine(fileLines(currentLogPath()).last()), qMakePair(level, text));
}

void TestLogger::roomCategoriesWriteStreamLines_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("level");

    QTest::newRow("debug") << int(QtDebugMsg) << int(Logger::DEBUG);
    QTest::newRow("info") << int(QtInfoMsg) << int(Logger::INFO);
    QTest::newRow("warning") << int(QtWarningMsg) << int(Logger::WARNING);
    QTest::newRow("critical") << int(QtCriticalMsg) << int(Logger::CRITICAL);
}

// The category is what sets this apart from qtMessagesCarryContext(): with "default" the line gets
// the function and file added and is queued, with this one neither happens.
void TestLogger::roomCategoriesWriteStreamLines()
{
    QFETCH(int, type);
    QFETCH(int, level);

    // A room below the logger logs through its category; its line must be the one the stream writes
    // for the same level and text, byte for byte, and come at once, not through the queue.
    const QString text = QStringLiteral("Probe::run caf\u00e9 \u20ac ");
    const QMessageLogContext context("file.cpp", 42, "void f()", "fabrane.platform.probe");
    Logger::emitter->emitLogEvent(QtMsgType(type), context, text);
    // No events are processed in between: a queued category line would not stand before this one,
    // and the positions read below would hold the wrong lines.
    Logger::getStream() << Logger::LogLevel(level) << text << Qt::endl;

    QFile file(currentLogPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The file ends in a newline, so splitting leaves an empty last element and the two lines are
    // third and second from the end.
    QVERIFY(lines.size() >= 3 && lines.last().isEmpty());
    const QByteArray fromCategory = lines.at(lines.size() - 3);
    const QByteArray fromStream = lines.at(lines.size() - 2);
    QVERIFY2(kLinePattern.match(QString::fromLatin1(fromCategory)).hasMatch(), fromCategory.constData());
    // Compared from the first blank on, which leaves out the time: the two lines may fall into
    // different seconds.
    QCOMPARE(fromCategory.mid(fromCategory.indexOf(' ')), fromStream.mid(fromStream.indexOf(' ')));
    QVERIFY(fromCategory.endsWith(": Probe::run caf\xe9 ? "));
}

void TestLogger::consoleOnlyKeepsFileUnchanged()
{
    // Whole contents are compared, so a changed or lost line would show as well as an added one.
    const QStringList before = fileLines(currentLogPath());
    Logger::pLogger->setConsoleOnly(true);
    StdoutCapture capture;
    Logger::getStream() << "console only" << Qt::endl;
    QVERIFY(capture.take().endsWith("Debug: console only\n"));
    QCOMPARE(fileLines(currentLogPath()), before);
    Logger::pLogger->setConsoleOnly(false);
}

class Writer : public QThread
{
public:
    explicit Writer(int id)
        : m_id(id)
    {
    }

protected:
    void run() override
    {
        for (int i = 0; i < 300; ++i)
            Logger::getStream() << Logger::INFO << "thread " << m_id << " line " << i << " end" << Qt::endl;
    }

private:
    int m_id;
};

void TestLogger::linesOfThreadsNeverMix()
{
    std::vector<std::unique_ptr<Writer>> writers;
    for (int id = 0; id < 4; ++id)
        writers.push_back(std::make_unique<Writer>(id));
    // Started only once they have all been made, so that their writing overlaps as much as
    // possible.
    for (auto& writer : writers)
        writer->start();
    for (auto& writer : writers)
        QVERIFY(writer->wait(20000));

    const QRegularExpression whole(QStringLiteral("^thread \\d line \\d+ end$"));
    int count = 0;
    for (const QString& line : fileLines(currentLogPath())) {
        const auto parts = splitLine(line);
        // Leaves out lines like the ruler, which is Debug. A thread's line that lost its level
        // would be skipped here too, but then the total falls short of 1200.
        if (parts.first != QLatin1String("Info"))
            continue;
        QVERIFY2(whole.match(parts.second).hasMatch(), qPrintable(line));
        ++count;
    }
    QCOMPARE(count, 4 * 300);
}

void TestLogger::fatalMessageReachesFileBeforeAbort()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // fatalProbe() only looks at whether this is non-empty; without it the child would skip the
    // probe and end normally.
    environment.insert(QStringLiteral("FABRANE_FATAL_PROBE"), TestEnvironment::root());
    child.setProcessEnvironment(environment);
    // The argument makes Qt Test run that one function in the child.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("fatalProbe")});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const QString output = QString::fromLatin1(child.readAllStandardOutput());
    // The child's standard output is what is searched. The text stops after the dash because the
    // function and file that follow depend on whether the build records message contexts.
    QVERIFY2(output.contains(QStringLiteral("Fatal: fatal probe - ")), qPrintable(output));
}

void TestLogger::fatalProbe()
{
    if (qEnvironmentVariableIsEmpty("FABRANE_FATAL_PROBE"))
        QSKIP("runs only as the child of fatalMessageReachesFileBeforeAbort");
    // qFatal() aborts once the handler returns, so no event loop gets to deliver a queued message:
    // the line has to be written within this call.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        Logger::emitter->emitLogEvent(type, context, message);
    });
    qFatal("fatal probe");
}

FABRANE_TEST_MAIN(TestLogger)
#include "tst_logger.moc"
