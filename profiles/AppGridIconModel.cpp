/*
 * Builds the application grid's rows from AppModel: the applications whose names match the search,
 * plus up to two promotional tiles, in one sorted list. rowsFor computes that list without
 * touching the stored rows. The constructor, setSearchString and onAppsChanged then put the result
 * into m_rows inside a model reset. The search text is kept, so that an update of the application
 * list filters by the same words.
 */
#include "profiles/AppGridIconModel.h"

#include "profiles/AppModel.h"
#include "shell/Logger.h"

#include "BuildSettings.h"

#include <QHash>
#include <QQmlEngine>

#include <algorithm>

namespace {

// The integrations that make a promotional tile pointless, and the running editor process that is
// the engine's own and no application to make a profile for.
const QString kGameEngineIntegrationId = QStringLiteral("com.epicgames.ue4editor");
const QString kVideoEditorIntegrationId = QStringLiteral("org.latenitefilms.CommandPost.FinalCutPro");
const QString kGameEngineEditorId = QStringLiteral("UE4Editor");
// Brings both slashes of the joined address: gameEngineLink puts the marketplace setting directly
// before it and the product id directly after it.
const QString kMarketplaceProductPath = QStringLiteral("/marketplace/en-US/product/");

const QHash<QString, int>& adobeAppOrder()
{
    static const QHash<QString, int> order{
        {QStringLiteral("com.adobe.lightroom"), 1},   {QStringLiteral("com.adobe.photoshop"), 2},
        {QStringLiteral("com.adobe.premierepro"), 3}, {QStringLiteral("com.adobe.aftereffects"), 4},
        {QStringLiteral("com.adobe.audition"), 5},    {QStringLiteral("com.adobe.illustrator"), 6},
        {QStringLiteral("com.adobe.indesign"), 7},    {QStringLiteral("com.adobe.characteranimator"), 8},
    };
    return order;
}

// A tile is owned by the rows alone; QML only reads it through the "app" role.
QSharedPointer<App> makeTile(const QString& title, const QString& description, const QString& icon,
                             const QString& link)
{
    auto* tile = new App(title, description, icon, link);
    // The tile has no parent, so without this the QML engine could collect it while the shared
    // pointer still counts on it.
    QQmlEngine::setObjectOwnership(tile, QQmlEngine::CppOwnership);
    return QSharedPointer<App>(tile);
}

} // namespace

AppGridIconModel* AppGridIconModel::_instance = nullptr;

QString AppGridIconModel::gameEngineLink()
{
    return QStringLiteral(FABRANE_GAME_ENGINE_MARKETPLACE) + kMarketplaceProductPath
           + QStringLiteral(FABRANE_GAME_ENGINE_PRODUCT_ID);
}

QString AppGridIconModel::videoEditorLink()
{
    return QStringLiteral(FABRANE_VIDEO_EDITOR_BRIDGE_HOME);
}

bool appLessThan(QSharedPointer<App> a, QSharedPointer<App> b)
{
    // Testing `a` first matters: for two empty ids the answer is false in both directions, as
    // std::sort requires. With the tests swapped, each would claim to come before the other.
    if (a->id().isEmpty())
        return false;
    if (b->id().isEmpty())
        return true;
    const QHash<QString, int>& order = adobeAppOrder();
    const auto rankA = order.constFind(a->id());
    const auto rankB = order.constFind(b->id());
    // Photoshop (2) against Illustrator (6) gives true, whatever their names are.
    if (rankA != order.constEnd() && rankB != order.constEnd())
        return *rankA < *rankB;
    if (rankA != order.constEnd())
        return true;
    if (rankB != order.constEnd())
        return false;
    // This comparison is case-sensitive, unlike the search: "Zed" comes before "ableton".
    return a->name() < b->name();
}

