/*
 * Pins down the numbers, names and lookups that the rest of the program and its QML views take
 * from QuorvelDefinitions. Table-driven tests feed each lookup with valid keys, gaps and values
 * out of range, where the answer is an empty name or a fallback category. Other tests read the
 * enumerations and invokable methods through Qt's meta-object, and the last one uses them from a
 * small QML document. Names pass through Qt's translation, so the English texts expected here need
 * a run without a translator.
 */
#include "TestEnvironment.h"

#include "shell/QuorvelDefinitions.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTranslator>

class TestQuorvelDefinitions : public QObject
{
    Q_OBJECT

private slots:
    void uuidToNumber_data();
    void uuidToNumber();
    void digitLookupNeverGrowsTheMap();
    void eventNames_data();
    void eventNames();
    void hardwareErrors_data();
    void hardwareErrors();
    void categoryKeys_data();
    void categoryKeys();
    void categoryNames();
    void categoryNamesFollowTheLanguage();
    void enumerationsHaveTheirValues();
    void publishedToQml();
};

// A uuid is read as a base-85 number, most significant digit first. For abc the digits are 36, 37
// and 38, which gives 36 * 7225 + 37 * 85 + 38 = 263283.
void TestQuorvelDefinitions::uuidToNumber_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("10") << "10" << qint64(85);
    QTest::newRow("0AB") << "0AB" << qint64(861);
    QTest::newRow("abc") << "abc" << qint64(263283);
    // Leading zeros add nothing, so only the last digit counts: 84.
    QTest::newRow("tilde") << "0000~" << qint64(84);
    // A character outside the alphabet is not skipped but counts as digit -1. The two blanks stand
    // at 85^4 and 85^3: -52200625 - 614125 + 861 = -52813889.
    QTest::newRow("padded") << "  0AB" << qint64(-52813889);
    QTest::newRow("blanks") << "     " << qint64(-52822061);
    // Five times the highest digit, 84, is 85^5 - 1, which no longer fits into 32 bits.
    QTest::newRow("largest five") << "~~~~~" << qint64(4437053124);
    // Past 2^63 the number wraps around modulo 2^64 instead of overflowing: 85^10 - 1, 85^11 - 1.
    QTest::newRow("ten digits wrap") << "~~~~~~~~~~" << qint64(1240696360362714008LL);
    QTest::newRow("eleven digits wrap") << "~~~~~~~~~~~" << qint64(-5221273811426618932LL);
}

void TestQuorvelDefinitions::uuidToNumber()
{
    QFETCH(QString, uuid);
    QFETCH(qint64, expected);
    QCOMPARE(QuorvelDefinitions::uuidConvertToDecimal(uuid), expected);
    // Equal uuids, equal numbers, however long.
    QCOMPARE(QuorvelDefinitions::uuidConvertToDecimal(QString(uuid)), expected);
}

// Looking up an unknown character must not insert it, as operator[] of Qt's map classes would. The
// size is therefore checked again after the blank was looked up.
void TestQuorvelDefinitions::digitLookupNeverGrowsTheMap()
{
    QCOMPARE(QuorvelDefinitions::_b85alphabet.size(), 85);
    QCOMPARE(QuorvelDefinitions::getIndexFromBaseString(QLatin1Char(' ')), -1);
    QCOMPARE(QuorvelDefinitions::_b85alphabetMap.size(), 85);
    QCOMPARE(QuorvelDefinitions::getIndexFromBaseString(QLatin1Char('`')), 80);
    QCOMPARE(QuorvelDefinitions::getIndexFromBaseString(QLatin1Char('~')), 84);
    // Digits come first, then capitals from 10 and small letters from 36, so z ends the letters at
    // 61 and punctuation fills 62 to 84.
    QCOMPARE(QuorvelDefinitions::getIndexFromBaseString(QLatin1Char('z')), 61);
}

// Types run from 0 to 37. Two of them, 18 and 31, have no name, and they answer with the same
// empty string as numbers outside the range, so an empty name does not prove that a type is
// invalid.
void TestQuorvelDefinitions::eventNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");

    QTest::newRow("first") << 0 << "Profile Saved";
    QTest::newRow("hardware id") << 11 << "Hardware Id Null";
    QTest::newRow("firmware info has none") << 18 << "";
    QTest::newRow("system info has none") << 31 << "";
    QTest::newRow("last") << 37 << "Windows Driver Installation";
    QTest::newRow("past the end") << 38 << "";
    QTest::newRow("negative") << -1 << "";
}

