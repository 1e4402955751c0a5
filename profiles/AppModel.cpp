#include "profiles/AppModel.h"

#include "profiles/IntegratedApp.h"
#include "profiles/RunningAppRecord.h"
#include "shell/Logger.h"
#include "shell/UserPreferences.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QQmlEngine>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <iterator>

namespace {

const QString kPathKey = QStringLiteral("path");
const QString kIdKey = QStringLiteral("id");
const QString kBuiltInKey = QStringLiteral("builtIn");
const QString kKeyNameKey = QStringLiteral("name");
const QString kKeyBundleKey = QStringLiteral("bundle");
// More row changes than this in one application list reset the model.
constexpr int kRowChangesWithoutReset = 32;

// Integrations are parented to the model, and QML may hold them between two updates: their last
// pointer defers the deletion to the event loop, so a binding that still reads one never sees it go.
void deleteLaterDeleter(App* app)
{
    app->deleteLater();
}

// Running applications and look-up applications have no parent. Without an explicit owner QML would
// take any of them that a Q_INVOKABLE hands out (getDefault, the accessors' sources) and collect it
// under the model's shared pointer.
QSharedPointer<App> heldByModel(App* app, void (*deleter)(App*) = nullptr)
{
    QQmlEngine::setObjectOwnership(app, QQmlEngine::CppOwnership);
    return deleter ? QSharedPointer<App>(app, deleter) : QSharedPointer<App>(app);
}

bool isMap(const QVariant& value)
{
    return value.userType() == QMetaType::QVariantMap || value.userType() == QMetaType::QVariantHash;
}

// An element of the service's application list: a map, or the JSON object it arrived as, which is
// converted only when it is taken.
bool isRecord(const QVariant& value)
{
    return value.userType() == QMetaType::QJsonObject || isMap(value);
}

QVariantMap recordOf(const QVariant& value)
{
    if (value.userType() == QMetaType::QJsonObject)
        return static_cast<const QJsonObject*>(value.constData())->toVariantMap();
    return value.toMap();
}

// Warnings about the elements of one application list; the rest are counted in one line.
constexpr int kSyncWarnings = 10;

// The cache key of a look-up application: the identifiers form a set, so their order is not part of it.
QString lookupKey(const QString& name, QStringList bundle)
{
    std::sort(bundle.begin(), bundle.end());
    bundle.erase(std::unique(bundle.begin(), bundle.end()), bundle.end());
    return name + QChar(0x1f) + bundle.join(QChar(0x1f));
}

// A field of a row's application for the QML accessors; the empty value for a row that has none.
template <typename T>
T fieldOf(const QSharedPointer<App>& app, T (App::*read)() const)
{
    return app ? (app.data()->*read)() : T();
}

} // namespace

const QString AppModel::DEFAULT_APP_NAME = QStringLiteral("Universal");

AppModel* AppModel::_instance = nullptr;

AppModel* AppModel::getInstance(QObject* parent)
{
    if (!_instance) {
        _instance = new AppModel(parent);
        // The assignments find applications' inputs and presets here.
        ApplicationLookup::install(_instance);
    }
    return _instance;
}

AppModel::AppModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // getDefault() hands QML an App*, also before (or without) App's registration as a QML type.
    qRegisterMetaType<App*>("App*");
    qRegisterMetaType<QSharedPointer<App>>("QSharedPointer<App>");
    qRegisterMetaType<QList<QSharedPointer<App>>>("QList<QSharedPointer<App>>");
    AppList::registerMetaType();

    // The placeholder until the service's first list; its empty path leaves it invalid.
    const QSharedPointer<App> placeholder = makeIntegration(QString(), false);
    placeholder->setId(QString());
    placeholder->setName(tr("Universal"));
    _appsByPath.insert(QString(), placeholder);
}

AppModel::~AppModel()
{
    if (_instance == this)
        _instance = nullptr;
    ApplicationLookup::uninstall(this);
    _lookupApps.clear();
    _secondaryApps.clear();
    _appsByPath.clear();
    // Applications that callers still hold are theirs now: the QObject clean-up below must not
    // delete them under their shared pointers.
    for (App* app : findChildren<App*>(QString(), Qt::FindDirectChildrenOnly))
        app->setParent(nullptr);
}

QSharedPointer<App> AppModel::makeIntegration(const QString& path, bool builtIn)
{
    return heldByModel(new IntegratedApp(path, this, builtIn), deleteLaterDeleter);
}

QList<QSharedPointer<App>> AppModel::all() const
{
    QList<QSharedPointer<App>> rows = _appsByPath.values();
    rows.append(_secondaryApps);
    return rows;
}

