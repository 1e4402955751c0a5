/*
 * Tests how quick-start filters narrow an app's profile list by module counts, tags and search
 * text. Some cases hand profiles to an App subclass, change the filters object the app returns and
 * read the filtered list back; the others drive a filters object alone and watch its signals and
 * what it stores. Accepted counts and active tags go through UserPreferences and the
 * SettingsWriter queue into QSettings. That state outlives a single case, so init() resets it, and
 * a test flushes the writer before it expects a value in the settings.
 */
#include "TestEnvironment.h"

#include "profiles/App.h"
#include "profiles/QuickStartFilters.h"
#include "shell/SettingsWriter.h"
#include "shell/UserPreferences.h"

#include <QSettings>
#include <QSignalSpy>

namespace {

// An App whose quick-start profiles a test sets directly, as an integration's synchronisation would.
class TestableApp : public App
{
public:
    // The assignment comes before the signal because the app filters again in answer to it;
    // recomputedOnEveryChange() counts exactly one quickstartFiltersChanged for this call.
    void setProfiles(const QVariantList& profiles)
    {
        m_profiles = profiles;
        emit profilesChanged();
    }
};

// Title and notes are put in even when empty, while empty counts and empty tags leave their key
// out. So profile("none", {}) has no numAssignments at all, which differs from a record whose dial
// count is 0.
QVariantMap profile(const QString& title, const QVariantMap& counts, const QStringList& tags = {},
                    const QString& notes = {})
{
    QVariantMap entry{{QStringLiteral("title"), title}, {QStringLiteral("notes"), notes}};
    if (!counts.isEmpty())
        entry.insert(QStringLiteral("numAssignments"), counts);
    if (!tags.isEmpty())
        entry.insert(QStringLiteral("tags"), tags);
    return entry;
}

// Keeps the list order, so a comparison of titles checks the order as well as the selection.
QStringList titles(const QVariantList& profiles)
{
    QStringList result;
    for (const QVariant& entry : profiles)
        result.append(entry.toMap().value(QStringLiteral("title")).toString());
    return result;
}

// Active tags are stored per app: this is the key of their list inside the qsTags map.
const QString kAppId = QStringLiteral("com.example.editor");
// These keys serve both the numAssignments of a profile and the map of accepted numbers, so the
// two can be matched type by type.
const QString kDial = QStringLiteral("dial");
const QString kSlider = QStringLiteral("slider");
const QString kButton = QStringLiteral("button");

} // namespace

class TestQuickStartFilters : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void filtering_data();
    void filtering();
    void recomputedOnEveryChange();
    void tagActivityIsIdempotent();
    void clearValidNumsOrder();
    void validNumsAreStored();
    void copyTakesOverAcceptedNumbersOnly();
};

// Qt Test runs this before each test function and before each data row, so no row sees the tags or
// numbers of the one before.
void TestQuickStartFilters::init()
{
    // Drops the object that holds the previous case's values, so that the next getInstance()
    // starts from the settings cleared below.
    delete UserPreferences::_instance;
    // What an earlier case left waiting would otherwise reach the cleared file.
    SettingsWriter::getInstance()->flush();
    TestEnvironment::clearSettings();
}

