/*
 * Checks the message grammar in two stages: splitting a text into fields at "//", and choosing a
 * handler by the family prefix. The splitting test calls ParseCommand directly. The dispatch test
 * sends whole messages to a surface without a host and recognizes the chosen handler by its first
 * report. The last test does have a host, and there the order matters: set the host, clear the
 * recorded calls, send the message, release the host, check the ledger.
 */
#include "TestEnvironment.h"
#include "TessaronTestSupport.h"

#include "QuorvelControlSurface.h"
#include "QuorvelEventHandler.h"

#include <QApplication>

Q_DECLARE_METATYPE(std::vector<std::string>)

// The message grammar: family prefixes and "//" fields.
class TestQuorvelEventHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ReportLog::install(); }
    void init() { ReportLog::clear(); }

    void splitsFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("two fields") << "Play//0" << QStringList{"Play", "0"};
        // An empty text still gives one field, so a first field exists even when nothing follows
        // the prefix.
        QTest::newRow("empty rest") << "" << QStringList{""};
        // Two separators in a row enclose an empty field; dropping it would shift the positions of
        // the fields after it.
        QTest::newRow("empty middle field") << "a////b" << QStringList{"a", "", "b"};
        QTest::newRow("single slash is text") << "a/b" << QStringList{"a/b"};
        QTest::newRow("trailing separator") << "a//" << QStringList{"a", ""};
        // Separators are taken from the left: the first two slashes split, and the third begins
        // the next field.
        QTest::newRow("three slashes") << "a///b" << QStringList{"a", "/b"};
        QTest::newRow("mixer fields") << "SetPanValue//1//3//-2//0" << QStringList{"SetPanValue", "1", "3", "-2", "0"};
    }
    void splitsFields()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        std::vector<std::string> parsed;
        QuorvelEventHandler::ParseCommand(text.toStdString(), parsed);
        QStringList got;
        for (const std::string& field : parsed)
            got << QString::fromStdString(field);
        QCOMPARE(got, fields);
    }

    // Each family goes to its own handler, which announces the message by its first field.
    void dispatchesByPrefix_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("report");
        QTest::newRow("transport") << "T//Play//0" << "Transport: Play";
        QTest::newRow("command") << "C//cyclePanels//1//1//0" << "Command: cyclePanels";
        // The prefix is looked at once, at the start. The T after it is an ordinary first field,
        // here the command's name.
        QTest::newRow("command, not transport") << "C//T//x" << "Command: T";
        QTest::newRow("mixer") << "M//SetPanValue//1//3//-2//0" << "Mixer: SetPanValue";
        QTest::newRow("marker") << "K//Anything//1" << "Marker: Anything";
        QTest::newRow("colour panel") << "L//Exposure//1" << "Lumetri: Exposure";
        // After the prefix is cut off an empty text remains, which splits into one empty field and
        // so an empty name.
        QTest::newRow("prefix alone") << "T//" << "Transport: ";
        QTest::newRow("unknown prefix") << "X//Play" << "Message not recognized: X//Play";
        // Blanks are not trimmed, and the report repeats the message unchanged, which is why two
        // blanks follow the colon.
        QTest::newRow("blank before prefix") << " T//Play//0" << "Message not recognized:  T//Play//0";
        QTest::newRow("lower case") << "t//Play//0" << "Message not recognized: t//Play//0";
        QTest::newRow("too short") << "T/" << "Message not recognized: T/";
        QTest::newRow("empty") << "" << "Message not recognized: ";
    }
    void dispatchesByPrefix()
    {
        QFETCH(QString, message);
        QFETCH(QString, report);
        FakeHost host;
        QuorvelControlSurface surface(kADOBESDK_HostPremierePro, host.BasicSuite(), host.StringSuite());
        QuorvelEventHandler handler(&surface, host.StringSuite());
        handler.ProcessMessage(message.toStdString());
        // The first report is enough to identify the handler; it may add others, for instance
        // about the missing suites.
        QCOMPARE(ReportLog::all().value(0), report);
        // Without a host nothing may reach a host suite.
        QVERIFY(host.Calls("transport").empty() && host.Calls("mixer").empty() && host.Calls("command").empty());
    }

    // A marker message fetches the marker suite and changes nothing in the host.
    void markerChangesNothing()
    {
        FakeHost host;
        QuorvelControlSurface surface(kADOBESDK_HostPremierePro, host.BasicSuite(), host.StringSuite());
        surface.SetControlSurfaceHost(host.Host());
        // Setting the host may itself leave recorded calls; clearing them makes the empty list
        // below speak for the message alone.
        host.ClearCalls();
        QuorvelEventHandler(&surface, host.StringSuite()).ProcessMessage("K//GotoMarker//1");
        QVERIFY(host.Calls().empty());
        // The host has to be released before the ledger is read, or suites still held would count
        // as problems.
        surface.SetControlSurfaceHost(nullptr);
        QCOMPARE(QString::fromStdString(host.LedgerProblems()), QString());
    }
};

FABRANE_TEST_MAIN(TestQuorvelEventHandler)
#include "tst_quorveleventhandler.moc"
