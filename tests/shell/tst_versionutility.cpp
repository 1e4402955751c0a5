/*
 * Checks how version texts and version manifests are read, from single strings up to the manifests
 * installed beside the test binary. Most cases hand a small XML text to the parser through an
 * in-memory buffer and compare the resulting records, the returned flag, or both. Output variables
 * start with values that no row expects as a parse result, so a result left untouched shows up.
 * The last two cases depend on the process's current directory and on the application directory,
 * and some cases read the end of the shared log, so the logger is set up before any of them runs.
 */
#include "LogTail.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "shell/Logger.h"
#include "shell/VersionUtility.h"

#include <QApplication>
#include <QBuffer>

using VersionNumber = VersionUtility::VersionNumber;
// Needed at global scope so that a VersionNumber can travel through QVariant, which is how data
// table columns and QFETCH carry it.
Q_DECLARE_METATYPE(VersionNumber)

namespace {

VersionNumber version(int major, int minor, int patch)
{
    // The casts are required because brace initialisation rejects narrowing from int. They also
    // mean a row must give the expected value already wrapped, such as -25536 and not 40000.
    return VersionNumber{qint16(major), qint16(minor), qint16(patch)};
}

QList<VersionUtility::Package> parse(const QByteArray& xml)
{
    // The list starts with one leftover record, so each count checked by the callers also proves
    // that parseXml discards what the list held before. If it only appended, every expected size
    // would be one too small.
    QBuffer buffer;
    buffer.setData(xml);
    buffer.open(QIODevice::ReadOnly);
    QList<VersionUtility::Package> packages{VersionUtility::Package{QStringLiteral("stale"), {}, {}, {}}};
    VersionUtility::parseXml(&buffer, &packages);
    return packages;
}

QString lastLogLine()
{
    // Empty parts are skipped because a log ending in a newline would otherwise yield an empty
    // last entry. The log must hold at least one line, since last() may not be called on an empty
    // list.
    return LogTail::allText().split(QLatin1Char('\n'), Qt::SkipEmptyParts).last();
}

} // namespace

namespace QTest {
// Lets QCOMPARE print both versions when they differ. Qt Test frees the returned text with
// delete[], so it must come from qstrdup and not point into the temporary string. The
// specialization has to stand before the first comparison of two VersionNumber values.
template<>
char* toString(const VersionNumber& v)
{
    return qstrdup(qPrintable(VersionUtility::versionToString(v)));
}
} // namespace QTest

// Qt Test runs the private slots in the order declared here, and a slot ending in _data fills the
// table for the slot of the same name without that ending.
class TestVersionUtility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Logger::initPLogger(); }
    void parsesVersionTexts_data();
    void parsesVersionTexts();
    void versionText();
    void readsPackagesInOrder();
    void laterTitleOrDisplayNameWins();
    void packagesDoNotInheritValues();
    void emptyElementStopsReading();
    void illFormedXmlKeepsRecordInProgress();
    void resultTellsAWholeDocument_data();
    void resultTellsAWholeDocument();
    void versionManifest_data();
    void versionManifest();
    void installedManifests();
    void missingManifestFallsBack();
};

void TestVersionUtility::parsesVersionTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<VersionNumber>("expected");
    QTest::addColumn<bool>("fits");

    QTest::newRow("suffix") << "4.0.1-beta" << version(4, 0, 1) << true;
    QTest::newRow("dash separator") << "1.2-3" << version(1, 2, 3) << true;
    // An empty part counts as zero but still holds its place, so the 2 lands in the patch and not
    // in the minor number.
    QTest::newRow("empty part") << "1..2" << version(1, 0, 2) << true;
    QTest::newRow("single number") << "4" << version(4, 0, 0) << true;
    QTest::newRow("letters") << "a.b" << version(0, 0, 0) << true;
    QTest::newRow("largest part") << "32767.0.32767" << version(32767, 0, 32767) << true;
    // Parts are stored in 16 signed bits: 70000 - 65536 = 4464. The wrapped number is still
    // written to the output, and only the returned flag tells that it is not the real one.
    QTest::newRow("16 bits") << "70000.1.1" << version(4464, 1, 1) << false;
    QTest::newRow("negative wrap") << "40000" << version(-25536, 0, 0) << false;
    QTest::newRow("one past the largest") << "4.32768" << version(4, -32768, 0) << false;
    // 999999 - 15 * 65536 = 16959, a plausible looking patch number, which is why callers need the
    // flag and cannot judge by the sign.
    QTest::newRow("patch wraps to a smaller one") << "4.2.999999" << version(4, 2, 16959) << false;
    // This text exceeds every integer type, so there is nothing to wrap and the part becomes 0,
    // again with the flag cleared.
    QTest::newRow("too long for any integer") << "4.2.99999999999999999999" << version(4, 2, 0) << false;
    // Only the first three parts are looked at, so an oversized fourth one does not clear the
    // flag.
    QTest::newRow("past the third part") << "1.2.3.99999" << version(1, 2, 3) << true;
    QTest::newRow("extra parts") << "1.2.3.4" << version(1, 2, 3) << true;
    QTest::newRow("empty") << "" << version(0, 0, 0) << true;
}