AppGridIconModel::AppGridIconModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_gameEngineTile(makeTile(
          tr("Now Available:<br></br> Unreal Engine"),
          tr("Vellacor + Unreal Engine integration now available. <b>Click to view </b> on the Epic Games store"),
          QStringLiteral(":/img/icons/UE.png"), gameEngineLink()))
    , m_videoEditorTile(makeTile(tr("Now Available:<br></br> Final Cut Pro"),
                                 tr("The Vellacor + Final Cut Pro integration is now available, powered by "
                                    "CommandPost. <b>Click to learn more</b>"),
                                 QStringLiteral(":/img/icons/cPost.png"), videoEditorLink()))
{
    connect(AppModel::getInstance(), &AppModel::dataChanged, this, &AppGridIconModel::onAppsChanged);
    beginResetModel();
    // AppModel may have announced its applications before the connection above existed, so the
    // first rows are read directly. The empty text is contained in every name and hides nothing.
    filter(QString());
    endResetModel();
}

int AppGridIconModel::rowCount(const QModelIndex& parent) const
{
    // A list: valid parents have no children (item views and the model tester rely on that).
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant AppGridIconModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    switch (role) {
    case AppRole:
        // A plain pointer for QML; the shared pointer in m_rows keeps the object alive while the
        // row exists.
        return QVariant::fromValue(m_rows.at(index.row()).data());
    case IsBetaRole:
    case IsAvailableInBetaOnlyRole:
        return false;
    default:
        return {};
    }
}

QHash<int, QByteArray> AppGridIconModel::roleNames() const
{
    return {{AppRole, "app"}, {IsBetaRole, "isBeta"}, {IsAvailableInBetaOnlyRole, "isAvailableInBetaOnly"}};
}

void AppGridIconModel::setSearchString(QString text)
{
    m_searchString = std::move(text);
    beginResetModel();
    filter(m_searchString);
    endResetModel();
    // Sent after the reset, so that a receiver already finds the rows for the new text.
    emit searchStringChanged();
}

void AppGridIconModel::onAppsChanged(const QList<QSharedPointer<App>>& apps)
{
    Q_UNUSED(apps)
    // The rows hold the applications themselves, which notify their own changes: a list that only
    // changed what the applications show keeps the rows, and the grid keeps its items.
    const QList<QSharedPointer<App>> rows = rowsFor(m_searchString);
    // Shared pointers compare by address, so a renamed application counts as the same row unless
    // its new name moves it or changes whether it matches.
    if (rows == m_rows)
        return;
    Logger::getStream() << Logger::INFO << "AppGridIconModel::onAppsChanged updating from AppModel" << Qt::endl;
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void AppGridIconModel::filter(QString search)
{
    m_rows = rowsFor(search);
}

QList<QSharedPointer<App>> AppGridIconModel::rowsFor(const QString& search) const
{
    QList<QSharedPointer<App>> rows;
    bool offerGameEngine = true;
    bool offerVideoEditor = true;
    const QString needle = search.toLower();
    const QList<QSharedPointer<App>> apps = AppModel::getInstance()->all();
    for (const QSharedPointer<App>& app : apps) {
        if (app->name().toLower().contains(needle) && app->id() != kGameEngineEditorId)
            rows.append(app);
        // Checked apart from the name filter: an installed integration that the search hides must
        // still suppress its tile.
        if (app->id() == kGameEngineIntegrationId)
            offerGameEngine = false;
        if (app->id() == kVideoEditorIntegrationId)
            offerVideoEditor = false;
    }
    // The tiles ignore the search text. With neither integration known, a search for "photoshop"
    // yields the matching applications followed by both tiles, and a search without matches still
    // yields the two tiles.
    if (offerGameEngine)
        rows.append(m_gameEngineTile);
    if (offerVideoEditor)
        rows.append(m_videoEditorTile);

    // AppModel lists integrations by path and then the running applications, so the grid order has
    // to be made here.
    std::sort(rows.begin(), rows.end(), appLessThan);
    return rows;
}