void TestQuorvelDefinitions::eventNames()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    // The cast lets the rows with -1 and 38 reach the lookup as enum values, which must be checked
    // against the range before they are used.
    QCOMPARE(QuorvelDefinitions::getEventTypeName(QuorvelDefinitions::AnalyticsEventType(type)), name);
}

// The codes are sparse: 1, 16, 17 and 32 have a description. Their neighbours 0, 2 and 33 must
// give an empty text, not that of the nearest code.
void TestQuorvelDefinitions::hardwareErrors_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("description");

    QTest::newRow("1") << 1 << "Unexpected reset happened in Core";
    QTest::newRow("16") << 16 << "Screen module connection error or unexpected reset happened in screen";
    QTest::newRow("17") << 17 << "Screen reset didn't finish properly";
    QTest::newRow("32") << 32 << "Child module connection error";
    QTest::newRow("0") << 0 << "";
    QTest::newRow("2") << 2 << "";
    QTest::newRow("33") << 33 << "";
    QTest::newRow("-1") << -1 << "";
}

void TestQuorvelDefinitions::hardwareErrors()
{
    QFETCH(int, code);
    QFETCH(QString, description);
    QCOMPARE(QuorvelDefinitions::getHardwareErrorDescription(code), description);
}

// Keys are matched exactly, including case. Whatever does not match, even an empty key, falls back
// to CUSTOM_CATEGORY, so callers cannot tell an unknown key from a custom category.
void TestQuorvelDefinitions::categoryKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("category");

    QTest::newRow("photo") << "photo" << int(QuorvelDefinitions::PHOTO);
    QTest::newRow("video") << "video" << int(QuorvelDefinitions::VIDEO);
    QTest::newRow("audio") << "audio" << int(QuorvelDefinitions::AUDIO);
    QTest::newRow("design") << "design" << int(QuorvelDefinitions::DESIGN);
    QTest::newRow("capitalised") << "Photo" << int(QuorvelDefinitions::CUSTOM_CATEGORY);
    QTest::newRow("empty") << "" << int(QuorvelDefinitions::CUSTOM_CATEGORY);
    QTest::newRow("unknown") << "games" << int(QuorvelDefinitions::CUSTOM_CATEGORY);
}

void TestQuorvelDefinitions::categoryKeys()
{
    QFETCH(QString, key);
    QFETCH(int, category);
    QCOMPARE(int(QuorvelDefinitions::getCategoryByKey(key)), category);
}

void TestQuorvelDefinitions::categoryNames()
{
    QCOMPARE(QuorvelDefinitions::getCategoryName(5), QStringLiteral("Open apps"));
    QCOMPARE(QuorvelDefinitions::getCategoryName(QuorvelDefinitions::ALL), QStringLiteral("All"));
    // The names cover 0 to 7. The value 8 belongs to UNCATEGORIZED, which has no name and is not
    // counted below.
    QVERIFY(QuorvelDefinitions::getCategoryName(8).isEmpty());
    QVERIFY(QuorvelDefinitions::getCategoryName(-1).isEmpty());
    QCOMPARE(QuorvelDefinitions::getCategoryCount(), 8);
    // The position in this list is the category's number, as with Open apps at 5, so reordering
    // the names would shift what the numbers mean.
    QCOMPARE(QuorvelDefinitions::getCategories(),
             QStringList({"All", "Photo", "Video", "Audio", "Design", "Open apps", "Custom", "Beta"}));
    QVERIFY(QuorvelDefinitions::isPublicBuild());
    QVERIFY(QuorvelDefinitions::releaseNotesURL().startsWith(QStringLiteral("https://")));
    QVERIFY(QuorvelDefinitions::releaseNotesURL().contains(QStringLiteral("/hc/en-us/articles/")));
    QCOMPARE(QuorvelDefinitions::getDimensionName(QuorvelDefinitions::LINKED_APP_NAME),
             QStringLiteral("Linked App Name"));
}

// A translator that answers only for the context the category names use.
class FakeTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (qstrcmp(context, "QObject") == 0 && qstrcmp(sourceText, "Open apps") == 0)
            return QStringLiteral("Offene Apps");
        // A null string tells Qt that this translator has no entry, so the lookup ends with the
        // source text. That is why Custom stays English in the test below.
        return QString();
    }
    // The base class reports itself empty as long as no file is loaded, and installTranslator()
    // then returns false and sends no language change event.
    bool isEmpty() const override { return false; }
};