void TestVersionUtility::parsesVersionTexts()
{
    QFETCH(QString, text);
    QFETCH(VersionNumber, expected);
    QFETCH(bool, fits);
    // No row expects 9.9.9, so the comparison also shows that the output is written for texts
    // without digits and for the empty one.
    VersionNumber parsed = version(9, 9, 9);
    QCOMPARE(VersionUtility::parse_version_number(text, &parsed), fits);
    QCOMPARE(parsed, expected);

    // A package keeps whether its version could be trusted; the next package starts afresh.
    if (text.isEmpty())
        return;
    // The second Name closes the record of A and opens that of B. For 70000.1.1 the flag must be
    // false on A and true again on B, which has no version of its own.
    const QList<VersionUtility::Package> packages =
        parse("<P><Name>A</Name><Version>" + text.toUtf8() + "</Version><Name>B</Name></P>");
    QCOMPARE(packages.size(), 2);
    QCOMPARE(packages.at(0).versionFits, fits);
    QVERIFY(packages.at(1).versionFits);
}

void TestVersionUtility::versionText()
{
    QCOMPARE(VersionUtility::versionToString(version(4, 0, 12)), QStringLiteral("4.0.12"));
    QCOMPARE(VersionUtility::versionToString(version(-1, 0, 3)), QStringLiteral("-1.0.3"));
    QCOMPARE(VersionUtility::versionToString(VersionNumber()), QStringLiteral("0.0.0"));
}

void TestVersionUtility::readsPackagesInOrder()
{
    const auto packages = parse("<Packages><Package><Name>A</Name><Version>1.0.0</Version></Package>"
                                "<Package><Name>B</Name></Package><x><y><Name>C</Name></y></x></Packages>");
    QCOMPARE(packages.size(), 3);
    QCOMPARE(packages.at(0).name, QStringLiteral("A"));
    QCOMPARE(packages.at(1).name, QStringLiteral("B"));
    QCOMPARE(packages.at(2).name, QStringLiteral("C"));

    // A record begins with a Name, so a Version standing alone yields no package.
    QVERIFY(parse("<Packages><Version>1.2.3</Version></Packages>").isEmpty());
}

void TestVersionUtility::laterTitleOrDisplayNameWins()
{
    // Both elements fill the same field, and here Title comes second and replaces "Shown".
    const auto packages = parse("<P><Name>A</Name><DisplayName>Shown</DisplayName><Title>Titled</Title>"
                                "<UpdateText>Fixes</UpdateText></P>");
    QCOMPARE(packages.size(), 1);
    QCOMPARE(packages.at(0).displayName, QStringLiteral("Titled"));
    QCOMPARE(packages.at(0).updateText, QStringLiteral("Fixes"));
}

void TestVersionUtility::packagesDoNotInheritValues()
{
    const auto packages = parse("<P><Name>A</Name><Version>1.2.3</Version><DisplayName>Alpha</DisplayName>"
                                "<UpdateText>New</UpdateText><Name>B</Name></P>");
    QCOMPARE(packages.size(), 2);
    QCOMPARE(packages.at(1).name, QStringLiteral("B"));
    QCOMPARE(packages.at(1).version, VersionNumber());
    QVERIFY(packages.at(1).displayName.isEmpty());
    QVERIFY(packages.at(1).updateText.isEmpty());
}