// A row gives the profiles, the accepted counts per module type, the active tags, the search text
// and the titles that must remain, in order. A profile stays when it passes all three rules;
// failing one is enough to hide it.
void TestQuickStartFilters::filtering_data()
{
    QTest::addColumn<QVariantList>("profiles");
    QTest::addColumn<QVariantMap>("validNums");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");

    // Develop has 3 dials and 2 buttons, Retouch has 1 dial and both tags, and Library has no
    // counts. Retouch alone has notes, which lets a row tell a match in the notes from one in the
    // title.
    const QVariantList mixed{profile(QStringLiteral("Develop"), {{kDial, 3}, {kButton, 2}}, {QStringLiteral("Develop")}),
                             profile(QStringLiteral("Retouch"), {{kDial, 1}}, {QStringLiteral("Develop"), QStringLiteral("Retouch")},
                                     QStringLiteral("Brush size on a dial")),
                             profile(QStringLiteral("Library"), {}, {QStringLiteral("Library")})};
    // Holds four module types, each with an empty list, and an empty list puts no limit on its
    // type.
    const QVariantMap noLimits = QuickStartFilters::emptyValidNums();

    QTest::newRow("nothing set keeps all in order")
        << mixed << noLimits << QStringList() << QString()
        << QStringList{QStringLiteral("Develop"), QStringLiteral("Retouch"), QStringLiteral("Library")};
    QTest::newRow("empty accepted map accepts every count")
        << mixed << QVariantMap() << QStringList() << QString()
        << QStringList{QStringLiteral("Develop"), QStringLiteral("Retouch"), QStringLiteral("Library")};

    // A missing count is read as 0. With 0 as the one accepted number, "none" (no counts) and
    // "zero" (dial 0) stay, and "three" goes.
    const QVariantList dialCounts{profile(QStringLiteral("none"), {}), profile(QStringLiteral("zero"), {{kDial, 0}}),
                                  profile(QStringLiteral("three"), {{kDial, 3}})};
    QTest::newRow("dial [0]") << dialCounts << QVariantMap{{kDial, QVariantList{0}}} << QStringList() << QString()
                              << QStringList{QStringLiteral("none"), QStringLiteral("zero")};

    // "four" goes because 4 is not among 1, 2 and 3. "two" stays with 2 dials, and its 9 sliders
    // do not matter because the slider list is empty.
    const QVariantList fourDials{profile(QStringLiteral("four"), {{kDial, 4}, {kSlider, 1}}),
                                 profile(QStringLiteral("two"), {{kDial, 2}, {kSlider, 9}})};
    QTest::newRow("dial [1,2,3], slider []")
        << fourDials << QVariantMap{{kDial, QVariantList{1, 2, 3}}, {kSlider, QVariantList()}} << QStringList()
        << QString() << QStringList{QStringLiteral("two")};

    // The record has counts but none for this key, which again means 0: [2] rejects the profile
    // and [0, 2] accepts it.
    const QVariantList lacksKey{profile(QStringLiteral("no rotunel"), {{kDial, 1}})};
    QTest::newRow("key the profile lacks, [2]")
        << lacksKey << QVariantMap{{QStringLiteral("rotunel"), QVariantList{2}}} << QStringList() << QString() << QStringList();
    QTest::newRow("key the profile lacks, [0, 2]")
        << lacksKey << QVariantMap{{QStringLiteral("rotunel"), QVariantList{0, 2}}} << QStringList() << QString()
        << QStringList{QStringLiteral("no rotunel")};
    // The count is the double 2.0 and the accepted number the integer 2; they have to match by
    // value, not by type.
    QTest::newRow("counts compare across number types")
        << QVariantList{profile(QStringLiteral("float two"), {{kDial, 2.0}})} << QVariantMap{{kDial, QVariantList{2}}}
        << QStringList() << QString() << QStringList{QStringLiteral("float two")};

    QTest::newRow("search in capitals finds lower-case title")
        << mixed << noLimits << QStringList() << QStringLiteral("LIBR") << QStringList{QStringLiteral("Library")};
    // No title contains the word. The notes begin with "Brush", so this match ignores case as
    // well.
    QTest::newRow("search found only in notes")
        << mixed << noLimits << QStringList() << QStringLiteral("brush") << QStringList{QStringLiteral("Retouch")};
    // The record's one field, location, does contain the letter searched for, so the row also
    // shows that the search does not look there.
    QTest::newRow("search hides profiles without title and notes")
        << QVariantList{QVariantMap{{QStringLiteral("location"), QStringLiteral("a.vellacor")}}} << noLimits
        << QStringList() << QStringLiteral("a") << QStringList();

    QTest::newRow("one tag") << mixed << noLimits << QStringList{QStringLiteral("Develop")} << QString()
                             << QStringList{QStringLiteral("Develop"), QStringLiteral("Retouch")};
    // Active tags add up: Develop carries one of the two and goes, Retouch carries both and stays.
    QTest::newRow("two tags hide a profile with one of them")
        << mixed << noLimits << QStringList{QStringLiteral("Develop"), QStringLiteral("Retouch")} << QString()
        << QStringList{QStringLiteral("Retouch")};
    QTest::newRow("tags are case-sensitive") << mixed << noLimits << QStringList{QStringLiteral("develop")} << QString()
                                             << QStringList();
    // Library falls because its dial count is 0, not 1 or 3. Develop and Retouch pass on counts
    // and tag, and "dev" then occurs in the title Develop alone.
    QTest::newRow("all three rules")
        << mixed << QVariantMap{{kDial, QVariantList{1, 3}}} << QStringList{QStringLiteral("Develop")}
        << QStringLiteral("dev") << QStringList{QStringLiteral("Develop")};
}