void TestQuorvelDefinitions::categoryNamesFollowTheLanguage()
{
    FakeTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // Names are looked up at the time of the call, not kept from an earlier one: the same number 5
    // gave Open apps without this translator. Both are read before the translator is removed and
    // compared afterwards.
    const QString translated = QuorvelDefinitions::getCategoryName(5);
    const QString untranslated = QuorvelDefinitions::getCategoryName(6);
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(translated, QStringLiteral("Offene Apps"));
    QCOMPARE(untranslated, QStringLiteral("Custom"));
}

// Looks the values up by key name through the meta-object, which works only for enumerations
// declared with Q_ENUM. The numbers have gaps: ModuleType has 11 keys, yet TALVEK is 25, so a
// value cannot be used as an index into the keys.
void TestQuorvelDefinitions::enumerationsHaveTheirValues()
{
    const QMetaEnum modules = QMetaEnum::fromType<QuorvelDefinitions::ModuleType>();
    QCOMPARE(modules.keyCount(), 11);
    QCOMPARE(modules.keyToValue("QUIX"), 24);
    QCOMPARE(modules.keyToValue("TALVEK"), 25);
    QCOMPARE(modules.keyToValue("INVALID"), -1);
    QCOMPARE(QMetaEnum::fromType<QuorvelDefinitions::ProfileType>().keyToValue("BLANK"), 22);
    QCOMPARE(QMetaEnum::fromType<QuorvelDefinitions::ProfileCategory>().keyToValue("UNCATEGORIZED"), 8);
    // These 38 keys match the range 0 to 37 that the event name rows take as valid.
    QCOMPARE(QMetaEnum::fromType<QuorvelDefinitions::AnalyticsEventType>().keyCount(), 38);
    QCOMPARE(QMetaEnum::fromType<QuorvelDefinitions::NativePluginType>().keyToValue("CO9_PLUGIN"), 3);
    QCOMPARE(QMetaEnum::fromType<QuorvelDefinitions::DialSensitivity>().keyToValue("NotSet"), -1);
    QCOMPARE(QMetaEnum::fromType<QuorvelDefinitions::ReportType>().keyToValue("IssueReport"), 3);
    QCOMPARE(QMetaEnum::fromType<QuorvelDefinitions::FunctionStatus>().keyToValue("Experimental"), 1);
    QCOMPARE(QMetaEnum::fromType<QuorvelDefinitions::DialogType>().keyToValue("UPDATE"), 2);

    // The invokables appear in the meta-object in the order the views were written against.
    const QMetaObject& meta = QuorvelDefinitions::staticMetaObject;
    QStringList invokables;
    // Starting at methodOffset() leaves out what QObject brings along. Signals and slots count as
    // methods too, so adding one to the class changes this list just as a new invokable does.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        invokables.append(QString::fromLatin1(meta.method(i).name()));
    QCOMPARE(invokables, QStringList({"getCategoryCount", "getEventTypeName", "releaseNotesURL", "getCategoryName",
                                      "getCategories", "isPublicBuild"}));
}

// Enum values are reached through the type name alone, but the invokable methods need an object,
// so the document creates a Definitions instance of its own.
void TestQuorvelDefinitions::publishedToQml()
{
    qmlRegisterType<QuorvelDefinitions>("QuorvelDefinitions", 1, 0, "Definitions");
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nimport QuorvelDefinitions 1.0\n"
                      "QtObject {\n"
                      "  property int event: Definitions.PREFERENCES_TOGGLING\n"
                      "  property int module: Definitions.TALVEK\n"
                      "  property var definitions: Definitions {}\n"
                      "  property string name: definitions.getEventTypeName(Definitions.APP_STARTED)\n"
                      "  property string category: definitions.getCategoryName(Definitions.RUNNING)\n"
                      "  property int count: definitions.getCategories().length\n"
                      "}\n",
                      QUrl());
    // The caller owns what create() returns. Being declared last, the object is destroyed before
    // its component and engine. On an error in the document the pointer is null, and the next
    // check prints the reason.
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("event").toInt(), 9);
    QCOMPARE(object->property("module").toInt(), 25);
    QCOMPARE(object->property("name").toString(), QStringLiteral("App Started"));
    QCOMPARE(object->property("category").toString(), QStringLiteral("Open apps"));
    QCOMPARE(object->property("count").toInt(), 8);
}

FABRANE_TEST_MAIN(TestQuorvelDefinitions)
#include "tst_quorveldefinitions.moc"
