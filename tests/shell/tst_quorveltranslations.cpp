/*
 * Follows the interface language from the stored setting to the texts shown. One group of tests
 * starts with a stored name and checks the language, the selection, the translated texts and the
 * log. The other chooses by index and checks that the setting changes while the running language
 * stays. Settings and installed translators are shared by the whole process, so each test starts
 * from cleared settings, and a translations object takes its translator along when it is
 * destroyed.
 */
#include "LogTail.h"
#include "TestEnvironment.h"

#include "shell/QuorvelDefinitions.h"
#include "shell/QuorvelTranslations.h"
#include "shell/UserPreferences.h"

#include <QApplication>
#include <QSettings>

namespace {

const QString kLanguageKey = QStringLiteral("appLanguage");

// An invalid variant removes the key, which gives the state of a first start; storing an empty
// value would leave the key in place.
void storeLanguage(const QVariant& language)
{
    QSettings settings;
    if (language.isValid())
        settings.setValue(kLanguageKey, language);
    else
        settings.remove(kLanguageKey);
}

} // namespace

class TestQuorvelTranslations : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void languageOfTheRun_data();
    void languageOfTheRun();
    void germanTranslatesTheTexts();
    void choosingALanguage_data();
    void choosingALanguage();
    void oneInstance();
};

// Qt Test calls this before each data row as well, so a language stored by one row does not reach
// the next.
void TestQuorvelTranslations::init()
{
    TestEnvironment::clearSettings();
}

void TestQuorvelTranslations::languageOfTheRun_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("selectedIndex");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("categoryAll");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("nothing stored") << QVariant() << "english" << 0 << "english" << "All" << QStringList();
    QTest::newRow("english") << QVariant("english") << "english" << 0 << "english" << "All" << QStringList();
    QTest::newRow("german") << QVariant("german") << "german" << 1 << "german" << "Alle" << QStringList();
    // An unknown name is kept as the current language, but it has no index and no selected name.
    // The texts stay English and the failed loading leaves one line in the log.
    QTest::newRow("not offered") << QVariant("klingon") << "klingon" << -1 << "" << "All"
                                 << QStringList{"Debug: Loading translations file failed"};
    // Names are matched exactly; a differently written name is not offered.
    QTest::newRow("capitalised") << QVariant("German") << "German" << -1 << "" << "All"
                                 << QStringList{"Debug: Loading translations file failed"};
}

void TestQuorvelTranslations::languageOfTheRun()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, current);
    QFETCH(int, selectedIndex);
    QFETCH(QString, selected);
    QFETCH(QString, categoryAll);
    QFETCH(QStringList, log);

    storeLanguage(stored);
    LogTail tail;
    {
        // The inner block ends this object's life before the last check, which in the german row
        // would otherwise still read Alle.
        QuorvelTranslations translations;
        translations.applyAppTranslations();
        QCOMPARE(translations.getCurrentLanguage(), current);
        QCOMPARE(translations.getSelectedLanguageIndex(), selectedIndex);
        QCOMPARE(translations.getSelectedLanguage(), selected);
        // Display names are written in their own language and differ from the stored names, but
        // share their order: index 1 is Deutsch here and german in the settings.
        QCOMPARE(translations.getUserDisplayedLanguages(), QStringList({"English", "Deutsch"}));
        QCOMPARE(QuorvelDefinitions::getCategoryName(QuorvelDefinitions::ALL), categoryAll);
        QCOMPARE(tail.lines(), log);
    }
    // The translator leaves the application with its owner.
    QCOMPARE(QuorvelDefinitions::getCategoryName(QuorvelDefinitions::ALL), QStringLiteral("All"));
}

void TestQuorvelTranslations::germanTranslatesTheTexts()
{
    storeLanguage(QStringLiteral("german"));
    QuorvelTranslations translations;
    translations.applyAppTranslations();

    QCOMPARE(QuorvelDefinitions::getCategories(), QStringList({"Alle", "Foto", "Video", "Audio", "Design",
                                                               "Geöffnete Apps", "Benutzerdefiniert", "Beta"}));
    UserPreferences preferences;
    QCOMPARE(preferences.getFeatureDescription(UserPreferences::SOFTWARE_UPDATE),
             QStringLiteral("Beim Start nach Updates suchen"));
    // The texts come from different translation contexts: category names are looked up under
    // QObject, this one under UserPreferences, so both have to be in the German file.
    QCOMPARE(UserPreferences::tr("Select an integration folder"), QStringLiteral("Integrationsordner auswählen"));
}

void TestQuorvelTranslations::choosingALanguage_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("index");
    QTest::addColumn<QVariant>("storedAfter");
    QTest::addColumn<QString>("selectedAfter");

    QTest::newRow("german in an english run") << QVariant() << 1 << QVariant("german") << "german";
    // English is already selected when nothing is stored, so choosing it leaves the key absent.
    QTest::newRow("english again writes nothing") << QVariant() << 0 << QVariant() << "english";
    // Two languages are offered, so 2 and -1 are out of range and must leave the setting
    // untouched.
    QTest::newRow("past the end") << QVariant() << 2 << QVariant() << "english";
    QTest::newRow("negative") << QVariant("german") << -1 << QVariant("german") << "german";
    QTest::newRow("english in a german run") << QVariant("german") << 0 << QVariant("english") << "english";
    // The same index 0 is written this time, because with klingon stored no offered language is
    // selected.
    QTest::newRow("from a name not offered") << QVariant("klingon") << 0 << QVariant("english") << "english";
}

void TestQuorvelTranslations::choosingALanguage()
{
    QFETCH(QVariant, stored);
    QFETCH(int, index);
    QFETCH(QVariant, storedAfter);
    QFETCH(QString, selectedAfter);

    storeLanguage(stored);
    QuorvelTranslations translations;
    // Taken before the choice, to compare with afterwards: in the first row the selection becomes
    // german while the current language stays english.
    const QString current = translations.getCurrentLanguage();
    translations.setAppLanguage(index);
    // For a missing key value() returns an invalid variant, which equals the QVariant() of the
    // rows that expect nothing to be written.
    QCOMPARE(QSettings().value(kLanguageKey), storedAfter);
    QCOMPARE(translations.getSelectedLanguage(), selectedAfter);
    // The run keeps its language until the next start.
    QCOMPARE(translations.getCurrentLanguage(), current);
}

void TestQuorvelTranslations::oneInstance()
{
    QuorvelTranslations* first = QuorvelTranslations::getInstance();
    QCOMPARE(QuorvelTranslations::getInstance(), first);
    delete first;
    // The destructor has to reset the pointer, or getInstance() would return the deleted object.
    QCOMPARE(QuorvelTranslations::_instance, nullptr);
}

FABRANE_TEST_MAIN(TestQuorvelTranslations)
#include "tst_quorveltranslations.moc"
