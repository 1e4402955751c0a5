#include "TestEnvironment.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Elements that draw a text with Qt's rich-text detection, whose default format takes markup in a
// value as markup.
const QStringList kTextElements = {QStringLiteral("Text"), QStringLiteral("Label")};

// The source with every string literal reduced to "", so that braces, colons and names inside
// texts count for nothing.
QString withoutStrings(const QString& source)
{
    QString result;
    result.reserve(source.size());
    for (int i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (c != QLatin1Char('"') && c != QLatin1Char('\'')) {
            // Comments may hold anything, a quote too.
            if (c == QLatin1Char('/') && i + 1 < source.size() && source.at(i + 1) == QLatin1Char('/')) {
                while (i < source.size() && source.at(i) != QLatin1Char('\n'))
                    ++i;
                result += QLatin1Char('\n');
                continue;
            }
            result += c;
            continue;
        }
        result += QLatin1String("\"\"");
        for (++i; i < source.size() && source.at(i) != c; ++i) {
            if (source.at(i) == QLatin1Char('\\'))
                ++i;
        }
    }
    return result;
}

} // namespace

// Every Text (or Label) of the views whose text is bound to a value, not only written in the file,
// must say how to read it: outside texts (titles, labels, tags, names, messages) are shown as
// plain text, so that markup in them cannot load images or addresses or hang the view. Returns
// "line N: <binding>" for each one that does not.
QStringList textsWithoutFormat(const QString& qml)
{
    static const QRegularExpression element(QStringLiteral("(?<![\\w.])([A-Z]\\w*)\\s*\\{"));
    static const QRegularExpression textBinding(QStringLiteral("(?:^|[;{\\n])\\s*text\\s*:\\s*([^;\\n]*)"));
    static const QRegularExpression formatBinding(QStringLiteral("(?:^|[;{\\n])\\s*textFormat\\s*:"));
    static const QRegularExpression translation(QStringLiteral("\\b(?:qsTr|qsTranslate|QT_TR_NOOP)\\b"));
    static const QRegularExpression name(QStringLiteral("[A-Za-z_]\\w*"));

    const QString source = withoutStrings(qml);
    QStringList offences;
    for (auto it = element.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (!kTextElements.contains(match.captured(1)))
            continue;
        // The element's own bindings: its body without the bodies of its children.
        QString own;
        int depth = 1;
        for (int i = match.capturedEnd(); i < source.size() && depth > 0; ++i) {
            const QChar c = source.at(i);
            if (c == QLatin1Char('{'))
                ++depth;
            else if (c == QLatin1Char('}'))
                --depth;
            else if (depth == 1)
                own += c;
        }
        const QRegularExpressionMatch text = textBinding.match(own);
        if (!text.hasMatch() || formatBinding.match(own).hasMatch())
            continue;
        const QString expression = text.captured(1).trimmed();
        if (!name.match(QString(expression).remove(translation)).hasMatch())
            continue;
        const int line = source.left(match.capturedStart()).count(QLatin1Char('\n')) + 1;
        offences << QStringLiteral("line %1: %2 { text: %3 }").arg(line).arg(match.captured(1), expression);
    }
    return offences;
}

class TestViewTextFormats : public QObject
{
    Q_OBJECT

private slots:
    void findsBoundTextsWithoutFormat_data();
    void findsBoundTextsWithoutFormat();
    void everyBoundTextOfTheViewsStatesItsFormat();
};

void TestViewTextFormats::findsBoundTextsWithoutFormat_data()
{
    QTest::addColumn<QString>("qml");
    QTest::addColumn<int>("offences");
    QTest::newRow("literal") << "Text { text: \"Save\" }" << 0;
    QTest::newRow("translated literal") << "Text {\n    text: qsTr(\"Save: a {b}\") + \":\"\n}" << 0;
    QTest::newRow("model value") << "Item {\n    Text {\n        text: model.title\n    }\n}" << 1;
    QTest::newRow("translated with a value") << "Label { text: qsTr(\"%1 ready\").arg(app.name) }" << 1;
    QTest::newRow("model value, plain") << "Text {\n    textFormat: Text.PlainText\n    text: model.title\n}" << 0;
    QTest::newRow("format after the text") << "Text { text: root.title; textFormat: Text.PlainText }" << 0;
    QTest::newRow("one line, then more bindings") << "Label { text: qsTr(\"x\"); color: Brand.BLUE }" << 0;
    QTest::newRow("child's format is not the parent's")
        << "Text {\n    text: root.title\n    Text { textFormat: Text.PlainText; text: \"a\" }\n}" << 1;
    QTest::newRow("other elements") << "TextField { text: root.title }\nButton { text: model.name }" << 0;
    QTest::newRow("format in a comment") << "Text {\n    // textFormat: \"no\"\n    text: root.title\n}" << 1;
    QTest::newRow("text of an id") << "Text {\n    id: label\n    text: label.objectName\n}" << 1;
}

void TestViewTextFormats::findsBoundTextsWithoutFormat()
{
    QFETCH(QString, qml);
    QFETCH(int, offences);
    QCOMPARE(textsWithoutFormat(qml).size(), offences);
}

void TestViewTextFormats::everyBoundTextOfTheViewsStatesItsFormat()
{
    QStringList offences;
    int files = 0;
    for (QDirIterator it(QStringLiteral(FABRANE_VIEWS_DIR), {QStringLiteral("*.qml")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        ++files;
        for (const QString& offence : textsWithoutFormat(QString::fromUtf8(file.readAll())))
            offences << QDir(QStringLiteral(FABRANE_VIEWS_DIR)).relativeFilePath(file.fileName()) + QLatin1Char(' ')
                            + offence;
    }
    QVERIFY(files > 0);
    QVERIFY2(offences.isEmpty(), qPrintable(QStringLiteral("Texts bound to a value state no textFormat:\n")
                                            + offences.join(QLatin1Char('\n'))));
}

FABRANE_TEST_MAIN(TestViewTextFormats)
#include "tst_viewtextformats.moc"
