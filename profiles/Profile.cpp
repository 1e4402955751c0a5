#include "profiles/Profile.h"

#include "assignments/Assignment.h"
#include "profiles/App.h"
#include "profiles/AppModel.h"
#include "profiles/ProfileModel.h"
#include "servicelink/ModuleTypeTable.h"
#include "servicelink/QuorvelLayout.h"
#include "shell/Logger.h"
#include "shell/QuorvelDefinitions.h"
#include "shell/UserPreferences.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaMethod>
#include <QQmlEngine>

#include <cmath>

namespace {

const QString kPlaceholderPicture = QStringLiteral(":/img/icons/quorvel.png");
const QString kSubModuleSeparator = QStringLiteral("::");
const QString kCoreTypeName = QStringLiteral("core");

// Keys of the service's profile record.
const QString kIdKey = QStringLiteral("id");
const QString kAppKey = QStringLiteral("app");
const QString kTitleKey = QStringLiteral("title");
const QString kTagsKey = QStringLiteral("tags");
const QString kIconKey = QStringLiteral("icon");
const QString kImageKey = QStringLiteral("image");
const QString kLastActivatedKey = QStringLiteral("lastActivated");
const QString kFilenameKey = QStringLiteral("filename");
const QString kAssignmentsKey = QStringLiteral("assignments");

// The part of an application's name before its first blank: "Premiere Pro" gives "Premiere".
QString firstWord(const QString& name)
{
    return name.section(QLatin1Char(' '), 0, 0);
}

// An activation time of a record; 0 for a value that is no number or lies outside the 64-bit range.
qint64 timeOf(const QVariant& value)
{
    bool ok = false;
    const double ms = value.toDouble(&ok);
    constexpr double kLimit = 9.2e18;
    return ok && std::isfinite(ms) && std::fabs(ms) < kLimit ? static_cast<qint64>(ms) : 0;
}

// The picture of a profile without its own: one icon shared by every profile, so that opening many
// profiles does not read the file once per profile. Never destroyed: a picture it drew must not be
// freed after the application object.
const QIcon& placeholderPicture()
{
    static const QIcon* const picture = new QIcon(kPlaceholderPicture);
    return *picture;
}

QUrl fileUrl(const QString& path)
{
    return QUrl(QUrl::fromLocalFile(path).toString());
}

// The icon of the default application, or the generic one while the application list has none.
QUrl defaultAppIconUrl()
{
    const QSharedPointer<App> defaultApp = AppModel::getInstance()->getSharedDefault();
    return defaultApp ? defaultApp->iconUrl() : App::DEFAULT_ICON_URL;
}

// The uuid of the module a sub-module (a part of a triple module, a button of the newer core) belongs to.
QString moduleUuidOf(const QString& uuid)
{
    const int separator = uuid.indexOf(kSubModuleSeparator);
    return separator < 0 ? uuid : uuid.left(separator);
}

// The group a module's label is listed under in the share description; null for no group.
const char* shareGroup(int moduleType)
{
    const ModuleTypeEntry* entry = ModuleTypeTable::find(static_cast<QuorvelDefinitions::ModuleType>(moduleType));
    return entry ? entry->shareGroup : nullptr;
}

// Whether two records hold the same value under `key`, a missing member being the same only as a
// missing one. Records of one kind are compared without converting the member.
bool sameMember(const QVariant& a, const QVariant& b, const QString& key)
{
    const int type = a.userType();
    if (type == b.userType() && type == QMetaType::QJsonObject)
        return static_cast<const QJsonObject*>(a.constData())->value(key)
               == static_cast<const QJsonObject*>(b.constData())->value(key);
    if (type == b.userType() && type == QMetaType::QVariantMap) {
        const QVariantMap& first = *static_cast<const QVariantMap*>(a.constData());
        const QVariantMap& second = *static_cast<const QVariantMap*>(b.constData());
        const auto one = first.constFind(key);
        const auto other = second.constFind(key);
        if (one == first.constEnd() || other == second.constEnd())
            return (one == first.constEnd()) == (other == second.constEnd());
        return one.value() == other.value();
    }
    return Profile::recordMember(a, key) == Profile::recordMember(b, key);
}

// Assignment data held as a JSON object or as a map, as a map.
QVariantMap assignmentMap(const QVariant& data)
{
    if (data.userType() == QMetaType::QJsonObject)
        return static_cast<const QJsonObject*>(data.constData())->toVariantMap();
    return data.toMap();
}

} // namespace

