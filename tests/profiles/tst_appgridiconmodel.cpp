/*
 * Checks which rows the grid shows, and in what order, as the shared application list and the
 * search text change. Each test starts from a list synced to empty, feeds applications into the
 * application model and reads the grid back as names in row order. The grid follows the
 * application model by its signals, so no test refreshes it by hand. Two tiles stand after the
 * applications until a matching integration rules them out.
 */
#include "TestEnvironment.h"

#include "profiles/AppGridIconModel.h"
#include "profiles/AppModel.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>

namespace {

QVariantMap record(const QString& id, const QString& name)
{
    return {{"path", QString(QStringLiteral("/apps/") + id)}, {"id", id}, {"name", name}};
}

// The names in row order, a tile shown as "tile:" and the start of its title's product name.
QStringList rows(const AppGridIconModel& grid)
{
    QStringList names;
    for (int row = 0; row < grid.rowCount(); ++row) {
        const App* app = grid.index(row).data(AppGridIconModel::AppRole).value<App*>();
        // Field 1 of section() is all the text after the first "</br> ", so a tile title without
        // that separator would come out as a bare "tile:".
        names.append(app->isDummy() ? QStringLiteral("tile:") + app->name().section(QStringLiteral("</br> "), 1)
                                    : app->name());
    }
    return names;
}

const QString kGameEngineTile = QStringLiteral("tile:Unreal Engine");
const QString kVideoEditorTile = QStringLiteral("tile:Final Cut Pro");

} // namespace

class TestAppGridIconModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tilesWithoutApplications();
    void order();
    void search_data();
    void search();
    void knownIntegrationsRuleOutTheirTiles();
    void searchSurvivesListChanges();
    void outOfRangeData();

private:
    AppModel* m_apps = nullptr;
    AppGridIconModel* m_grid = nullptr;
    QAbstractItemModelTester* m_tester = nullptr;
};

