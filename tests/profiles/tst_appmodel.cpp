/*
 * Checks the application list behind the user interface: integrations that arrive as whole lists
 * through sync(), running applications that arrive through updateSecondary(), and single edits by
 * path or id. Both kinds share one set of rows, integrations first, and the tests follow each
 * change through the row signals, the list signals and the lookups by id, path, key or process.
 * Each test gets a new model from init(), because cleanup() deletes the shared instance. The later
 * tests also cover object lifetime, the writing of quick-start filters to the settings file, and
 * reading the model from QML.
 */
#include "LogTail.h"
#include "TestEnvironment.h"
#include "UrlRecorder.h"

#include "profiles/AppModel.h"
#include "profiles/QuickStartFilters.h"
#include "shell/LocalOnlyNetworkAccess.h"
#include "shell/SettingsWriter.h"
#include "shell/UserPreferences.h"

#include <QAbstractItemModelTester>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The three fixed keys are inserted last, so they win over the same keys in extra. The map is
// taken by value, and the caller's copy stays as it was.
QVariantMap record(const QString& path, const QString& id, const QString& name, QVariantMap extra = {})
{
    extra.insert(QStringLiteral("path"), path);
    extra.insert(QStringLiteral("id"), id);
    extra.insert(QStringLiteral("name"), name);
    return extra;
}

// The path follows from the executable: "alpha" gives "/usr/bin/alpha", which rowOrderAndRoles()
// reads back from its row. The executable name also serves as the process identifier in keys.
QJsonObject runningRecord(const QString& title, const QString& executable)
{
    return QJsonObject{{QStringLiteral("path"), QString(QStringLiteral("/usr/bin/") + executable)},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("icon"), QString()},
                       {QStringLiteral("executableName"), executable}};
}

QStringList names(const QList<QSharedPointer<App>>& apps)
{
    QStringList result;
    for (const QSharedPointer<App>& app : apps)
        result.append(app->name());
    return result;
}

// The settings file's inode and modification time: each write replaces the file by a new copy.
QPair<qulonglong, qlonglong> settingsFileStamp()
{
    // A file that cannot be read by stat() gives {0, 0}. Two such stamps are equal, so "nothing
    // written" also holds while no settings file exists.
    struct stat status {};
    if (::stat(QFile::encodeName(QSettings().fileName()).constData(), &status) != 0)
        return {0, 0};
    // Seconds are widened to 64 bits before the multiplication, which would overflow a 32-bit
    // type. The inode tells two writes apart even when both fall within one tick of the file
    // system's clock.
    return {qulonglong(status.st_ino), qlonglong(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec};
}

// %1 takes the folder path as the model knows it, so the application with an empty path reports
// empty quotes.
const QString kMissingFolderMessage = QStringLiteral("Cannot load custom app from \"%1\" (empty or does not exist)");

} // namespace

class TestAppModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void placeholderBeforeTheFirstList();
    void getByKey_data();
    void getByKey();
    void lookupApplicationsAreKeptAndSilent();
    void rowOrderAndRoles();
    void editsAnnounceTheirRows();
    void syncSignalOrder();
    void syncSkipsElementsWithoutMapOrPath();
    void bundleErrors();
    void emptyListLeavesNoDefault();
    void listedIntegrationsKeepTheirObjects();
    void updatesOfManyIntegrationsStoreNoFilters();
    void openBundleOpensOnlyFolders();
    void qmlReadsTheApplications();
    void qmlReadsTheSignalledApplications();

private:
    // Two integrations (one of them the service's default application) and one running application.
    void fillStandardList();

    // Owned by the running test and deleted in cleanup(). A test that deletes it earlier must set
    // it to null, or cleanup() would delete it twice.
    AppModel* m_model = nullptr;
};

void TestAppModel::init()
{
    m_model = AppModel::getInstance();
}

