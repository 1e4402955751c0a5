#include "TestEnvironment.h"

#include "platform/CrashReportClient.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class TestCrashReportClient : public QObject
{
    Q_OBJECT

private slots:
    void handlerRunsInASessionOfItsOwnWithItsOptions();
};

// The handler must outlive an interrupt or hang-up meant for the application (Ctrl+C in its
// terminal, the terminal closed), so it leads a session of its own; it is told where the database
// is and gets the pipe's read end.
void TestCrashReportClient::handlerRunsInASessionOfItsOwnWithItsOptions()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString facts = folder.filePath(QStringLiteral("handler-facts"));
    const QString handler = folder.filePath(QStringLiteral("handler.sh"));
    QFile script(handler);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Field 6 of /proc/PID/stat is the session; the command name "sh" holds no space.
    script.write("#!/bin/sh\n"
                 "out=\"$(dirname \"$0\")/handler-facts\"\n"
                 "set -- \"$$\" \"$(cut -d' ' -f6 /proc/$$/stat)\" \"$@\"\n"
                 "printf '%s\\n' \"$@\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    CrashReportClient client;
    const QString database = folder.filePath(QStringLiteral("database"));
    QVERIFY(client.startHandler(handler, database, database, QString(), {{QStringLiteral("ver"), QStringLiteral("1")}}));

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(facts), 10000);
    QFile written(facts);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(written.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 3, qPrintable(lines.join(QLatin1Char(' '))));
    QCOMPARE(lines.at(1), lines.at(0));
    QVERIFY(lines.at(1).toLongLong() != qint64(::getsid(0)));
    QVERIFY(lines.filter(CrashReportClient::CLIENT_FD_OPTION).size() == 1);
    QVERIFY(lines.contains(CrashReportClient::ANNOTATION_OPTION + QStringLiteral("ver=1")));
    QVERIFY(lines.filter(CrashReportClient::DATABASE_OPTION).size() == 1);
}

QTEST_GUILESS_MAIN(TestCrashReportClient)
#include "tst_crashreportclient.moc"