const QSet<QString> Profile::ADOBE_EXTENSION_APP_IDS = {
    QStringLiteral("com.adobe.photoshop"), QStringLiteral("com.adobe.premierepro"),
    QStringLiteral("com.adobe.aftereffects"), QStringLiteral("com.adobe.audition"),
    QStringLiteral("com.adobe.illustrator"), QStringLiteral("com.adobe.indesign"),
    QStringLiteral("com.adobe.premiererush"),
};

Profile::Profile(QString id, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_iconPicture(placeholderPicture())
    , m_imagePicture(placeholderPicture())
    , m_appKey(QStringLiteral(""))
    , m_lastActivated(QDateTime::currentMSecsSinceEpoch())
{
    connect(QuorvelLayout::getInstance(), &QuorvelLayout::layoutModelUpdated, this, &Profile::refreshAssignments);

    UserPreferences* preferences = UserPreferences::getInstance();
    updateQSPanelVisibility(preferences->showQuickMap());
    connect(preferences, &UserPreferences::showQuickMapChanged, this, &Profile::updateQSPanelVisibility);

    // Reloading or clearing the integrations may give the profile's application a new object; the
    // old one goes, and a page bound to it would lose its mode and status buttons.
    m_shownApp = rawApp();
    m_shownDefaultApp = rawDefaultApp();
    connect(AppModel::getInstance(), &AppModel::dataChanged, this, &Profile::followApplicationObjects);
}

Profile::~Profile() = default;

// ---------------------------------------------------------------------------------------------------
// Fields

void Profile::setTitle(const QString& title, bool notify)
{
    if (title == m_title)
        return;
    m_title = title;
    if (notify)
        emit titleChanged(m_id, m_title);
    emit displayedTitleChanged();
}

void Profile::setTitleQML(QVariant title)
{
    setTitle(title.toString(), true);
}

void Profile::setTags(const QStringList& tags)
{
    if (tags == m_tags)
        return;
    m_tags = tags;
    emit tagsChanged(m_id, m_tags);
}

void Profile::addTag(const QString& tag)
{
    if (m_tags.contains(tag))
        return;
    m_tags.append(tag);
    emit tagsChanged(m_id, m_tags);
}

void Profile::removeTag(const QString& tag)
{
    const int at = m_tags.indexOf(tag);
    if (at < 0)
        return;
    m_tags.removeAt(at);
    emit tagsChanged(m_id, m_tags);
}

bool Profile::isTaggedWith(const QString& tag) const
{
    return m_tags.contains(tag);
}

void Profile::setIcon(const QString& path)
{
    if (path == m_icon)
        return;
    m_icon = path;
    m_iconPicture = App::iconFromFile(path);
    emit iconChanged(m_id, path);
}

void Profile::setImage(const QString& path)
{
    if (path == m_image)
        return;
    m_image = path;
    m_imagePicture = App::iconFromFile(path);
    emit imageChanged(m_id, path);
}

void Profile::setFilename(const QString& name)
{
    if (name == m_filename)
        return;
    m_filename = name;
    emit filenameChanged(m_id, name);
}

void Profile::setLastActivated(qint64 ms)
{
    if (ms == m_lastActivated)
        return;
    m_lastActivated = ms;
    emit lastActivatedChanged(m_id, ms);
}

void Profile::activate()
{
    setLastActivated(QDateTime::currentMSecsSinceEpoch());
}

void Profile::activateAfter(qint64 latest)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    setLastActivated(latest < now ? now : latest + 1);
}