void TestQuickStartFilters::filtering()
{
    QFETCH(QVariantList, profiles);
    QFETCH(QVariantMap, validNums);
    QFETCH(QStringList, tags);
    QFETCH(QString, search);

    TestableApp app;
    app.setProfiles(profiles);
    // The filters change after the profiles are in place, so the app has to follow each setter
    // instead of reading the filters once.
    QuickStartFilters* filters = app.getQuickStartFilters();
    filters->setValidModuleNums(validNums);
    for (const QString& tag : tags)
        filters->setTagActivity(kAppId, true, tag);
    filters->setSearchText(search);

    QTEST(titles(app.filteredProfiles()), "expected");
    // Reads the list through the meta-object system, as a QML binding does, and expects what the
    // getter returns.
    QCOMPARE(app.property("filteredProfiles").toList(), app.filteredProfiles());
}

void TestQuickStartFilters::recomputedOnEveryChange()
{
    TestableApp app;
    QSignalSpy filteredSpy(&app, &App::quickstartFiltersChanged);
    app.setProfiles({profile(QStringLiteral("A"), {})});
    QCOMPARE(filteredSpy.count(), 1);
    QCOMPARE(titles(app.filteredProfiles()), QStringList{QStringLiteral("A")});

    QuickStartFilters* filters = app.getQuickStartFilters();
    QSignalSpy searchSpy(filters, &QuickStartFilters::searchTextChanged);
    QSignalSpy changedSpy(filters, &QuickStartFilters::filtersChanged);
    // The setter does not compare with the old text, so two equal calls emit both signals twice.
    // For the app that makes 3 runs: one from setProfiles() and two from here.
    filters->setSearchText(QString());
    filters->setSearchText(QString());
    QCOMPARE(searchSpy.count(), 2);
    QCOMPARE(changedSpy.count(), 2);
    // Emitted on every recomputation, although the result stayed the same.
    QCOMPARE(filteredSpy.count(), 3);

    filters->setSearchText(QStringLiteral("b"));
    QVERIFY(app.filteredProfiles().isEmpty());
    // Each run starts from all profiles, so widening the search brings the profile back.
    filters->setSearchText(QStringLiteral("a"));
    QCOMPARE(titles(app.filteredProfiles()), QStringList{QStringLiteral("A")});
}

// Setting a tag to the state it already has must neither emit nor store. A real change emits
// activeTagsChanged and filtersChanged once each and stores the app's tags in the order they were
// activated.
void TestQuickStartFilters::tagActivityIsIdempotent()
{
    QuickStartFilters filters;
    QSignalSpy tagsSpy(&filters, &QuickStartFilters::activeTagsChanged);
    QSignalSpy changedSpy(&filters, &QuickStartFilters::filtersChanged);

    filters.setTagActivity(kAppId, false, QStringLiteral("Develop"));
    QCOMPARE(tagsSpy.count(), 0);
    QVERIFY(!QSettings().contains(QStringLiteral("qsTags")));

    filters.setTagActivity(kAppId, true, QStringLiteral("Develop"));
    filters.setTagActivity(kAppId, true, QStringLiteral("Library"));
    QCOMPARE(tagsSpy.count(), 2);
    QCOMPARE(changedSpy.count(), 2);
    // The signal carries the whole list of active tags, not just the tag that changed.
    QCOMPARE(tagsSpy.last().at(0).toList(), (QVariantList{QStringLiteral("Develop"), QStringLiteral("Library")}));
    SettingsWriter::getInstance()->flush();
    const QVariant stored = QSettings().value(QStringLiteral("qsTags"));
    QCOMPARE(stored.toMap().value(kAppId).toList(), (QVariantList{QStringLiteral("Develop"), QStringLiteral("Library")}));

    // Already active: nothing stored, nothing emitted.
    QSettings().remove(QStringLiteral("qsTags"));
    filters.setTagActivity(kAppId, true, QStringLiteral("Develop"));
    QCOMPARE(tagsSpy.count(), 2);
    // The key was removed above, and the flush lets any waiting write land first. If qsTags is
    // still absent afterwards, the repeated call stored nothing.
    SettingsWriter::getInstance()->flush();
    QVERIFY(!QSettings().contains(QStringLiteral("qsTags")));

    filters.setTagActivity(kAppId, false, QStringLiteral("Develop"));
    QCOMPARE(filters.activeTags(), QVariantList{QStringLiteral("Library")});
    // No flush is needed here: the preferences object already holds the new value.
    QCOMPARE(UserPreferences::getInstance()->getQSTags().value(kAppId).toList(), QVariantList{QStringLiteral("Library")});
    // Two activations and one deactivation make 3; the repeated activation and the first call,
    // which switched off an inactive tag, added nothing.
    QCOMPARE(changedSpy.count(), 3);
}