QList<QObject*> AppModel::allObjects() const
{
    QList<QObject*> objects;
    for (const QSharedPointer<App>& app : all())
        objects.append(app.data());
    return objects;
}

namespace {

ApplicationLookup::Application lookedUp(const QSharedPointer<App>& app)
{
    ApplicationLookup::Application found;
    if (!app)
        return found;
    found.found = true;
    found.inputs = app->inputs();
    found.presetsForModuleType = [app](const QString& moduleType) { return app->presetsForModuleType(moduleType); };
    return found;
}

} // namespace

ApplicationLookup::Application AppModel::applicationById(const QString& id) const
{
    return lookedUp(getById(id));
}

ApplicationLookup::Application AppModel::defaultApplication() const
{
    return lookedUp(getSharedDefault());
}

QSharedPointer<App> AppModel::getSharedDefault() const
{
    for (auto it = _appsByPath.cbegin(); it != _appsByPath.cend(); ++it) {
        const QSharedPointer<App>& app = it.value();
        // The placeholder, the only application ever stored under the empty path, carries the
        // translated name: it stays the default in every language until the first list.
        if (app->id().isEmpty() && (app->name() == DEFAULT_APP_NAME || it.key().isEmpty()))
            return app;
    }
    return {};
}

App* AppModel::getDefault()
{
    return getSharedDefault().data();
}

QSharedPointer<App> AppModel::getById(const QString& id) const
{
    for (const QSharedPointer<App>& app : _appsByPath) {
        if (app->id() == id)
            return app;
    }
    return {};
}

QSharedPointer<App> AppModel::getByPath(const QString& path) const
{
    return _appsByPath.value(path);
}

QSharedPointer<App> AppModel::getSecondaryByExe(const QString& exe) const
{
    for (const QSharedPointer<App>& app : _secondaryApps) {
        if (app->executableName() == exe)
            return app;
    }
    return {};
}

QSharedPointer<App> AppModel::getByIndex(int index) const
{
    if (index < 0 || index >= rowCount())
        return {};
    if (index < _appsByPath.size())
        return *std::next(_appsByPath.cbegin(), index);
    return _secondaryApps.at(index - _appsByPath.size());
}

QSharedPointer<App> AppModel::getByKey(const QVariant& key)
{
    QVariant value = key;
    if (value.userType() == qMetaTypeId<QJSValue>()) {
        const QJSValue script = value.value<QJSValue>();
        if (script.isNull() || script.isUndefined())
            return {};
        value = script.toVariant();
    }

    if (!value.isValid() || value.userType() == QMetaType::Nullptr)
        return {};
    if (value.userType() == QMetaType::QString) {
        const QString text = value.toString();
        return text.isEmpty() ? getSharedDefault() : getById(text);
    }
    // Profiles from the service carry the key as a plain map, keys made in QML arrive as script
    // objects: both name the same application.
    if (isMap(value)) {
        const QVariantMap map = value.toMap();
        return getByProcessIdentifiers(map.value(kKeyNameKey).toString(), map.value(kKeyBundleKey).toStringList());
    }
    return getSharedDefault();
}

QSharedPointer<App> AppModel::getByProcessIdentifiers(const QString& name, const QStringList& bundle)
{
    if (bundle.isEmpty())
        return getSharedDefault();

    const QSet<QString> wanted(bundle.cbegin(), bundle.cend());
    for (const QSharedPointer<App>& app : all()) {
        const QStringList identifiers = app->processIdentifiers();
        if (std::any_of(identifiers.cbegin(), identifiers.cend(),
                        [&wanted](const QString& identifier) { return wanted.contains(identifier); }))
            return app;
    }

    // Profiles of an application that is neither an integration nor running still need an object
    // to show; the same key always gives the same one, and the rows do not change.
    const QString cacheKey = lookupKey(name, bundle);
    QSharedPointer<App>& cached = _lookupApps[cacheKey];
    if (!cached) {
        auto* app = new App(this);
        app->setName(name);
        app->setProcessIdentifiers(bundle);
        app->setIsSecondary(true);
        cached = heldByModel(app, deleteLaterDeleter);
    }
    return cached;
}

bool AppModel::hasProcess(const QString& name) const
{
    const QList<QSharedPointer<App>> rows = all();
    return std::any_of(rows.cbegin(), rows.cend(), [&name](const QSharedPointer<App>& app) {
        return app->processIdentifiers().contains(name);
    });
}

int AppModel::rowOfPath(const QString& path) const
{
    return static_cast<int>(std::distance(_appsByPath.cbegin(), _appsByPath.lowerBound(path)));
}