void TestVersionUtility::emptyElementStopsReading()
{
    // A was completed when the second Name began, so it stays. B was still being filled when the
    // empty UpdateText ended the reading, so it is dropped, and C is never reached.
    const auto packages = parse("<P><Name>A</Name><Version>1.0.0</Version><Name>B</Name><UpdateText/>"
                                "<Name>C</Name></P>");
    QCOMPARE(packages.size(), 1);
    QCOMPARE(packages.at(0).name, QStringLiteral("A"));
    QVERIFY(lastLogLine().endsWith(QStringLiteral("Warning: Malformed XML.")));
}

void TestVersionUtility::illFormedXmlKeepsRecordInProgress()
{
    // Unlike an empty element, text that breaks off keeps the record being filled: B is returned
    // with the version read before the break.
    const auto packages = parse("<P><Name>A</Name><Name>B</Name><Version>2.0.0</Version><broken");
    QCOMPARE(packages.size(), 2);
    QCOMPARE(packages.at(1).name, QStringLiteral("B"));
    QCOMPARE(packages.at(1).version, version(2, 0, 0));
}

void TestVersionUtility::resultTellsAWholeDocument_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<int>("packages");

    QTest::newRow("well-formed") << QByteArray("<P><Name>A</Name><Version>1.0</Version></P>") << true << 1;
    QTest::newRow("empty element") << QByteArray("<P><Name>A</Name><Name/></P>") << false << 1;
    QTest::newRow("cut short") << QByteArray("<P><Name>A</Name><Name>B</Name><Ver") << false << 2;
    // Shapes whose parse would cost the reader far more than their size: refused unread.
    const auto attributes = [](int count) {
        // The attribute names are numbered a0, a1 and so on because repeating a name within an
        // element would make the XML ill-formed, and the row would then fail for another reason
        // than the count.
        QByteArray element = "<UpdateFile";
        for (int i = 0; i < count; ++i)
            element += " a" + QByteArray::number(i) + "=\"1\"";
        return QByteArray(element + "/>");
    };
    const auto nested = [](int depth) {
        // The Name element sits one level below the innermost d, so the depth reached is one more
        // than the argument. That is why the row at the bound passes the limit minus one.
        return QByteArray(QByteArray("<d>").repeated(depth) + "<Name>A</Name>" + QByteArray("</d>").repeated(depth));
    };
    QTest::newRow("attributes at the bound")
        << QByteArray("<P>" + attributes(VersionUtility::kMaxAttributesPerElement) + "<Name>A</Name></P>") << true << 1;
    QTest::newRow("attributes past the bound")
        << QByteArray("<P>" + attributes(VersionUtility::kMaxAttributesPerElement + 1) + "<Name>A</Name></P>") << false
        << 0;
    QTest::newRow("depth at the bound") << QByteArray(nested(VersionUtility::kMaxElementDepth - 1)) << true << 1;
    QTest::newRow("depth past the bound") << QByteArray(nested(VersionUtility::kMaxElementDepth)) << false << 0;
    // Each sibling carries a single declaration and none is nested in another, so this row passes
    // the limit only if declarations are added up over the whole document.
    QTest::newRow("namespaces past the bound")
        << QByteArray("<P>" + QByteArray("<e xmlns:n=\"u\"/>").repeated(VersionUtility::kMaxNamespaceDeclarations + 1)
                      + "<Name>A</Name></P>")
        << false << 0;
    // Markup-like text that is no markup counts for nothing: quoted values, comments, character
    // data, the declaration, and many sibling elements.
    QTest::newRow("not markup")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><P><!-- " + QByteArray("<a b=c>").repeated(100)
                      + " --><u v=\"" + QByteArray("=>/").repeated(100) + "\" w='x'/><Name><![CDATA["
                      + QByteArray("<d>").repeated(100) + "]]></Name>" + QByteArray("<e/>").repeated(10000) + "</P>")
        << true << 1;
    // A document type is refused before any of its entities is expanded.
    QTest::newRow("document type")
        << QByteArray("<!DOCTYPE P [<!ENTITY a \"A\"><!ENTITY b \"&a;&a;&a;&a;\">]><P><Name>&b;</Name></P>") << false
        << 0;
}

void TestVersionUtility::resultTellsAWholeDocument()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, whole);
    QFETCH(int, packages);
    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    QList<VersionUtility::Package> read;
    // The flag and the count are checked separately because a false result can still come with
    // packages: the row cut short returns false and two records.
    QCOMPARE(VersionUtility::parseXml(&buffer, &read), whole);
    QCOMPARE(read.size(), packages);
}