void Profile::setSaveInfo(QString title, QString notes, QString image)
{
    // The mirror holds what is reported, as for every other edit; the image keeps its picture in step.
    if (title != m_title) {
        m_title = title;
        emit displayedTitleChanged();
    }
    m_notes = notes;
    setImage(image);
    emit updateSaveData(m_id, m_title, m_tags, m_notes, image);
}

// ---------------------------------------------------------------------------------------------------
// The application

QSharedPointer<App> Profile::app() const
{
    return AppModel::getInstance()->getByKey(m_appKey);
}

bool Profile::hasApp() const
{
    return !app().isNull();
}

QVariant Profile::appKey() const
{
    const QSharedPointer<App> application = app();
    return application ? application->key() : QVariant();
}

bool Profile::hasIntegratedApp() const
{
    const QSharedPointer<App> application = app();
    return application && !application->id().isEmpty();
}

bool Profile::hasSecondaryApp() const
{
    const QSharedPointer<App> application = app();
    return application && application->id().isEmpty();
}

QString Profile::appId() const
{
    const QSharedPointer<App> application = app();
    return application ? application->id() : QString();
}

bool Profile::hasAdobeExtensionApp() const
{
    return ADOBE_EXTENSION_APP_IDS.contains(appId());
}

bool Profile::isDefault() const
{
    const QSharedPointer<App> application = app();
    return application && application == AppModel::getInstance()->getSharedDefault();
}

bool Profile::shouldShowIntro() const
{
    const QSharedPointer<App> application = app();
    return application && !application->isSecondary() && !application->profiles().isEmpty();
}

QString Profile::getDefaultTitle() const
{
    const QSharedPointer<App> application = app();
    if (!application || !application->name().contains(QLatin1Char(' ')))
        return tr("New Profile");
    return firstWord(application->name());
}

QUrl Profile::iconUrl() const
{
    if (!m_icon.isEmpty())
        return fileUrl(m_icon);
    const QSharedPointer<App> application = app();
    return application ? application->iconUrl() : defaultAppIconUrl();
}

QUrl Profile::imageUrl() const
{
    return m_image.isEmpty() ? defaultAppIconUrl() : fileUrl(m_image);
}

QUrl Profile::viewIconUrl() const
{
    // Paths from a shared profile file: the views get only an icon they can load at once, else the
    // application's.
    const QSharedPointer<App> application = app();
    const QUrl appIcon = application ? application->viewIconUrl() : App::viewableIconUrl(defaultAppIconUrl());
    return m_icon.isEmpty() ? appIcon : App::viewableIconUrl(iconUrl(), appIcon);
}

QUrl Profile::viewImageUrl() const
{
    const QUrl defaultIcon = App::viewableIconUrl(defaultAppIconUrl());
    return m_image.isEmpty() ? defaultIcon : App::viewableIconUrl(imageUrl(), defaultIcon);
}

App* Profile::rawApp() const
{
    // The application list keeps every application it resolves a key to alive, so QML may hold it.
    return app().data();
}

App* Profile::rawDefaultApp() const
{
    return AppModel::getInstance()->getByKey(QStringLiteral("")).data();
}

bool Profile::hasStoredAppKey() const
{
    return !m_appKey.toString().isEmpty() || !m_appKey.toMap().isEmpty();
}

void Profile::selectApp(QSharedPointer<App> app)
{
    if (hasStoredAppKey())
        return;
    m_appKey = app ? app->key() : QVariant();
    const UserPreferences* preferences = UserPreferences::getInstance();
    if (preferences->rememberShowQuick())
        m_showQuickStart = preferences->showQuickStart() && shouldShowIntro();
    emit appSelected(m_id, app);
    followApplicationObjects();
}

void Profile::followApplicationObjects()
{
    App* application = rawApp();
    App* defaultApplication = rawDefaultApp();
    if (application == m_shownApp && defaultApplication == m_shownDefaultApp)
        return;
    m_shownApp = application;
    m_shownDefaultApp = defaultApplication;
    emit appChanged();
}