QSharedPointer<App> AppModel::add(const QString& path, bool notify)
{
    const QSharedPointer<App> stored = _appsByPath.value(path);
    if (stored) {
        Logger::getStream() << Logger::INFO << "AppModel::add already has app at path " << path << Qt::endl;
        return stored;
    }

    const QSharedPointer<App> app = makeIntegration(path, false);
    if (app->valid())
        insertPath(path, app);
    if (notify)
        emit appAdded(app->path());
    emit dataChanged(AppList(all()));
    return app;
}

void AppModel::insertPath(const QString& path, const QSharedPointer<App>& app)
{
    if (_resetting) {
        _appsByPath.insert(path, app);
        return;
    }
    const int row = rowOfPath(path);
    beginInsertRows(QModelIndex(), row, row);
    _appsByPath.insert(path, app);
    endInsertRows();
}

void AppModel::takePath(const QString& path)
{
    if (_resetting) {
        _appsByPath.remove(path);
        return;
    }
    const int row = rowOfPath(path);
    beginRemoveRows(QModelIndex(), row, row);
    _appsByPath.remove(path);
    endRemoveRows();
}

void AppModel::serveIntegrationFolders()
{
    // The model tells the service about a new integration, which answers with a new list.
    UserPreferences::setIntegrationHandlers(
        [](const QString& folder) { return getInstance()->add(folder, true)->path(); },
        [](const QString& path) { getInstance()->removePath(path); });
}

void AppModel::removePath(const QString& path)
{
    if (!_appsByPath.contains(path))
        return;
    takePath(path);
    emit appRemoved(path);
    emit dataChanged(AppList(all()));
}

void AppModel::remove(const QString& id)
{
    bool removed = false;
    const QList<QString> paths = _appsByPath.keys();
    for (const QString& path : paths) {
        const QSharedPointer<App> app = _appsByPath.value(path);
        if (!app || app->id() != id)
            continue;
        takePath(path);
        emit appRemoved(path);
        removed = true;
    }
    if (removed)
        emit dataChanged(AppList(all()));
}

void AppModel::updateSecondary(const QJsonArray& apps)
{
    // A desktop has some dozens of windows: a longer list is cut, so that a damaged or hostile list
    // costs no more than what can be shown.
    if (apps.size() > MAX_RUNNING_APPS)
        Logger::getStream() << Logger::WARNING << "AppModel::updateSecondary " << apps.size()
                            << " running applications; only the first " << MAX_RUNNING_APPS << " are shown"
                            << Qt::endl;

    QStringList records;
    const int count = qMin(apps.size(), MAX_RUNNING_APPS);
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        const RunningAppRecord running = RunningAppRecord::fromJson(apps.at(i).toObject());
        records.append(QStringList{running.path, running.title, running.icon, running.executableName}.join(
            QChar::LineFeed));
    }
    if (records == _secondaryRecords)
        return;

    // A running application listed again keeps its object, and with it its icon.
    QMultiHash<QString, QSharedPointer<App>> previous;
    for (int i = 0; i < _secondaryApps.size(); ++i)
        previous.insert(_secondaryRecords.value(i), _secondaryApps.at(i));

    QList<QSharedPointer<App>> running;
    running.reserve(count);
    for (int i = 0; i < count; ++i) {
        QSharedPointer<App> app = previous.take(records.at(i));
        if (!app) {
            auto* made = new App(apps.at(i).toObject());
            made->setStatus(App::CONNECTED);
            made->setIsSecondary(true);
            app = heldByModel(made);
        }
        running.append(app);
    }

    const int first = _appsByPath.size();
    if (!_secondaryApps.isEmpty()) {
        beginRemoveRows(QModelIndex(), first, first + _secondaryApps.size() - 1);
        _secondaryApps.clear();
        _secondaryRecords.clear();
        endRemoveRows();
    }
    if (!running.isEmpty()) {
        beginInsertRows(QModelIndex(), first, first + running.size() - 1);
        _secondaryApps = running;
        _secondaryRecords = records;
        endInsertRows();
    }
    emit dataChanged(AppList(all()));
}

