#include "TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <functional>

namespace {

const QString kSourceDir = QStringLiteral(FABRANE_SOURCE_DIR);
const QString kGermanFile = kSourceDir + QStringLiteral("/resources/translations/translate_german.ts");

// "context: source" of every message of a .ts file whose translation is not finished (new, empty
// or unfinished); texts that left the sources (vanished, obsolete) don't count.
QStringList unfinishedMessages(const QString& path, int* current, QString* error)
{
    *current = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    QStringList unfinished;
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const QStringRef type = xml.attributes().value(QStringLiteral("type"));
            const bool gone = type == QLatin1String("vanished") || type == QLatin1String("obsolete");
            const bool numerus = xml.attributes().value(QStringLiteral("numerus")) == QLatin1String("yes");
            const QString text = numerus ? QStringLiteral("numerus") : xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (!gone)
                ++*current;
            // A blank text (a title placeholder) is rightly translated by a blank one.
            const bool blank = text.trimmed().isEmpty() && !source.trimmed().isEmpty();
            if (!gone && (type == QLatin1String("unfinished") || blank))
                unfinished.append(context + QStringLiteral(": ") + source);
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return unfinished;
}

// Scans the sources into `tsFile` as the translators' script does; a text the file lacks arrives
// there unfinished.
bool scanSources(const QString& tsFile, QByteArray* errors)
{
    QProcess lupdate;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LUPDATE"), QStringLiteral(FABRANE_LUPDATE));
    lupdate.setProcessEnvironment(environment);
    lupdate.start(QStringLiteral("bash"), {kSourceDir + QStringLiteral("/tools/update-translations.sh"), tsFile});
    const bool done = lupdate.waitForFinished(60000) && lupdate.exitStatus() == QProcess::NormalExit
                      && lupdate.exitCode() == 0;
    *errors = lupdate.readAllStandardError();
    return done;
}

// A copy of the German file in `folder`, writable, with `edit` applied to its text.
QString copyOfGermanFile(const QTemporaryDir& folder, const std::function<void(QByteArray&)>& edit = {})
{
    QFile original(kGermanFile);
    if (!original.open(QIODevice::ReadOnly))
        return QString();
    QByteArray text = original.readAll();
    if (edit)
        edit(text);
    const QString copy = folder.filePath(QStringLiteral("translate_german.ts"));
    QFile file(copy);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QString();
    return copy;
}

} // namespace

class TestGermanTranslation : public QObject
{
    Q_OBJECT

private slots:
    void everyTextHasAFinishedGermanEntry();
    void aMissingEntryIsFound();
    void everyTextSaysDu();
};

void TestGermanTranslation::everyTextHasAFinishedGermanEntry()
{
    QTemporaryDir folder;
    const QString copy = copyOfGermanFile(folder);
    QVERIFY(!copy.isEmpty());
    QByteArray errors;
    QVERIFY2(scanSources(copy, &errors), errors.constData());

    QString error;
    int current = 0;
    const QStringList missing = unfinishedMessages(copy, &current, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // An empty scan would pass whatever the sources hold.
    QVERIFY(current > 0);
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("texts without a finished German entry (run "
                                                          "tools/update-translations.sh and translate them):\n")
                                           + missing.join(QLatin1Char('\n'))));
}

void TestGermanTranslation::aMissingEntryIsFound()
{
    const QByteArray message = "Please unplug your console, wait at least 5 seconds and then plug it back in.";
    QTemporaryDir folder;
    // The German file without the device-error message, as before it was translated.
    const QString copy = copyOfGermanFile(folder, [&](QByteArray& text) {
        const int at = text.indexOf("<source>" + message + "</source>");
        const int start = text.lastIndexOf("<message>", at);
        const int end = text.indexOf("</message>", at) + int(qstrlen("</message>"));
        if (at >= 0)
            text.remove(start, end - start);
    });
    QVERIFY(!copy.isEmpty());
    QByteArray errors;
    QVERIFY2(scanSources(copy, &errors), errors.constData());

    QString error;
    int current = 0;
    QCOMPARE(unfinishedMessages(copy, &current, &error),
             QStringList{QStringLiteral("SerialHandler: ") + QString::fromUtf8(message)});
}

// The German texts speak to the user as "du" throughout. The polite forms show as a capitalised
// "Sie", "Ihnen" or "Ihr..." inside a sentence (at a sentence's start "Sie" may mean "they").
void TestGermanTranslation::everyTextSaysDu()
{
    QFile file(kGermanFile);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    const QRegularExpression polite(QStringLiteral("[\\w,]\\s+(Sie|Ihnen|Ihre?[mnrs]?)\\b"),
                                    QRegularExpression::UseUnicodePropertiesOption);
    QStringList politeTexts;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("translation")) {
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (polite.match(text).hasMatch())
                politeTexts.append(text);
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY2(politeTexts.isEmpty(), qPrintable(politeTexts.join(QLatin1Char('\n'))));
}

FABRANE_TEST_MAIN(TestGermanTranslation)
#include "tst_germantranslation.moc"