void Profile::selectApp(QVariant appKey)
{
    if (hasStoredAppKey())
        return;
    const QSharedPointer<App> application = AppModel::getInstance()->getByKey(appKey);
    const QString title = application ? firstWord(application->name()) : QString();
    if (title != m_title) {
        m_title = title;
        emit displayedTitleChanged();
    }
    selectApp(application);
}

void Profile::updateQSPanelVisibility(QVariantMap map)
{
    const auto entry = map.constFind(m_id);
    if (entry != map.constEnd())
        m_showQuickStart = entry->toBool();
}

// ---------------------------------------------------------------------------------------------------
// The service's record

QVariant Profile::recordMember(const QVariant& record, const QString& key)
{
    if (record.userType() == QMetaType::QJsonObject)
        return static_cast<const QJsonObject*>(record.constData())->value(key).toVariant();
    if (record.userType() == QMetaType::QVariantMap)
        return static_cast<const QVariantMap*>(record.constData())->value(key);
    return record.toMap().value(key);
}

bool Profile::hasRead(const QVariant& record) const
{
    const int type = record.userType();
    if (type != m_readRecord.userType())
        return false;
    // Records of one message after another are separate objects: they are compared by their members,
    // which stops at the first that differs.
    if (type == QMetaType::QJsonObject)
        return *static_cast<const QJsonObject*>(record.constData())
               == *static_cast<const QJsonObject*>(m_readRecord.constData());
    if (type == QMetaType::QVariantMap)
        return *static_cast<const QVariantMap*>(record.constData())
               == *static_cast<const QVariantMap*>(m_readRecord.constData());
    return false;
}

void Profile::sync(const QVariantMap& record)
{
    syncRecord(QVariant(record));
}

void Profile::syncRecord(const QVariant& record)
{
    m_readRecord = record;
    if (recordMember(record, kIdKey).toString() != m_id) {
        Logger::getStream() << Logger::WARNING << "Profile::updateFromBrenix profile IDs don't match, clearing profile"
                            << Qt::endl;
        setTitle(QString(), true);
        selectApp(QSharedPointer<App>());
        setFilename(QString());
        setAssignments(QVariantMap(), false);
        return;
    }

    // The application first: the record's title then replaces the one derived from the application,
    // and the assignments load with the application's id.
    selectApp(recordMember(record, kAppKey));
    setTitle(recordMember(record, kTitleKey).toString(), true);
    setTags(recordMember(record, kTagsKey).toStringList());
    setIcon(recordMember(record, kIconKey).toString());
    setImage(recordMember(record, kImageKey).toString());
    setLastActivated(timeOf(recordMember(record, kLastActivatedKey)));
    setFilename(recordMember(record, kFilenameKey).toString());
    applyRecordAssignments(record);
}

void Profile::applyRecordAssignments(const QVariant& record)
{
    // The assignment data of a JSON record stays the JSON object it came as: it is converted when its
    // objects are made, which for most profiles of a long list is never.
    if (record.userType() == QMetaType::QJsonObject) {
        const QJsonValue assignments = static_cast<const QJsonObject*>(record.constData())->value(kAssignmentsKey);
        applyAssignments(assignments.isObject() ? QVariant(assignments.toObject()) : QVariant(QVariantMap()), false);
    } else {
        applyAssignments(recordMember(record, kAssignmentsKey).toMap(), false);
    }
}

qint64 Profile::readActivation() const
{
    return m_readRecord.isValid() ? timeOf(recordMember(m_readRecord, kLastActivatedKey)) : 0;
}

void Profile::syncChanges(const QVariant& record)
{
    if (!m_readRecord.isValid() || recordMember(record, kIdKey).toString() != m_id) {
        syncRecord(record);
        return;
    }
    const QVariant previous = m_readRecord;
    m_readRecord = record;
    const auto changed = [&previous, &record](const QString& key) { return !sameMember(previous, record, key); };
    // In the order of a whole read: the application before the title and the assignments.
    if (changed(kAppKey))
        selectApp(recordMember(record, kAppKey));
    if (changed(kTitleKey))
        setTitle(recordMember(record, kTitleKey).toString(), true);
    if (changed(kTagsKey))
        setTags(recordMember(record, kTagsKey).toStringList());
    if (changed(kIconKey))
        setIcon(recordMember(record, kIconKey).toString());
    if (changed(kImageKey))
        setImage(recordMember(record, kImageKey).toString());
    if (changed(kLastActivatedKey))
        setLastActivated(timeOf(recordMember(record, kLastActivatedKey)));
    if (changed(kFilenameKey))
        setFilename(recordMember(record, kFilenameKey).toString());
    if (changed(kAssignmentsKey))
        applyRecordAssignments(record);
}

