#include "TestEnvironment.h"

#include "shell/SettingsWriter.h"

#include <QFile>
#include <QLockFile>
#include <QSettings>
#include <QTimer>

class TestSettingsWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fileIsWrittenBesideTheEventLoop();
    void lastWriteFollowsTheWriteUnderWay();

private:
    QByteArray fileText() const
    {
        QFile file(m_fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Holds the file's lock as another process would, then sets `key`: true once the writer's thread
    // has taken the value and waits for the file.
    bool writeHeldUp(QLockFile& lock, const QString& key, int value)
    {
        if (!lock.tryLock(0))
            return false;
        SettingsWriter::getInstance()->setValue(key, value);
        return QTest::qWaitFor([]() { return SettingsWriter::getInstance()->isWriting(); }, 5000);
    }

    // Taken before any write is held up: a settings object made while one waits for the file
    // would wait with it.
    QString m_fileName;
};

void TestSettingsWriter::initTestCase()
{
    QSettings settings;
    m_fileName = settings.fileName();
    // The file and its folder exist, as in a run after the first.
    settings.setValue(QStringLiteral("present"), true);
    settings.sync();
}

void TestSettingsWriter::fileIsWrittenBesideTheEventLoop()
{
    // The file's lock held elsewhere: the write waits for it on the writer's thread, while the event
    // loop keeps turning and the writer answers with the value it is writing.
    SettingsWriter* writer = SettingsWriter::getInstance();
    QLockFile lock(m_fileName + QStringLiteral(".lock"));
    QVERIFY(writeHeldUp(lock, QStringLiteral("neighbour"), 1));
    bool turned = false;
    QTimer::singleShot(0, this, [&turned]() { turned = true; });
    QTRY_VERIFY_WITH_TIMEOUT(turned, 5000);
    QVERIFY(writer->isWriting());
    QCOMPARE(writer->value(QStringLiteral("neighbour")).toInt(), 1);
    QVERIFY(!fileText().contains("neighbour"));

    lock.unlock();
    QTRY_VERIFY_WITH_TIMEOUT(!writer->isWriting(), 10000);
    QVERIFY(fileText().contains("neighbour=1"));
}

void TestSettingsWriter::lastWriteFollowsTheWriteUnderWay()
{
    // The exit path's write waits for the one under way and then writes what came meanwhile; later
    // changes are written as before.
    SettingsWriter* writer = SettingsWriter::getInstance();
    QLockFile lock(m_fileName + QStringLiteral(".lock"));
    QVERIFY(writeHeldUp(lock, QStringLiteral("first"), 1));
    // Only values the writer holds are asked for meanwhile: a look at the settings would wait for
    // the write, whose lock this thread holds.
    writer->setValue(QStringLiteral("first"), 2);
    QCOMPARE(writer->value(QStringLiteral("first")).toInt(), 2);

    lock.unlock();
    writer->flush();
    QVERIFY(!writer->isWriting());
    QVERIFY(fileText().contains("first=2"));

    writer->setValue(QStringLiteral("third"), 3);
    QTRY_VERIFY_WITH_TIMEOUT(fileText().contains("third=3"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!writer->isWriting(), 5000);
}

FABRANE_TEST_MAIN(TestSettingsWriter)
#include "tst_settingswriter.moc"