void AppModel::sync(QVariantList appsData, QVariantMap bundleErrors)
{
    QVariantList records;
    QSet<QString> listedPaths;
    QHash<QString, bool> builtInByPath;
    int cut = 0;
    // A list of thousands of broken elements writes a few lines and a count, not a line for each.
    int warnings = 0;
    for (const QVariant& element : appsData) {
        // An element without a map or a folder names no integration; taken as it is, it would make
        // an empty integration stand in for the default application under the empty path.
        if (!isRecord(element)) {
            if (++warnings <= kSyncWarnings)
                Logger::getStream() << Logger::WARNING << "AppModel::sync Received invalid Brenix app (not a map"
                                    << Qt::endl;
            continue;
        }
        // Past the bound only a path already taken counts; nothing else is converted.
        if (listedPaths.size() >= MAX_INTEGRATIONS && element.userType() == QMetaType::QJsonObject
            && !listedPaths.contains(static_cast<const QJsonObject*>(element.constData())->value(kPathKey).toString())) {
            ++cut;
            continue;
        }
        const QVariantMap record = recordOf(element);
        const QString path = record.value(kPathKey).toString();
        if (path.isEmpty() || record.value(kIdKey).userType() != QMetaType::QString) {
            if (++warnings <= kSyncWarnings)
                Logger::getStream() << Logger::WARNING
                                    << "AppModel::sync Received invalid Brenix app with no valid path or id" << Qt::endl;
            if (path.isEmpty())
                continue;
        }
        if (!listedPaths.contains(path) && listedPaths.size() >= MAX_INTEGRATIONS) {
            ++cut;
            continue;
        }
        builtInByPath.insert(path, record.value(kBuiltInKey).toBool());
        records.append(record);
        listedPaths.insert(path);
    }
    if (warnings > kSyncWarnings)
        Logger::getStream() << Logger::WARNING << "AppModel::sync " << warnings - kSyncWarnings
                            << " more invalid apps not logged" << Qt::endl;
    if (cut > 0)
        Logger::getStream() << Logger::WARNING << "AppModel::sync " << cut << " more integrations than "
                            << MAX_INTEGRATIONS << " left out" << Qt::endl;

    // Rows come and go one by one, so that the views keep the items of the integrations that stay
    // (a list that only renames an integration moves no row at all); a list that changes many rows
    // resets the model instead, which costs the views less than a signal per row.
    // An integration known only from a package error stays while the errors name it.
    const auto staysForErrors = [&bundleErrors](const QString& path, const QSharedPointer<App>& held) {
        return bundleErrors.contains(path) && !held->builtIn()
               && !static_cast<IntegratedApp*>(held.data())->recordApplied();
    };
    QList<QString> goingPaths;
    for (auto it = _appsByPath.cbegin(); it != _appsByPath.cend(); ++it) {
        if (!listedPaths.contains(it.key()) && !staysForErrors(it.key(), it.value()))
            goingPaths.append(it.key());
    }
    int rowChanges = goingPaths.size();
    for (const QString& path : qAsConst(listedPaths)) {
        const QSharedPointer<App> held = _appsByPath.value(path);
        rowChanges += !held ? 1 : held->builtIn() != builtInByPath.value(path, false) ? 2 : 0;
    }
    _resetting = rowChanges > kRowChangesWithoutReset;
    if (_resetting)
        beginResetModel();

    for (const QString& path : qAsConst(goingPaths))
        takePath(path);

    // An integration the list still holds keeps its object (and its icon, and whatever QML holds of
    // it); only a new one, or one that changed between built-in and added, gets a new object.
    for (const QString& path : qAsConst(listedPaths)) {
        const bool builtIn = builtInByPath.value(path, false);
        const QSharedPointer<App> held = _appsByPath.value(path);
        if (held && held->builtIn() == builtIn)
            continue;
        if (held)
            takePath(path);
        insertPath(path, makeIntegration(path, builtIn));
    }

    for (const QVariant& element : qAsConst(records)) {
        const QVariantMap record = element.toMap();
        const QString path = record.value(kPathKey).toString();
        const QSharedPointer<App> app = _appsByPath.value(path);
        if (!app) {
            Logger::getStream() << Logger::CRITICAL << "AppModel::sync cannot get app for path\"" << path
                                << "\". Please check the sync logic." << Qt::endl;
            continue;
        }
        auto* integration = static_cast<IntegratedApp*>(app.data());
        integration->sync(record);
        if (!bundleErrors.contains(path))
            integration->clearServiceMessages();
    }

    for (auto it = bundleErrors.cbegin(); it != bundleErrors.cend(); ++it) {
        const QStringList errors = it.value().toStringList();
        QSharedPointer<App> app = _appsByPath.value(it.key());
        if (!app) {
            if (_appsByPath.size() >= MAX_INTEGRATIONS)
                continue;
            app = makeIntegration(it.key(), false);
            if (!app->valid())
                continue;
            insertPath(it.key(), app);
        }
        app->setMessages(errors);
    }

    if (_resetting) {
        _resetting = false;
        endResetModel();
    } else if (!_appsByPath.isEmpty()) {
        // The rows that stayed may show other values now.
        emit QAbstractListModel::dataChanged(index(0), index(_appsByPath.size() - 1));
    }

    const QList<QSharedPointer<App>> rows = all();
    const AppList list(rows);
    emit dataChanged(list);
    emit dataSyncComplete(list);
}