// ---------------------------------------------------------------------------------------------------
// Module assignments

Assignment* Profile::createAssignment()
{
    auto* assignment = new Assignment(this);
    QQmlEngine::setObjectOwnership(assignment, QQmlEngine::CppOwnership);
    return assignment;
}

void Profile::deleteAssignments()
{
    // QML and the settings views may still be inside a call of one of them: they go at the next turn
    // of the event loop, and nothing they emit until then reaches this profile.
    for (Assignment* assignment : qAsConst(m_assignments)) {
        disconnect(assignment, nullptr, this, nullptr);
        assignment->deleteLater();
    }
    m_assignments.clear();
    m_assignmentsPending = false;
    m_pendingTypeNames.clear();
}

void Profile::setAssignments(const QVariantMap& data, bool refresh)
{
    applyAssignments(data, refresh);
}

void Profile::applyAssignments(const QVariant& incoming, bool refresh)
{
    const QSharedPointer<App> application = app();
    const QuorvelLayout* layout = QuorvelLayout::getInstance();

    if (refresh) {
        // Without its application a profile holds no assignments to refresh.
        if (!application)
            return;
        makeAssignments();
        const QVariantMap data = assignmentMap(incoming);
        for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
            Assignment* existing = m_assignments.value(it.key());
            if (existing && !existing->isEmpty())
                continue;
            // A module the layout does not hold (none at all while the link is down) has no type to
            // load its record as: it keeps what it has until it is connected.
            const QString typeName = layout->getTypeName(it.key());
            if (typeName.isEmpty())
                continue;
            Assignment* loaded = createAssignment();
            loaded->overrideWithProfileData(application->id(), typeName, it.value());
            m_assignments.insert(it.key(), loaded);
            if (!existing)
                continue;
            // The settings view edits the selected module's assignment: it and the edit report move
            // to the replacement, or the next edit would go to an object the profile no longer holds.
            const bool selected = it.key() == m_selectedModuleUuid;
            if (selected)
                connect(loaded, &Assignment::dataChanged, this, &Profile::notifySelectedModuleSettingsChanged,
                        Qt::UniqueConnection);
            // The replaced one goes as deleteAssignments lets its assignments go: QML may still hold it
            // until it hears of the replacement below.
            disconnect(existing, nullptr, this, nullptr);
            existing->deleteLater();
            if (selected)
                emit selectedModuleChanged();
        }
        emit assignmentsChanged(m_id, m_assignments);
        return;
    }

    if (!application) {
        if (!m_selectedModuleUuid.isEmpty()) {
            m_selectedModuleUuid.clear();
            emit selectedModuleChanged();
        }
        deleteAssignments();
        emit assignmentsChanged(m_id, m_assignments);
        return;
    }

    // Data applied before goes into its objects first: the new data is applied over them.
    makeAssignments();
    if (m_assignments.isEmpty()) {
        // Nothing to clear and every object would be new: they are made when first asked for, from
        // this data, with the application and the module types of this moment.
        m_pendingAppId = application->id();
        m_pendingTypeNames.clear();
        const auto noteType = [this, layout](const QString& uuid) {
            const QString typeName = layout->getTypeName(uuid);
            if (!typeName.isEmpty())
                m_pendingTypeNames.append({uuid, typeName});
        };
        if (incoming.userType() == QMetaType::QJsonObject) {
            const QJsonObject& data = *static_cast<const QJsonObject*>(incoming.constData());
            for (auto it = data.constBegin(); it != data.constEnd(); ++it)
                noteType(it.key());
        } else {
            const QVariantMap data = assignmentMap(incoming);
            for (auto it = data.constBegin(); it != data.constEnd(); ++it)
                noteType(it.key());
        }
        m_assignmentsPending = !m_pendingTypeNames.isEmpty();
        m_cachedAssignmentData = incoming;
        emitAssignmentsChanged();
        return;
    }

    const QVariantMap data = assignmentMap(incoming);
    for (Assignment* assignment : qAsConst(m_assignments))
        assignment->clear(false);
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        const QString typeName = layout->getTypeName(it.key());
        if (typeName.isEmpty())
            continue;
        Assignment* assignment = m_assignments.value(it.key());
        if (!assignment) {
            assignment = createAssignment();
            m_assignments.insert(it.key(), assignment);
        }
        assignment->overrideWithProfileData(application->id(), typeName, it.value());
    }
    m_cachedAssignmentData = incoming;
    emit assignmentsChanged(m_id, m_assignments);
}