void TestVersionUtility::versionManifest_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<VersionNumber>("expected");

    // Reading ends at the first Version, so the later 9.9.9 must not replace it.
    QTest::newRow("first version") << QByteArray("<F><Version>1.4.2</Version><Version>9.9.9</Version></F>")
                                   << version(1, 4, 2);
    QTest::newRow("nested") << QByteArray("<F><a><Version>3.1</Version></a></F>") << version(3, 1, 0);
    QTest::newRow("empty element keeps caller's value") << QByteArray("<F><Version/></F>") << version(7, 7, 7);
    QTest::newRow("no version") << QByteArray("<F><Name>x</Name></F>") << version(7, 7, 7);
    QTest::newRow("not xml") << QByteArray("garbage") << version(7, 7, 7);
}

void TestVersionUtility::versionManifest()
{
    QFETCH(QByteArray, xml);
    QFETCH(VersionNumber, expected);
    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    // 7.7.7 stands for the caller's own value, which has to survive when no version can be read.
    VersionNumber out = version(7, 7, 7);
    VersionUtility::parseFirmwareXml(&buffer, &out);
    QCOMPARE(out, expected);
}

void TestVersionUtility::installedManifests()
{
    // Starts from a foreign directory to show that asking for the version moves the process to the
    // application directory. The manifest paths are relative, so the lookups depend on that move.
    QDir::setCurrent(QDir::tempPath());
    QCOMPARE(VersionUtility::getAppVersionString(), QStringLiteral("4.2.0"));
    QCOMPARE(QDir::currentPath(), QCoreApplication::applicationDirPath());

    const QString fingerprint = VersionUtility::getAllVersionsAsString();
    QVERIFY(fingerprint.startsWith(QStringLiteral("com.trelquista.fabrane4.2.0com.trelquista.service")));
    const QVariantMap versions = VersionUtility::getAllVersionsAsQMap();
    QCOMPARE(versions.value(QStringLiteral("Vellacor Fabrane")).toString(), QStringLiteral("4.2.0"));

    // All three start as 0.0.0, so any other value must have been read from a manifest.
    VersionNumber firmware, screenPack, plugin;
    VersionUtility::getXmlFirmwareVersion(&firmware);
    VersionUtility::getCurrentScreenPackVersion(&screenPack);
    VersionUtility::getCurrentNativePluginVersion(&plugin);
    QVERIFY(firmware != VersionNumber());
    QVERIFY(screenPack != VersionNumber());
    QVERIFY(plugin != VersionNumber());
}

void TestVersionUtility::missingManifestFallsBack()
{
    const QString manifest = QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/setup/components.xml");
    if (QFile::exists(manifest)) {
        // The installed manifest stays where it is, since other tests read it: a copy of this test
        // runs this case where there is none.
        QTemporaryDir folder;
        // The copy goes into a subfolder so that its "../Resources" resolves inside the temporary
        // folder, where no manifest exists. The child process therefore skips this branch and does
        // not start another copy.
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("bin"))));
        const QString copy = folder.filePath(QStringLiteral("bin/")
                                             + QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        // Passing the name of the current function makes the child run this one case instead of
        // the whole class.
        run.start(copy, {QString::fromLatin1(QTest::currentTestFunction())});
        QVERIFY(run.waitForFinished(60000));
        // Both checks are needed: a crash shows in the exit status, failed checks in the exit
        // code. The child's merged output becomes the failure message.
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, run.readAll().constData());
        return;
    }

    const QString appVersion = VersionUtility::getAppVersionString();
    // Taken before the calls below, which may log lines of their own and push this warning from
    // the end.
    const QString warning = lastLogLine();
    const QString fingerprint = VersionUtility::getAllVersionsAsString();
    // Unlike parseXml on a readable document, a manifest that cannot be opened leaves the caller's
    // list alone, so the one record put in here must still be there.
    QList<VersionUtility::Package> packages{VersionUtility::Package()};
    VersionUtility::getCurrentVersions(&packages);

    QCOMPARE(appVersion, QStringLiteral("4.0"));
    QVERIFY2(warning.contains(QStringLiteral("Warning: Error opening ../Resources/setup/components.xml: ")),
             qPrintable(warning));
    QVERIFY(warning.endsWith(QStringLiteral(" (Code 5)")));
    QVERIFY(fingerprint.isEmpty());
    QCOMPARE(packages.size(), 1);
}

FABRANE_TEST_MAIN(TestVersionUtility)
#include "tst_versionutility.moc"