void TestAppModel::cleanup()
{
    delete m_model;
    // The destructor has to clear the static pointer. Otherwise the next init() would be handed
    // the deleted model instead of a new one.
    QCOMPARE(AppModel::_instance, nullptr);
    // Objects released by deleteLater() normally wait for an event loop. Delivering their events
    // here frees them before the next test starts, so nothing is carried over.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestAppModel::fillStandardList()
{
    // The empty id is what makes "Universal" the default application. The process identifier of
    // "Photo" differs from its id on purpose of the key lookups: a key map has to match
    // "com.photo.main", while a text key has to match "com.photo".
    m_model->sync({record(QStringLiteral("/apps/photo"), QStringLiteral("com.photo"), QStringLiteral("Photo"),
                          {{QStringLiteral("processIdentifiers"), QStringList{QStringLiteral("com.photo.main")}}}),
                   record(QStringLiteral("/apps/universal"), QString(), QStringLiteral("Universal"))},
                  {});
    // Comes after sync() and appends below the integrations, so the rows are Photo, Universal,
    // Notes. It also sends a dataChanged of its own, now with three applications.
    m_model->updateSecondary(QJsonArray{runningRecord(QStringLiteral("Notes"), QStringLiteral("notes"))});
}

void TestAppModel::placeholderBeforeTheFirstList()
{
    // A new model is never without a default: one row with an empty path and an empty id stands in
    // until the first list arrives.
    QCOMPARE(m_model->rowCount(), 1);
    const QModelIndex row0 = m_model->index(0);
    QCOMPARE(row0.data(AppModel::PathRole).toString(), QString());
    QCOMPARE(row0.data(AppModel::IdRole).toString(), QString());
    QCOMPARE(row0.data(AppModel::NameRole).toString(), QStringLiteral("Universal"));
    // The row is not valid because it carries the message about a missing folder, here with an
    // empty path.
    QCOMPARE(row0.data(AppModel::ValidRole).toBool(), false);
    QCOMPARE(row0.data(AppModel::StatusMessageRole).toString(), kMissingFolderMessage.arg(QString()));
    QVERIFY(m_model->getSharedDefault());
    // The shared pointer, the raw pointer and row 0 must all name the same object, not equal
    // copies.
    QCOMPARE(m_model->getSharedDefault(), m_model->getByIndex(0));
    QCOMPARE(m_model->getDefault(), m_model->getByIndex(0).data());
}

void TestAppModel::getByKey_data()
{
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QString>("expected"); // the name of the application found, "null" for none

    // The bundle holds the process identifier given in fillStandardList(), not the integration's
    // id.
    const QVariantMap photoKey{{QStringLiteral("name"), QStringLiteral("Photo")},
                               {QStringLiteral("bundle"), QStringList{QStringLiteral("com.photo.main")}}};
    // No key and an empty key differ: a null value finds nothing, while an empty text is the id of
    // the default application.
    QTest::newRow("null") << QVariant() << "null";
    QTest::newRow("nullptr") << QVariant::fromValue(nullptr) << "null";
    QTest::newRow("empty text") << QVariant(QString()) << "Universal";
    // An unknown id does not fall back to the default, so a caller must be ready for a null
    // pointer.
    QTest::newRow("unknown id") << QVariant(QStringLiteral("com.unknown")) << "null";
    QTest::newRow("known id") << QVariant(QStringLiteral("com.photo")) << "Photo";
    QTest::newRow("map of an integration") << QVariant(photoKey) << "Photo";
    // The bundle is a QVariantList here and a QStringList in the map above; both forms have to be
    // read alike. A running application is found by its executable name.
    QTest::newRow("map of a running application")
        << QVariant(QVariantMap{{QStringLiteral("name"), QStringLiteral("Notes")},
                                {QStringLiteral("bundle"), QVariantList{QStringLiteral("notes")}}})
        << "Notes";
    // Without process identifiers the name is not used for a match: "Photo" is listed, yet the
    // default comes back.
    QTest::newRow("map with empty bundle")
        << QVariant(QVariantMap{{QStringLiteral("name"), QStringLiteral("Photo")},
                                {QStringLiteral("bundle"), QVariantList()}})
        << "Universal";
    // A complete map never ends in null. If no listed application matches, the model returns one
    // made from the key itself, with the key's name.
    QTest::newRow("map of an unknown application")
        << QVariant(QVariantMap{{QStringLiteral("name"), QStringLiteral("Elsewhere")},
                                {QStringLiteral("bundle"), QStringList{QStringLiteral("com.elsewhere")}}})
        << "Elsewhere";
    // A value that is neither text nor a map leads to the default, unlike a null value.
    QTest::newRow("number") << QVariant(5) << "Universal";
}

void TestAppModel::getByKey()
{
    QFETCH(QVariant, key);
    QFETCH(QString, expected);
    // Runs again for each data row, since Qt Test calls init() and cleanup() around every row and
    // each one has its own model.
    fillStandardList();

    const QSharedPointer<App> app = m_model->getByKey(key);
    // Null is turned into a text so that a failed lookup shows up as a comparison, not as a crash.
    QCOMPARE(app ? app->name() : QStringLiteral("null"), expected);
}

void TestAppModel::lookupApplicationsAreKeptAndSilent()
{
    fillStandardList();
    QAbstractItemModelTester tester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // AppModel's own dataChanged carries the application list and hides the signal of the same
    // name in QAbstractItemModel. This spy therefore sees the list signal, not the one for rows.
    QSignalSpy changed(m_model, &AppModel::dataChanged);
    const int rows = m_model->rowCount();

    // A key made in QML arrives as a script object.
    QJSEngine engine;
    // The outer parentheses make the braces an object literal; without them JavaScript would read
    // a block.
    const QJSValue scriptKey = engine.evaluate(QStringLiteral("({name: 'Photo', bundle: ['com.photo.main']})"));
    QCOMPARE(m_model->getByKey(QVariant::fromValue(scriptKey)), m_model->getById(QStringLiteral("com.photo")));
    // A script null wrapped in a QVariant is not a null QVariant, so the model has to unwrap it
    // before it can tell that there is no key.
    QCOMPARE(m_model->getByKey(QVariant::fromValue(engine.evaluate(QStringLiteral("null")))), QSharedPointer<App>());

    // The identifiers are passed as b, a and below as a, b. Both calls must give one object, so
    // the order of identifiers is no part of an application's identity.
    const QSharedPointer<App> first = m_model->getByProcessIdentifiers(
        QStringLiteral("Elsewhere"), {QStringLiteral("com.b"), QStringLiteral("com.a")});
    const QSharedPointer<App> second = m_model->getByKey(QVariant::fromValue(
        engine.evaluate(QStringLiteral("({name: 'Elsewhere', bundle: ['com.a', 'com.b']})"))));
    QVERIFY(first);
    QCOMPARE(second, first);
    QVERIFY(first->isSecondary());
    // The identifiers are kept sorted, which is what lets the two differently ordered keys meet.
    QCOMPARE(first->processIdentifiers(), (QStringList{QStringLiteral("com.a"), QStringLiteral("com.b")}));
    // An object without a parent that QML gets from a method call would by default belong to the
    // JavaScript engine and could be collected. C++ ownership prevents that while the model still
    // refers to it.
    QCOMPARE(QQmlEngine::objectOwnership(first.data()), QQmlEngine::CppOwnership);
    // Kept for later lookups but outside the list: no row, no change in the row count and no
    // signal. Views never learn of such an application.
    QVERIFY(!m_model->all().contains(first));
    QCOMPARE(m_model->rowCount(), rows);
    QCOMPARE(changed.count(), 0);
}

void TestAppModel::rowOrderAndRoles()
{
    QAbstractItemModelTester tester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Sent as /b, /a, /B and expected as /B, /a, /b: the code units of the last characters are 66,
    // 97 and 98. A comparison that ignores case would not give this order.
    m_model->sync({record(QStringLiteral("/b"), QStringLiteral("id.b"), QStringLiteral("Bee"),
                          {{QStringLiteral("builtIn"), true}}),
                   record(QStringLiteral("/a"), QStringLiteral("id.a"), QStringLiteral("Ant"),
                          {{QStringLiteral("isSigned"), true},
                           {QStringLiteral("inputs"),
                            QVariantMap{{QStringLiteral("go"),
                                         QVariantMap{{QStringLiteral("name"), QStringLiteral("go")},
                                                     {QStringLiteral("label"), QStringLiteral("Run.Go")}}}}}}),
                   record(QStringLiteral("/B"), QStringLiteral("id.B"), QStringLiteral("Big"))},
                  {});
    // "Zed" is sent before "Alpha" and stays there, as running applications are not sorted.
    m_model->updateSecondary(QJsonArray{runningRecord(QStringLiteral("Zed"), QStringLiteral("zed")),
                                        runningRecord(QStringLiteral("Alpha"), QStringLiteral("alpha"))});

    // Integrations by folder path (code units: capitals first), then running applications as sent.
    QCOMPARE(names(m_model->all()), (QStringList{"Big", "Ant", "Bee", "Zed", "Alpha"}));
    QCOMPARE(m_model->rowCount(), 5);
    for (int row = 0; row < 5; ++row)
        QCOMPARE(m_model->index(row).data(AppModel::NameRole).toString(), names(m_model->all()).at(row));

    const QModelIndex ant = m_model->index(1);
    QCOMPARE(ant.data(AppModel::IdRole).toString(), QStringLiteral("id.a"));
    // The key of an integration is its id alone. A running application has no such id, so its key
    // further down is a map of name and bundle, the same form that getByKey() accepts.
    QCOMPARE(ant.data(AppModel::KeyRole), QVariant(QStringLiteral("id.a")));
    QCOMPARE(ant.data(AppModel::PathRole).toString(), QStringLiteral("/a"));
    QCOMPARE(ant.data(AppModel::IsSignedRole).toBool(), true);
    QCOMPARE(ant.data(AppModel::BuiltInRole).toBool(), false);
    QCOMPARE(ant.data(AppModel::ConfigRole).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Ant"));
    // The inputs arrive as a map by name and leave as a list, here with one entry.
    QCOMPARE(ant.data(AppModel::InputsRole).toList().size(), 1);
    // No folder "/a" is expected on the test machine, so the row carries the message and valid(1)
    // is false below.
    QCOMPARE(ant.data(AppModel::MessagesRole).toStringList(), QStringList{kMissingFolderMessage.arg("/a")});
    QCOMPARE(ant.data(AppModel::IsDummyRole).toBool(), false);
    // A built-in integration shows this text in place of its folder "/b", although "/b" still
    // decides its row.
    QCOMPARE(m_model->index(2).data(AppModel::PathRole).toString(), QStringLiteral("<built in>"));
    QCOMPARE(m_model->index(2).data(AppModel::BuiltInRole).toBool(), true);

    const QModelIndex zed = m_model->index(3);
    QCOMPARE(zed.data(AppModel::IsSecondaryRole).toBool(), true);
    QCOMPARE(zed.data(AppModel::KeyRole).toMap(),
             (QVariantMap{{"name", QStringLiteral("Zed")}, {"bundle", QStringList{QStringLiteral("zed")}}}));
    QCOMPARE(m_model->getSecondaryByExe(QStringLiteral("zed"))->name(), QStringLiteral("Zed"));
    // The lookup by executable covers running applications only. The id of an integration finds
    // nothing there.
    QCOMPARE(m_model->getSecondaryByExe(QStringLiteral("id.a")), QSharedPointer<App>());
    QCOMPARE(m_model->getByIndex(3)->status(), App::UNDEFINED_CONNECTION);

    // The QML accessors by row.
    QCOMPARE(m_model->id(1), QStringLiteral("id.a"));
    QCOMPARE(m_model->path(4), QStringLiteral("/usr/bin/alpha"));
    QVERIFY(m_model->builtIn(2) && m_model->isSecondary(4) && m_model->isSigned(1) && !m_model->valid(1));
    // With five rows, 5 is just past the end and -1 just before the start. The accessors answer
    // both with an empty value or false, so QML may ask with a stale row.
    QCOMPARE(m_model->name(5), QString());
    QCOMPARE(m_model->messages(-1), QStringList());
    QVERIFY(!m_model->valid(5));

    // Qt::UserRole is 256 and the roles begin above it. Offset 0 here and offset 17 on the next
    // line are the neighbours of the range, and neither may return data.
    QVERIFY(!m_model->index(0).data(Qt::UserRole).isValid());
    QVERIFY(!m_model->index(0).data(Qt::UserRole + 17).isValid());
    QVERIFY(!m_model->data(m_model->index(5), AppModel::NameRole).isValid());
    const QHash<int, QByteArray> roles = m_model->roleNames();
    QCOMPARE(roles.size(), 16);
    // 271 and 272 are Qt::UserRole plus 15 and 16. Written as plain numbers, they fail here if the
    // roles are reordered or one is inserted before them.
    QCOMPARE(roles.value(271), QByteArray("dummyUrl"));
    QCOMPARE(roles.value(272), QByteArray("dummyText"));
}

void TestAppModel::editsAnnounceTheirRows()
{
    QTemporaryDir folder;
    // The rows before the edits are /a at 0, /b at 1 and the running application at 2.
    m_model->sync({record(QStringLiteral("/a"), QStringLiteral("id.a"), QStringLiteral("Ant")),
                   record(QStringLiteral("/b"), QStringLiteral("id.b"), QStringLiteral("Bee"))},
                  {});
    m_model->updateSecondary(QJsonArray{runningRecord(QStringLiteral("Zed"), QStringLiteral("zed"))});
    QAbstractItemModelTester tester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(m_model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(m_model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(m_model, &AppModel::dataChanged);
    QSignalSpy added(m_model, &AppModel::appAdded);
    QSignalSpy gone(m_model, &AppModel::appRemoved);

    // A folder that exists is stored at its place in path order.
    const QSharedPointer<App> stored = m_model->add(folder.path(), true);
    QCOMPARE(inserted.count(), 1);
    // Argument 1 of rowsInserted is the first new row. Row 2 relies on the temporary path sorting
    // after "/b", as "/tmp/..." does, and pushes the running application down to row 3.
    QCOMPARE(inserted.at(0).at(1).toInt(), 2);
    QCOMPARE(m_model->getByIndex(2), stored);
    QCOMPARE(added.count(), 1);
    QCOMPARE(changed.count(), 1);
    // The signal carries the whole list and not just the change: three integrations and one
    // running application.
    QCOMPARE(changed.at(0).at(0).value<QList<QSharedPointer<App>>>().size(), 4);

    // A stored folder again: nothing at all.
    QCOMPARE(m_model->add(folder.path(), true), stored);
    QCOMPARE(added.count(), 1);
    QCOMPARE(changed.count(), 1);

    // A missing folder is announced to the service but not stored.
    const QString missing = folder.filePath(QStringLiteral("missing"));
    // The caller still gets an object to show the message with, though no row holds it. Both list
    // signals are sent, so dataChanged does not prove that the list differs from before.
    const QSharedPointer<App> unstored = m_model->add(missing, true);
    QCOMPARE(unstored->messages(), QStringList{kMissingFolderMessage.arg(missing)});
    QCOMPARE(added.count(), 2);
    QCOMPARE(added.at(1).at(0).toString(), missing);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(m_model->rowCount(), 4);

    m_model->removePath(QStringLiteral("/b"));
    QCOMPARE(removed.count(), 1);
    // Removing /b reports its own row 1, between /a and the temporary folder.
    QCOMPARE(removed.at(0).at(1).toInt(), 1);
    QCOMPARE(gone.count(), 1);
    QCOMPARE(changed.count(), 3);
    // An unknown path changes nothing and sends nothing, so removing twice is harmless.
    m_model->removePath(QStringLiteral("/nowhere"));
    QCOMPARE(gone.count(), 1);
    QCOMPARE(changed.count(), 3);

    m_model->remove(QStringLiteral("id.a"));
    QCOMPARE(gone.count(), 2);
    // The removal was asked for by id, but the signal names the path. Listeners always get the
    // path, whichever way the application was removed.
    QCOMPARE(gone.at(1).at(0).toString(), QStringLiteral("/a"));
    // The folder added by path has an empty name, because no list has described it yet.
    QCOMPARE(names(m_model->all()), (QStringList{QString(), QStringLiteral("Zed")}));

    // Running applications are replaced row by row, and an empty update leaves the integrations.
    removed.clear();
    inserted.clear();
    changed.clear();
    m_model->updateSecondary(QJsonArray{runningRecord(QStringLiteral("One"), QStringLiteral("one")),
                                        runningRecord(QStringLiteral("Two"), QStringLiteral("two"))});
    QCOMPARE(removed.count(), 1);
    // Two running applications arrive in a single rowsInserted signal that spans both rows, just
    // as the one before them left in a single rowsRemoved.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(m_model->rowCount(), 3);
    QCOMPARE(m_model->getByIndex(1)->status(), App::UNDEFINED_CONNECTION);
    m_model->updateSecondary(QJsonArray());
    QCOMPARE(m_model->rowCount(), 1);
    // One dataChanged for each updateSecondary() call, including the one that only removed rows.
    QCOMPARE(changed.count(), 2);
}

void TestAppModel::syncSignalOrder()
{
    // All signals write into one list, which shows their order across different signals. Separate
    // spies would give only counts.
    QStringList order;
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [&] { order << "modelAboutToBeReset"; });
    connect(m_model, &QAbstractItemModel::modelReset, this, [&] { order << "modelReset"; });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex&, int first) { order << QStringLiteral("rowsInserted %1").arg(first); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this,
            [&](const QModelIndex&, int first) { order << QStringLiteral("rowsRemoved %1").arg(first); });
    // The row signal has to be picked from the base class by its full parameter list, because
    // AppModel's own dataChanged hides it.
    connect(m_model, qOverload<const QModelIndex&, const QModelIndex&, const QVector<int>&>(&QAbstractItemModel::dataChanged),
            this, [&](const QModelIndex& first, const QModelIndex& last) {
                order << QStringLiteral("rows changed %1-%2").arg(first.row()).arg(last.row());
            });
    connect(m_model, &AppModel::dataChanged, this, [&](const QList<QSharedPointer<App>>& all) {
        order << QStringLiteral("dataChanged %1").arg(all.size());
    });
    connect(m_model, &AppModel::dataSyncComplete, this, [&](const QList<QSharedPointer<App>>& all) {
        order << QStringLiteral("dataSyncComplete %1").arg(all.size());
    });
    // The folder exists but no list names it, so it can get a row only through its bundle error.
    QTemporaryDir folder;

    // Rows come and go one by one (the placeholder goes, the listed folder and the unlisted one of
    // the bundle error that exists come), then the rows that stayed are told to show new values.
    m_model->sync({record(QStringLiteral("/a"), QStringLiteral("id.a"), QStringLiteral("Ant"))},
                  {{folder.path(), QStringList{QStringLiteral("broken")}}});
    // The placeholder leaves row 0 first, then "/a" enters at 0 and the folder at 1. The two list
    // signals come last, when the rows are final, so a handler may read the model.
    QCOMPARE(order, (QStringList{"rowsRemoved 0", "rowsInserted 0", "rowsInserted 1", "rows changed 0-1",
                                 "dataChanged 2", "dataSyncComplete 2"}));

    // The same rows renamed: no row moves.
    order.clear();
    // Row identity is the path. A new name under the same path is therefore a change of values,
    // not a removal and an insertion.
    m_model->sync({record(QStringLiteral("/a"), QStringLiteral("id.a"), QStringLiteral("Antelope"))},
                  {{folder.path(), QStringList{QStringLiteral("broken")}}});
    QCOMPARE(order, (QStringList{"rows changed 0-1", "dataChanged 2", "dataSyncComplete 2"}));

    // A list that changes many rows resets the model once instead.
    order.clear();
    QVariantList many;
    // The index is padded to three digits so that path order is also number order. Unpadded,
    // "/many/10" would sort before "/many/2" and row 99 would not be the last integration.
    for (int i = 0; i < 100; ++i)
        many << record(QStringLiteral("/many/%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("id.%1").arg(i),
                       QStringLiteral("Many %1").arg(i));
    m_model->sync(many, {});
    // Two rows go and a hundred come, which would mean a long run of row signals. One reset takes
    // their place, and the two list signals follow as usual.
    QCOMPARE(order, (QStringList{"modelAboutToBeReset", "modelReset", "dataChanged 100", "dataSyncComplete 100"}));
    QCOMPARE(m_model->rowCount(), 100);
    QCOMPARE(m_model->name(99), QStringLiteral("Many 99"));

    // A list longer than any desktop's is cut, and so is what package errors would add to it.
    many.clear();
    // Indices run from 0 to 1004, padded to four digits. The first thousand stay, so "/long/0999"
    // is found and "/long/1000" is not.
    for (int i = 0; i < AppModel::MAX_INTEGRATIONS + 5; ++i)
        many << record(QStringLiteral("/long/%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("id.%1").arg(i),
                       QStringLiteral("Long %1").arg(i));
    // Created only now, so the count of log lines below concerns the overlong list alone.
    LogTail log;
    m_model->sync(many, {{folder.path(), QStringList{QStringLiteral("broken")}}});
    // The folder with the bundle error exists and would normally get a row, but the list is
    // already full.
    QCOMPARE(m_model->rowCount(), AppModel::MAX_INTEGRATIONS);
    QVERIFY(m_model->getByPath(QStringLiteral("/long/0999")));
    QVERIFY(!m_model->getByPath(QStringLiteral("/long/1000")));
    // 1005 listed less 1000 kept leaves 5. The cut is reported once, not for each integration left
    // out.
    QCOMPARE(log.lines().filter(QStringLiteral("5 more integrations than 1000 left out")).size(), 1);
}

void TestAppModel::syncSkipsElementsWithoutMapOrPath()
{
    QVariantMap numberedId = record(QStringLiteral("/n"), QString(), QStringLiteral("Numbered"));
    // Replaces the text id by a number. The application is kept, and its id reads as the text "7".
    numberedId.insert(QStringLiteral("id"), 7);
    LogTail log;
    m_model->sync({QStringLiteral("not an application"),
                   record(QString(), QStringLiteral("id.nopath"), QStringLiteral("No path")),
                   numberedId,
                   record(QStringLiteral("/e"), QString(), QStringLiteral("Universal"))},
                  {});

    // The placeholder under the empty path is gone, and nothing took its place.
    QCOMPARE(names(m_model->all()), (QStringList{"Universal", "Numbered"}));
    QCOMPARE(m_model->getByPath(QStringLiteral("/n"))->id(), QStringLiteral("7"));
    // The default is whichever integration has the empty id, wherever its folder is. Looking up
    // the empty id leads to the same object.
    QCOMPARE(m_model->getSharedDefault()->path(), QStringLiteral("/e"));
    QCOMPARE(m_model->getById(QString()), m_model->getSharedDefault());
    QCOMPARE(log.lines(), (QStringList{"Warning: AppModel::sync Received invalid Brenix app (not a map",
                                       "Warning: AppModel::sync Received invalid Brenix app with no valid path or id",
                                       "Warning: AppModel::sync Received invalid Brenix app with no valid path or id"}));

    // A list of thousands of broken elements, as the service's JSON objects: a few lines and a count.
    QVariantList broken;
    // Odd indices give plain numbers and even ones JSON objects without a path, so both kinds of
    // broken element are mixed.
    for (int i = 0; i < 5000; ++i)
        broken << (i % 2 ? QVariant(i) : QVariant(QJsonObject{{"name", "no path"}}));
    // The one usable element comes last: skipping 5000 broken ones must not end the loop early. It
    // is a JSON object, which has to be read like a map.
    broken << QVariant(QJsonObject{{"path", "/j"}, {"id", "id.j"}, {"name", "From JSON"}});
    log.reset();
    m_model->sync(broken, {});
    QCOMPARE(m_model->getByPath(QStringLiteral("/j"))->name(), QStringLiteral("From JSON"));
    // Ten warnings and one closing line. The closing line counts the rest: 5000 less 10 is 4990.
    QCOMPARE(log.lines().size(), 11);
    QCOMPARE(log.lines().last(), QStringLiteral("Warning: AppModel::sync 4990 more invalid apps not logged"));
}

void TestAppModel::bundleErrors()
{
    QTemporaryDir listed;
    QTemporaryDir unlisted;
    // Lies inside a fresh temporary folder, so it is certain not to exist.
    const QString missing = unlisted.filePath(QStringLiteral("missing"));
    QSignalSpy added(m_model, &AppModel::appAdded);

    // Three kinds of error: for a listed folder, for an existing folder that is not listed, and
    // for a folder that is gone. As with keys, the texts may come as a QStringList or a
    // QVariantList.
    m_model->sync({record(listed.path(), QStringLiteral("id.listed"), QStringLiteral("Listed"))},
                  {{listed.path(), QStringList{QStringLiteral("bad manifest")}},
                   {unlisted.path(), QVariantList{QStringLiteral("no manifest"), QStringLiteral("no icon")}},
                   {missing, QStringList{QStringLiteral("gone")}}});

    // The listed folder and the unlisted one have rows. The missing one is dropped along with its
    // error, since there is nothing left to show it for.
    QCOMPARE(m_model->rowCount(), 2);
    QCOMPARE(m_model->getByPath(listed.path())->messages(), QStringList{QStringLiteral("bad manifest")});
    const QSharedPointer<App> errorOnly = m_model->getByPath(unlisted.path());
    QVERIFY(errorOnly);
    // The row has only a path and its errors, as no record supplied a name.
    QCOMPARE(errorOnly->name(), QString());
    QCOMPARE(m_model->index(m_model->all().indexOf(errorOnly)).data(AppModel::StatusMessageRole).toString(),
             QStringLiteral("no manifest\nno icon"));
    QCOMPARE(m_model->getByPath(missing), QSharedPointer<App>());
    // appAdded belongs to add(). Folders that sync() brings in, even for their errors alone, do
    // not send it.
    QCOMPARE(added.count(), 0);

    // The next update without errors clears them: its objects are new.
    m_model->sync({record(listed.path(), QStringLiteral("id.listed"), QStringLiteral("Listed"))}, {});
    // The unlisted folder had its row only because of the error, so the row leaves together with
    // the error.
    QCOMPARE(m_model->rowCount(), 1);
    QVERIFY(m_model->getByPath(listed.path())->valid());
}

void TestAppModel::emptyListLeavesNoDefault()
{
    // Added before the empty list, to show that sync() replaces integrations and leaves running
    // applications alone.
    m_model->updateSecondary(QJsonArray{runningRecord(QStringLiteral("Zed"), QStringLiteral("zed"))});
    m_model->sync({}, {});
    QCOMPARE(m_model->rowCount(), 1);
    // No integration with an empty id is left, and a running application does not step in. Lookups
    // that otherwise end at the default then return null, so callers have to check.
    QCOMPARE(m_model->getSharedDefault(), QSharedPointer<App>());
    QCOMPARE(m_model->getDefault(), nullptr);
    QCOMPARE(m_model->getByKey(QString()), QSharedPointer<App>());
    // An empty list of identifiers is one of those lookups, just like an empty key.
    QCOMPARE(m_model->getByProcessIdentifiers(QStringLiteral("x"), {}), QSharedPointer<App>());
}

void TestAppModel::listedIntegrationsKeepTheirObjects()
{
    const QVariantList list{record(QStringLiteral("/a"), QStringLiteral("id.a"), QStringLiteral("Ant"))};
    m_model->sync(list, {});
    // QPointer does not keep the object alive and turns null when it is deleted. A shared pointer
    // held here would prevent the deletion that is tested below.
    QPointer<App> first = m_model->getById(QStringLiteral("id.a")).data();
    // Listed again, changed or not, it keeps its object (and whatever QML holds of it).
    m_model->sync(list, {});
    QCOMPARE(m_model->getById(QStringLiteral("id.a")).data(), first.data());
    m_model->sync({record(QStringLiteral("/a"), QStringLiteral("id.a"), QStringLiteral("Anteater"))}, {});
    QCOMPARE(m_model->getById(QStringLiteral("id.a")).data(), first.data());
    // The existing object takes over the new values, so an old pointer shows the new name.
    QCOMPARE(first->name(), QStringLiteral("Anteater"));
    // Bundle errors of one list are not those of the next.
    m_model->sync(list, {{QStringLiteral("/a"), QStringList{QStringLiteral("broken")}}});
    QCOMPARE(first->messages(), QStringList{QStringLiteral("broken")});
    m_model->sync(list, {});
    QCOMPARE(first->messages(), m_model->getById(QStringLiteral("id.a"))->messages());
    QVERIFY(!first->messages().contains(QStringLiteral("broken")));

    // No longer listed, it is freed.
    m_model->sync({record(QStringLiteral("/b"), QStringLiteral("id.b"), QStringLiteral("Bee"))}, {});
    // Completes a release made through deleteLater(), which would otherwise wait for an event
    // loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    m_model->sync(list, {});

    // A caller that holds an application keeps it past the model.
    const QSharedPointer<App> held = m_model->getById(QStringLiteral("id.a"));
    delete m_model;
    // Without this, cleanup() would delete the model a second time. Deleting null does nothing,
    // and its check of the static pointer still holds.
    m_model = nullptr;
    QCOMPARE(held->name(), QStringLiteral("Ant"));
}

// Every applications update restores the quick-start filters of every integration from the
// preferences: that writes nothing, and the user's changes reach the settings file together, never
// inside the call that made them.
void TestAppModel::updatesOfManyIntegrationsStoreNoFilters()
{
    // As many integrations as the model accepts, so a write for each one would be easy to notice.
    const int count = AppModel::MAX_INTEGRATIONS;
    const auto id = [](int k) { return QStringLiteral("com.integration%1").arg(k); };
    QVariantMap tags;
    for (int k = 0; k < count; ++k)
        tags.insert(id(k), QVariantList{QStringLiteral("Develop")});
    // The dial numbers are stored once for all integrations, while the tags above are stored under
    // each integration's id.
    const QVariantMap nums{{QStringLiteral("dial"), QVariantList{3}}};
    // Writes still pending from earlier tests must land now, or they would change the file after
    // its stamp is taken.
    SettingsWriter::getInstance()->flush();
    {
        // The inner block ends the life of this QSettings object, and its destructor writes the
        // values out before the stamp is taken.
        QSettings settings;
        settings.setValue(QStringLiteral("qsTags"), tags);
        settings.setValue(QStringLiteral("qsModuleNums"), nums);
    }
    // Deleted and created again so that the preferences start from the values just stored, not
    // from those read earlier.
    delete UserPreferences::_instance;
    UserPreferences::getInstance();

    // The generation becomes part of each name, so every sync() meets changed records and cannot
    // pass because nothing was new.
    const auto update = [&](const QString& generation) {
        QVariantList list;
        for (int k = 0; k < count; ++k) {
            const QString path = QStringLiteral("/apps/integration%1").arg(k);
            const QVariantMap quickStart{{QStringLiteral("title"), QStringLiteral("Develop")},
                                         {QStringLiteral("location"), QString(path + QStringLiteral("/develop.vellacor"))},
                                         {QStringLiteral("tags"), QVariantList{QStringLiteral("Develop")}}};
            list.append(record(path, id(k), QStringLiteral("Integration %1 ").arg(k) + generation,
                               {{QStringLiteral("profiles"), QVariantList{quickStart}}}));
        }
        return list;
    };
    const QPair<qulonglong, qlonglong> stored = settingsFileStamp();
    m_model->sync(update(QStringLiteral("a")), {});
    m_model->sync(update(QStringLiteral("b")), {});
    // A write that the updates had queued would reach the file here. Comparing without the flush
    // could miss it.
    SettingsWriter::getInstance()->flush();
    QCOMPARE(settingsFileStamp(), stored);
    // The last integration, number 999, stands for all. The raw pointer stays usable through the
    // last sync() because a listed integration keeps its object.
    QuickStartFilters* filters = m_model->getByKey(id(count - 1))->getQuickStartFilters();
    QCOMPARE(filters->activeTags(), QVariantList{QStringLiteral("Develop")});
    // The value 3 comes from the stored preferences, as the records mention no dials.
    QCOMPARE(filters->dials(), QVariantList{3});

    // The user's choices of a moment: none is written at once, all of them in one write.
    for (int n = 1; n <= 20; ++n)
        filters->setValidModuleNums({{QStringLiteral("dial"), QVariantList{n}}});
    // Switches off the only active tag of this integration, which leaves an empty list under its
    // id.
    filters->setTagActivity(id(count - 1), false, QStringLiteral("Develop"));
    QCOMPARE(settingsFileStamp(), stored);
    SettingsWriter::getInstance()->flush();
    QVERIFY(settingsFileStamp() != stored);
    // Twenty values were set in a row and only the last, 20, is stored.
    QCOMPARE(QSettings().value(QStringLiteral("qsModuleNums")).toMap(), (QVariantMap{{"dial", QVariantList{20}}}));
    QVERIFY(QSettings().value(QStringLiteral("qsTags")).toMap().value(id(count - 1)).toList().isEmpty());
    // The next update restores them again, and writes nothing.
    const QPair<qulonglong, qlonglong> written = settingsFileStamp();
    m_model->sync(update(QStringLiteral("c")), {});
    SettingsWriter::getInstance()->flush();
    QCOMPARE(settingsFileStamp(), written);
    // The update restores the user's 20 and not the 3 that was in the file at the start.
    QCOMPARE(filters->dials(), QVariantList{20});
}

void TestAppModel::openBundleOpensOnlyFolders()
{
    // Receives the folders that openBundle hands to the desktop.
    UrlRecorder opened({QStringLiteral("file")});
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("run.sh"));
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(file).open(QIODevice::WriteOnly);

    QVERIFY(!m_model->openBundle(file));
    QVERIFY(!m_model->openBundle(folder.filePath(QStringLiteral("missing"))));
    QVERIFY(m_model->openBundle(folder.path()));
    // One URL for three calls: the refused file and the missing path never reached the desktop,
    // whatever openBundle() returned.
    QCOMPARE(opened.opened, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
}

void TestAppModel::qmlReadsTheApplications()
{
    fillStandardList();
    QQmlEngine engine;
    LocalOnlyNetworkAccess::install(&engine);
    engine.rootContext()->setContextProperty(QStringLiteral("AppModel"), m_model);
    // Works only if each element of the list reaches JavaScript as an object with readable
    // properties. An opaque value would give no names.
    QQmlExpression names(engine.rootContext(), nullptr,
                         QStringLiteral("AppModel.all.map(function(app) { return app.name }).join(',')"));
    QCOMPARE(names.evaluate().toString(), QStringLiteral("Photo,Universal,Notes"));
    QQmlExpression defaultName(engine.rootContext(), nullptr, QStringLiteral("AppModel.getDefault().name"));
    QCOMPARE(defaultName.evaluate().toString(), QStringLiteral("Universal"));
    // QML collected nothing it was handed.
    engine.collectGarbage();
    // Collected objects that belong to JavaScript are deleted later through posted events.
    // Delivering these now would expose a wrong ownership in the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_model->getByIndex(2)->name(), QStringLiteral("Notes"));
}

void TestAppModel::qmlReadsTheSignalledApplications()
{
    // The lists of dataChanged and dataSyncComplete reach QML handlers as application objects.
    QQmlEngine engine;
    LocalOnlyNetworkAccess::install(&engine);
    engine.rootContext()->setContextProperty(QStringLiteral("AppModel"), m_model);
    QQmlComponent component(&engine);
    // Connections sits in a property because QtObject has no default property to take child
    // objects.
    component.setData("import QtQml 2.15\n"
                      "QtObject {\n"
                      "  property string changed\n"
                      "  property string synced\n"
                      "  property var connections: Connections {\n"
                      "    target: AppModel\n"
                      "    function onDataChanged(all) { changed = all.map(function(app) { return app.name }).join(',') }\n"
                      "    function onDataSyncComplete(all) { synced = all[0].name + ',' + all.length }\n"
                      "  }\n"
                      "}\n",
                      QUrl());
    QScopedPointer<QObject> root(component.create());
    // create() returns null when the QML text has an error, and the component's message then
    // explains the failure.
    QVERIFY2(root, qPrintable(component.errorString()));
    // Must follow the creation of the component, since signals sent before its handlers are
    // connected are lost.
    fillStandardList();
    // The text left by the last dataChanged, the one from updateSecondary(), hence all three
    // names.
    QCOMPARE(root->property("changed").toString(), QStringLiteral("Photo,Universal,Notes"));
    // Still two applications: only sync() sends dataSyncComplete, and it ran before the running
    // application was added.
    QCOMPARE(root->property("synced").toString(), QStringLiteral("Photo,2"));
}

FABRANE_TEST_MAIN(TestAppModel)
#include "tst_appmodel.moc"