void Profile::makeAssignments()
{
    if (!m_assignmentsPending)
        return;
    m_assignmentsPending = false;
    QHash<QString, QString> typeNames;
    typeNames.reserve(m_pendingTypeNames.size());
    for (const auto& entry : qAsConst(m_pendingTypeNames))
        typeNames.insert(entry.first, entry.second);
    m_pendingTypeNames.clear();
    // In the data's key order, as a load into objects in place goes.
    const QVariantMap data = cachedAssignmentData();
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        const QString typeName = typeNames.value(it.key());
        if (typeName.isEmpty())
            continue;
        Assignment* assignment = createAssignment();
        m_assignments.insert(it.key(), assignment);
        assignment->overrideWithProfileData(m_pendingAppId, typeName, it.value());
    }
}

void Profile::emitAssignmentsChanged()
{
    // Objects never asked for are held by no one: they are made only when someone listens.
    static const QMetaMethod signal = QMetaMethod::fromSignal(&Profile::assignmentsChanged);
    if (m_assignmentsPending && isSignalConnected(signal))
        makeAssignments();
    emit assignmentsChanged(m_id, m_assignments);
}

QMap<QString, Assignment*> Profile::assignments() const
{
    makeAssignments();
    return m_assignments;
}

QVariantMap Profile::cachedAssignmentData() const
{
    return assignmentMap(m_cachedAssignmentData);
}

void Profile::refreshAssignments()
{
    if (!ProfileModel::_instance || ProfileModel::_instance->activeProfileId() != m_id)
        return;
    Logger::getStream() << Logger::WARNING << "Profiles updating with cached data for profile: " << m_id << Qt::endl;
    // A copy to go through: a handler of the signals the refresh emits may load a new record.
    const QVariantMap cached = cachedAssignmentData();
    setAssignments(cached, true);
}

Assignment* Profile::assignmentForModule(QString uuid)
{
    makeAssignments();
    Assignment* assignment = m_assignments.value(uuid);
    if (!assignment) {
        assignment = createAssignment();
        m_assignments.insert(uuid, assignment);
    }
    return assignment;
}

void Profile::setSelectedModuleUuid(QString uuid)
{
    if (uuid == m_selectedModuleUuid)
        return;
    makeAssignments();
    if (Assignment* previous = m_assignments.value(m_selectedModuleUuid))
        disconnect(previous, &Assignment::dataChanged, this, &Profile::notifySelectedModuleSettingsChanged);
    m_selectedModuleUuid = uuid;
    connect(assignmentForModule(uuid), &Assignment::dataChanged, this, &Profile::notifySelectedModuleSettingsChanged,
            Qt::UniqueConnection);
    emit selectedModuleChanged();
}

QString Profile::selectedModuleType() const
{
    return QuorvelLayout::getInstance()->getTypeName(m_selectedModuleUuid);
}

Assignment* Profile::selectedModuleAssignment() const
{
    makeAssignments();
    return m_assignments.value(m_selectedModuleUuid);
}