QString AppModel::id(int row) const
{
    return fieldOf(getByIndex(row), &App::id);
}

QString AppModel::name(int row) const
{
    return fieldOf(getByIndex(row), &App::name);
}

QString AppModel::path(int row) const
{
    return fieldOf(getByIndex(row), &App::path);
}

bool AppModel::builtIn(int row) const
{
    return fieldOf(getByIndex(row), &App::builtIn);
}

bool AppModel::isSecondary(int row) const
{
    return fieldOf(getByIndex(row), &App::isSecondary);
}

bool AppModel::isSigned(int row) const
{
    return fieldOf(getByIndex(row), &App::isSigned);
}

bool AppModel::valid(int row) const
{
    return fieldOf(getByIndex(row), &App::valid);
}

QStringList AppModel::messages(int row) const
{
    return fieldOf(getByIndex(row), &App::messages);
}

void AppModel::requestSecondary()
{
    // The service answers with its running-applications update.
    emit serviceCommand(ServiceWire::GET, QJsonValue(QJsonArray{QStringLiteral("runningApps")}));
}

void AppModel::setAppStatus(const QString& id, bool connected)
{
    const QSharedPointer<App> app = getById(id);
    if (!app) {
        // The service reports the status of integrations message by message: a flood of unknown ones
        // writes a few lines a second and the count of the rest.
        if (_unknownStatusLines.admit())
            Logger::getStream() << Logger::WARNING << "Brenix::handleUpdate could not find app in app model with ID "
                                << id.left(128) << _unknownStatusLines.suppressedNote() << Qt::endl;
        return;
    }
    app->setStatus(connected ? App::CONNECTED : App::DISCONNECTED);
}

void AppModel::reload()
{
    emit requestReload();
}

void AppModel::clearCustom()
{
    emit requestClearCustom();
}

bool AppModel::openBundle(const QString& path)
{
    // The path comes from the views; handing anything but a folder to the desktop would open or run
    // a file.
    if (!QFileInfo(path).isDir()) {
        Logger::getStream() << Logger::WARNING << "AppModel::openBundle not a folder: " << path << Qt::endl;
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

int AppModel::rowCount(const QModelIndex& parent) const
{
    // A list: valid parents have no children (item views and the model tester rely on that).
    if (parent.isValid())
        return 0;
    return _appsByPath.size() + _secondaryApps.size();
}

QVariant AppModel::data(const QModelIndex& index, int role) const
{
    const QSharedPointer<App> app = getByIndex(index.row());
    if (!app || !index.isValid() || index.model() != this)
        return {};

    switch (role) {
    case IdRole:
        return app->id();
    case KeyRole:
        return app->key();
    case NameRole:
        return app->name();
    case PathRole:
        if (app->builtIn())
            return QString(QLatin1Char('<') + tr("built in") + QLatin1Char('>'));
        return app->path();
    case IconUrlRole:
        return app->viewIconUrl();
    case MessagesRole:
        return app->messages();
    case StatusMessageRole:
        return app->messages().join(QLatin1Char('\n'));
    case ConfigRole:
        return app->config();
    case InputsRole:
        return app->inputs();
    case ValidRole:
        return app->valid();
    case BuiltInRole:
        return app->builtIn();
    case IsSecondaryRole:
        return app->isSecondary();
    case IsSignedRole:
        return app->isSigned();
    case IsDummyRole:
        return app->isDummy();
    case DummyUrlRole:
        return app->dummyUrl();
    case DummyTextRole:
        return app->dummyText();
    default:
        return {};
    }
}

QHash<int, QByteArray> AppModel::roleNames() const
{
    return {
        {IdRole, "id"},
        {KeyRole, "key"},
        {NameRole, "name"},
        {PathRole, "path"},
        {IconUrlRole, "iconUrl"},
        {MessagesRole, "messages"},
        {StatusMessageRole, "statusMessage"},
        {ConfigRole, "config"},
        {InputsRole, "inputs"},
        {ValidRole, "valid"},
        {BuiltInRole, "builtIn"},
        {IsSecondaryRole, "isSecondary"},
        {IsSignedRole, "isSigned"},
        {IsDummyRole, "isDummy"},
        {DummyUrlRole, "dummyUrl"},
        {DummyTextRole, "dummyText"},
    };
}