void TestAppGridIconModel::init()
{
    m_apps = AppModel::getInstance();
    // Two empty lists remove the application that a new model starts with. This happens before the
    // grid exists, so the grid begins with no application to show.
    m_apps->sync({}, {});
    m_grid = new AppGridIconModel();
    m_tester = new QAbstractItemModelTester(m_grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestAppGridIconModel::cleanup()
{
    // Dependents go first: the tester watches the grid, and the grid reads the application model.
    // Deleting the last one also lets the next init() start from a new instance.
    delete m_tester;
    delete m_grid;
    delete m_apps;
}

void TestAppGridIconModel::tilesWithoutApplications()
{
    QCOMPARE(rows(*m_grid).size(), 2);
    QVERIFY(rows(*m_grid).contains(kGameEngineTile) && rows(*m_grid).contains(kVideoEditorTile));

    QStringList links;
    for (int row = 0; row < 2; ++row) {
        const App* tile = m_grid->index(row).data(AppGridIconModel::AppRole).value<App*>();
        QVERIFY(!tile->dummyText().isEmpty());
        QCOMPARE(tile->id(), QString());
        links.append(tile->dummyUrl());
    }
    QVERIFY(links.contains(AppGridIconModel::videoEditorLink()));
    QVERIFY(links.contains(AppGridIconModel::gameEngineLink()));
    QVERIFY(QRegularExpression(QStringLiteral("^https?://[^/]+/marketplace/en-US/product/[0-9a-f]{32}$"))
                .match(AppGridIconModel::gameEngineLink())
                .hasMatch());
}

void TestAppGridIconModel::order()
{
    QSignalSpy resets(m_grid, &QAbstractItemModel::modelReset);
    // The names work against the ranking: by name alone the one starting with "A " would lead, yet
    // it comes third.
    m_apps->sync({record("x.zeta", "Zeta"), record("com.adobe.photoshop", "Photoshop"), record("x.beta", "beta"),
                  record("com.adobe.premierepro", "A Premiere"), record("com.adobe.lightroom", "Lightroom")},
                 {});
    // Rebuilt once by the list's own dataChanged.
    QCOMPARE(resets.count(), 1);
    // The second record gets no row among the applications, where code units would place it
    // between "Anvil" and "Zeta". As a running application it does not remove the game engine's
    // tile either.
    m_apps->updateSecondary(QJsonArray{QJsonObject{{"title", "Anvil"}, {"executableName", "anvil"}},
                                       QJsonObject{{"title", "UE4Editor"}, {"executableName", "UE4Editor"}}});

    // Ranked Adobe applications first whatever their names, then names by code unit, tiles last.
    const QStringList shown = rows(*m_grid);
    QCOMPARE(shown.mid(0, 6), (QStringList{"Lightroom", "Photoshop", "A Premiere", "Anvil", "Zeta", "beta"}));
    QCOMPARE(shown.size(), 8);
    QVERIFY(shown.contains(kGameEngineTile));
}

void TestAppGridIconModel::search_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("capitals") << "PHOTO" << QStringList{"Photoshop", kVideoEditorTile, kGameEngineTile};
    QTest::newRow("no name") << "xyz" << QStringList{kVideoEditorTile, kGameEngineTile};
    QTest::newRow("empty") << "" << QStringList{"Lightroom", "Photoshop", kVideoEditorTile, kGameEngineTile};
}

void TestAppGridIconModel::search()
{
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    m_apps->sync({record("com.adobe.photoshop", "Photoshop"), record("com.adobe.lightroom", "Lightroom")}, {});

    m_grid->setSearchString(search);
    // The sort below needs at least two rows, which the tiles provide for every search here. It
    // puts "tile:F" before "tile:U", the order that the data rows expect.
    QStringList shown = rows(*m_grid);
    // The two tiles share the place after all applications, in no particular order.
    std::sort(shown.end() - 2, shown.end());
    QCOMPARE(shown, expected);
}

void TestAppGridIconModel::knownIntegrationsRuleOutTheirTiles()
{
    m_apps->sync({record("com.epicgames.ue4editor", "Unreal Engine"),
                  record("org.latenitefilms.CommandPost.FinalCutPro", "Final Cut Pro")},
                 {});
    // Exactly two rows, so both tiles are gone. The records were sent in the opposite order, and
    // the names sort them.
    QCOMPARE(rows(*m_grid), (QStringList{"Final Cut Pro", "Unreal Engine"}));
    // Also while the search hides them.
    m_grid->setSearchString(QStringLiteral("xyz"));
    QCOMPARE(rows(*m_grid), QStringList());
}

void TestAppGridIconModel::searchSurvivesListChanges()
{
    QSignalSpy searchChanged(m_grid, &AppGridIconModel::searchStringChanged);
    m_grid->setSearchString(QStringLiteral("ab"));
    m_grid->setSearchString(QStringLiteral("ab"));
    // Setting the same text again still signals, so a handler must not take the signal for a real
    // change.
    QCOMPARE(searchChanged.count(), 2);

    m_apps->sync({record("x.cab", "Cab"), record("x.dog", "Dog")}, {});
    QCOMPARE(rows(*m_grid).first(), QStringLiteral("Cab"));
    // "Cab" matches inside its name and "Dog" does not: one application and two tiles make 3.
    QCOMPARE(rows(*m_grid).size(), 3);
    QCOMPARE(m_grid->searchString(), QStringLiteral("ab"));
    QCOMPARE(m_grid->property("searchString").toString(), QStringLiteral("ab"));
}

void TestAppGridIconModel::outOfRangeData()
{
    // The model is asked directly, since QModelIndex::data() answers for an invalid index itself
    // and would never reach the model.
    QVERIFY(!m_grid->data(m_grid->index(0).sibling(-1, 0), AppGridIconModel::AppRole).isValid());
    QVERIFY(!m_grid->index(m_grid->rowCount()).data(AppGridIconModel::AppRole).isValid());
    QVERIFY(!m_grid->index(0).data(Qt::UserRole).isValid());
    // Row 0 is a tile here, as no application is listed. It answers the beta roles with false, not
    // with an invalid value.
    QCOMPARE(m_grid->index(0).data(AppGridIconModel::IsBetaRole), QVariant(false));
    QCOMPARE(m_grid->index(0).data(AppGridIconModel::IsAvailableInBetaOnlyRole), QVariant(false));
    QCOMPARE(m_grid->roleNames().values().size(), 3);
}

FABRANE_TEST_MAIN(TestAppGridIconModel)
#include "tst_appgridiconmodel.moc"