bool Profile::isCoreButton() const
{
    return m_selectedModuleUuid.contains(kSubModuleSeparator) && m_selectedModuleUuid.contains(QStringLiteral("button"))
           && QuorvelLayout::getInstance()->getTypeName(moduleUuidOf(m_selectedModuleUuid)) == kCoreTypeName;
}

int Profile::coreType() const
{
    return QuorvelLayout::getInstance()->hasTalvek() ? 2 : 1;
}

void Profile::notifySelectedModuleSettingsChanged()
{
    if (m_selectedModuleUuid.isEmpty())
        return;
    Assignment* assignment = assignmentForModule(m_selectedModuleUuid);
    emit assignmentsChanged(m_id, m_assignments);
    emit moduleAssigned(m_id, m_selectedModuleUuid, assignment);
}

QVariantList Profile::presetsForModuleType(QString moduleType) const
{
    const QSharedPointer<App> application = app();
    if (!application) {
        Logger::getStream() << Logger::WARNING
                            << "Profile::assignmentsForModuleType cannot get for profile without app, returning empty"
                            << Qt::endl;
        return {};
    }

    QVariantList presets;
    const auto appendPresets = [&presets, &moduleType](const QSharedPointer<App>& owner) {
        for (const QVariant& preset : owner->presetsForModuleType(moduleType))
            presets.append(QVariantMap{{QStringLiteral("appId"), owner->id()}, {QStringLiteral("preset"), preset}});
    };
    // An integration also offers the default application's presets, ahead of its own.
    if (!application->id().isEmpty()) {
        if (const QSharedPointer<App> defaultApp = AppModel::getInstance()->getSharedDefault())
            appendPresets(defaultApp);
    }
    appendPresets(application);
    return presets;
}

QVariantList Profile::inputs() const
{
    const QSharedPointer<App> application = app();
    if (!application) {
        Logger::getStream() << Logger::WARNING
                            << "Profile::inputsForModuleType cannot get for profile without app, returning empty"
                            << Qt::endl;
        return {};
    }
    return application->inputs();
}

void Profile::clearModule(QString uuid)
{
    makeAssignments();
    Assignment* assignment = m_assignments.value(uuid);
    if (!assignment)
        return;
    assignment->clear(true);
    emit assignmentsChanged(m_id, m_assignments);
    emit moduleCleared(m_id, uuid);
}

void Profile::clearAllModules()
{
    setSelectedModuleUuid(QString());
    setAssignments(QVariantMap(), false);
    emit allModulesCleared(m_id);
}

// ---------------------------------------------------------------------------------------------------
// Sharing

QString Profile::getShareDescription() const
{
    // A profile without an application acts for the default application.
    QSharedPointer<App> application = app();
    if (!application)
        application = AppModel::getInstance()->getSharedDefault();
    const QString appName = application ? application->name() : QString();

    // Both values in one pass: a title that itself holds "%2" must not take the application's name.
    QString description = tr("Here's my <b>%1</b> profile for <b>%2</b>")
                              .arg(m_title.toHtmlEscaped(), appName.toHtmlEscaped());

    makeAssignments();
    const QuorvelLayout* layout = QuorvelLayout::getInstance();
    // Groups in the order of their (untranslated) names.
    QMap<QByteArray, QStringList> labelsByGroup;
    for (auto it = m_assignments.constBegin(); it != m_assignments.constEnd(); ++it) {
        QString label = it.value()->label();
        if (label.isEmpty())
            label = it.value()->autoLabel();
        if (label.isEmpty())
            continue;
        if (const char* group = shareGroup(layout->getModuleType(moduleUuidOf(it.key()))))
            labelsByGroup[QByteArray(group)].append(label);
    }

    for (auto group = labelsByGroup.constBegin(); group != labelsByGroup.constEnd(); ++group) {
        description += QStringLiteral("<br><br><b>%1</b>: %2")
                           .arg(tr(group.key().constData()), QString::number(group.value().size()));
        for (const QString& label : group.value())
            description += QStringLiteral("<br> - %1").arg(label.toHtmlEscaped());
    }
    return description;
}