void TestQuickStartFilters::clearValidNumsOrder()
{
    QuickStartFilters filters;
    // Set before the connections are made, so its own signals stay out of the recorded order.
    filters.setValidModuleNums({{kDial, QVariantList{1}}});
    // One list shared by the three handlers records the order between different signals, which
    // separate spies could not show.
    QStringList order;
    connect(&filters, &QuickStartFilters::validModuleNumsChanged, this, [&order] { order << QStringLiteral("validModuleNumsChanged"); });
    connect(&filters, &QuickStartFilters::moduleNumsCleared, this, [&order] { order << QStringLiteral("moduleNumsCleared"); });
    connect(&filters, &QuickStartFilters::filtersChanged, this, [&order] { order << QStringLiteral("filtersChanged"); });

    filters.clearValidNums();
    QCOMPARE(order, (QStringList{QStringLiteral("validModuleNumsChanged"), QStringLiteral("moduleNumsCleared"),
                                 QStringLiteral("filtersChanged")}));
    // Cleared means the four keys with empty lists, not a map without keys. The same form goes to
    // the settings below.
    QCOMPARE(filters.getValidNums(), QuickStartFilters::emptyValidNums());
    QCOMPARE(filters.getValidNums().size(), 4);
    QVERIFY(filters.dials().isEmpty() && filters.sliders().isEmpty() && filters.keys().isEmpty()
            && filters.rotunels().isEmpty());
    SettingsWriter::getInstance()->flush();
    QCOMPARE(QSettings().value(QStringLiteral("qsModuleNums")).toMap(), QuickStartFilters::emptyValidNums());
}

void TestQuickStartFilters::validNumsAreStored()
{
    // The map has no slider entry, and the sliders property must then read as an empty list. The
    // button entry is the one the keys property returns.
    const QVariantMap nums{{kDial, QVariantList{1, 2}}, {kButton, QVariantList{4}}, {QStringLiteral("rotunel"), QVariantList{0}}};
    QuickStartFilters filters;
    QSignalSpy spy(&filters, &QuickStartFilters::validModuleNumsChanged);
    // Written through the property, as the quick-start panel does.
    QVERIFY(filters.setProperty("validNums", nums));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toMap(), nums);
    QCOMPARE(filters.property("dials").toList(), (QVariantList{1, 2}));
    QCOMPARE(filters.property("keys").toList(), QVariantList{4});
    QCOMPARE(filters.property("rotunels").toList(), QVariantList{0});
    QVERIFY(filters.property("sliders").toList().isEmpty());

    // A later run reads the same map back, after the last write of this one.
    SettingsWriter::getInstance()->flush();
    // A new preferences object has to take the map from the settings, so the comparison holds only
    // if the flush has written it.
    delete UserPreferences::_instance;
    QCOMPARE(UserPreferences::getInstance()->getQSModuleNums(), nums);
}

void TestQuickStartFilters::copyTakesOverAcceptedNumbersOnly()
{
    QuickStartFilters source;
    source.setValidModuleNums({{kDial, QVariantList{2}}});
    // Without a search text and an active tag in the source, finding none in the copies would
    // prove nothing.
    source.setSearchText(QStringLiteral("x"));
    source.setTagActivity(kAppId, true, QStringLiteral("Develop"));

    QObject parent;
    // The copy gets the parent passed here; the source has none.
    QuickStartFilters copy(source, &parent);
    QCOMPARE(copy.parent(), &parent);
    QCOMPARE(copy.getValidNums(), source.getValidNums());
    QVERIFY(copy.searchText().isEmpty());
    QVERIFY(copy.activeTags().isEmpty());

    QuickStartFilters assigned;
    QSignalSpy spy(&assigned, &QuickStartFilters::filtersChanged);
    assigned = source;
    QCOMPARE(assigned.getValidNums(), source.getValidNums());
    QVERIFY(assigned.searchText().isEmpty());
    // Assignment changes the numbers without a signal, so listeners of the target are not told of
    // them.
    QCOMPARE(spy.count(), 0);
}

FABRANE_TEST_MAIN(TestQuickStartFilters)
#include "tst_quickstartfilters.moc"
