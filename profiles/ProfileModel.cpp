#include "profiles/ProfileModel.h"

#include "assignments/Assignment.h"
#include "profiles/App.h"
#include "profiles/PresetController.h"
#include "shell/Logger.h"
#include "shell/UserNotices.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPixmap>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

const QString kBlankIconPath = QStringLiteral(":/img/icons/blank.png");

// Dispatch action types and members.
const QString kType = QStringLiteral("type");
const QString kProfileId = QStringLiteral("profileId");
const QString kActivateProfile = QStringLiteral("ACTIVATE_PROFILE");
const QString kNextProfile = QStringLiteral("NEXT_PROFILE");
const QString kPreviousProfile = QStringLiteral("PREVIOUS_PROFILE");
const QString kReorderProfiles = QStringLiteral("REORDER_PROFILES");
const QString kAddProfile = QStringLiteral("ADD_PROFILE");
const QString kCloseProfile = QStringLiteral("CLOSE_PROFILE");
const QString kAssignToAllAppProfiles = QStringLiteral("ASSIGN_TO_ALL_APP_PROFILES");
const QString kUpdateProfile = QStringLiteral("UPDATE_PROFILE");
const QString kAssignModule = QStringLiteral("ASSIGN_MODULE");
const QString kClearModule = QStringLiteral("CLEAR_MODULE");
const QString kClearAllModules = QStringLiteral("CLEAR_ALL_MODULES");

// Members of the profile record that the list itself reads.
const QString kIdKey = QStringLiteral("id");

// A quoted value in a log line.
QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A profile id is logged up to this length.
constexpr int kLoggedIdLength = 200;

// A profile record as the service client hands it on (a JSON object) or as a map.
bool isMap(const QVariant& value)
{
    const int type = value.userType();
    return type == QMetaType::QJsonObject || type == QMetaType::QVariantMap || type == QMetaType::QVariantHash;
}

// One member of a record, without converting the whole record.
QVariant member(const QVariant& record, const QString& key)
{
    return Profile::recordMember(record, key);
}

// The title a profile gets when its application is chosen: the base followed by the number after the
// largest one that a title of the form "<base> <number>" already carries.
QString numberedTitle(const QString& base, const ProfileList& profiles)
{
    const QRegularExpression numbered(QLatin1Char('^') + QRegularExpression::escape(base + QLatin1Char(' '))
                                      + QStringLiteral("([0-9]+)$"));
    // Wide enough that a title numbered with the largest int still gets a larger number.
    qint64 next = 1;
    for (const QSharedPointer<Profile>& profile : profiles) {
        const QRegularExpressionMatch match = numbered.match(profile->title());
        if (!match.hasMatch())
            continue;
        bool ok = false;
        qint64 number = match.captured(1).toInt(&ok);
        if (!ok)
            number = 0;
        if (number >= next)
            next = number + 1;
    }
    return base + QLatin1Char(' ') + QString::number(next);
}

} // namespace

const QString ProfileModel::DEFAULT_PROFILE_ID = QStringLiteral("__DEFAULT__");
ProfileModel* ProfileModel::_instance = nullptr;
QIcon ProfileModel::_blankProfileIcon;

ProfileModel* ProfileModel::getInstance(QObject* parent)
{
    if (!_instance)
        _instance = new ProfileModel(parent);
    return _instance;
}

ProfileModel::ProfileModel(QObject* parent)
    : QAbstractListModel(parent)
{
    qRegisterMetaType<ProfileList>("ProfileList");
    qRegisterMetaType<Profile*>("Profile*");
    qRegisterMetaType<QSharedPointer<App>>("QSharedPointer<App>");

    _defaultProfile = createProfile(DEFAULT_PROFILE_ID);
    _defaultProfile->setTitle(tr(" "), true);
}

ProfileModel::~ProfileModel()
{
    // The profiles are children of the model: the list lets them go first, while the model exists.
    _profiles.clear();
    _defaultProfile.reset();
    if (_instance == this)
        _instance = nullptr;
}

QSharedPointer<Profile> ProfileModel::createProfile(const QString& id)
{
    auto* profile = new Profile(id, this);
    // QML reads profiles through the model; it never owns one.
    QQmlEngine::setObjectOwnership(profile, QQmlEngine::CppOwnership);
    // A profile closed from its own tab's view is still in use on that call's stack: its last
    // pointer defers the deletion to the event loop.
    return QSharedPointer<Profile>(profile, &QObject::deleteLater);
}

// ---------------------------------------------------------------------------------------------------
// The item model

int ProfileModel::rowCount(const QModelIndex& parent) const
{
    // A list: no row has rows of its own.
    return parent.isValid() ? 0 : _profiles.size();
}

QVariant ProfileModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (row < 0 || row >= _profiles.size() || !_profiles.at(row))
        return QVariant();
    const Profile* profile = _profiles.at(row).data();
    switch (role) {
    case IdRole:
        return profile->id();
    case TitleRole:
        return profile->title();
    case AppRole:
        return profile->storedAppKey();
    case LastActivatedRole:
        return QVariant(profile->lastActivated());
    case FilenameRole:
        return profile->filename();
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ProfileModel::roleNames() const
{
    return {
        {IdRole, QByteArrayLiteral("id")},
        {TitleRole, QByteArrayLiteral("title")},
        {AppRole, QByteArrayLiteral("app")},
        {LastActivatedRole, QByteArrayLiteral("lastActivated")},
        {FilenameRole, QByteArrayLiteral("filename")},
    };
}

bool ProfileModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (count != 1) {
        Logger::getStream() << Logger::WARNING
                            << "ProfileModel::removeRows cannot removed more than 1 row at a time. Given " << count
                            << Qt::endl;
        return false;
    }
    if (row < 0 || row >= _profiles.size() || parent.isValid()) {
        Logger::getStream() << Logger::WARNING << "ProfileModel::removeRows cannot remove row " << row
                            << " - exceeds profile count " << _profiles.size() << Qt::endl;
        return false;
    }

    beginRemoveRows(parent, row, row);
    emit dispatch({{kType, kCloseProfile}, {kProfileId, _profiles.at(row)->id()}});
    // The row goes at once; the service's next update confirms it.
    _profiles.removeAt(row);
    indexRows();
    endRemoveRows();
    emit dataChanged(_profiles);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Look-ups

QStringList ProfileModel::ids(const ProfileList& profiles)
{
    QStringList result;
    result.reserve(profiles.size());
    for (const QSharedPointer<Profile>& profile : profiles)
        result.append(profile->id());
    return result;
}

QStringList ProfileModel::profileIds() const
{
    return ids(_profiles);
}

int ProfileModel::indexFromId(const QString& id) const
{
    return _rowOfId.value(id, -1);
}

void ProfileModel::indexRows()
{
    _rowOfId.clear();
    _rowOfId.reserve(_profiles.size());
    for (int row = 0; row < _profiles.size(); ++row) {
        // The first row of an id counts, as a search from the top would find it.
        if (!_rowOfId.contains(_profiles.at(row)->id()))
            _rowOfId.insert(_profiles.at(row)->id(), row);
    }
}

QSharedPointer<Profile> ProfileModel::profileById(const QString& id) const
{
    const int row = indexFromId(id);
    if (row >= 0)
        return _profiles.at(row);
    if (_missingProfileLines.admit())
        Logger::getStream() << Logger::WARNING << "ProfileModel::profileById no profile with given ID "
                            << quoted(id.left(kLoggedIdLength)) << "; returning null"
                            << _missingProfileLines.suppressedNote() << Qt::endl;
    return {};
}

QSharedPointer<Profile> ProfileModel::profileAtIndex(int i) const
{
    return i >= 0 && i < _profiles.size() ? _profiles.at(i) : QSharedPointer<Profile>();
}

QSharedPointer<Profile> ProfileModel::getByIndex(int i) const
{
    if (i >= _profiles.size()) {
        Logger::getStream() << Logger::WARNING << "ProfileModel::getByIndex given index " << i
                            << " exceeds total profile count of " << _profiles.size() << Qt::endl;
        return {};
    }
    return i < 0 ? activeProfile() : _profiles.at(i);
}

QString ProfileModel::getTitle(int i) const
{
    const QSharedPointer<Profile> profile = getByIndex(i);
    if (!profile) {
        Logger::getStream() << Logger::WARNING
                            << "ProfileModel::getTitle got null profile. There may be a logic or sync issue"
                            << Qt::endl;
        return QStringLiteral("");
    }
    return profile->title();
}

QVariant ProfileModel::getAppKey(int i) const
{
    const QSharedPointer<Profile> profile = getByIndex(i);
    if (!profile) {
        Logger::getStream() << Logger::WARNING
                            << "ProfileModel::getAppKey got null profile. There may be a logic or sync issue"
                            << Qt::endl;
        return QVariant();
    }
    return profile->appKey();
}

QSharedPointer<Profile> ProfileModel::activeProfile() const
{
    const QSharedPointer<Profile> profile = profileById(_activeProfileId);
    if (profile)
        return profile;
    if (_noActiveProfileLines.admit())
        Logger::getStream() << Logger::WARNING
                            << "ProfileModel::activeProfile not yet. Data may be out of sync. Returning default blank "
                               "profile (updating it has no effect)"
                            << _noActiveProfileLines.suppressedNote() << Qt::endl;
    return _defaultProfile;
}

Profile* ProfileModel::rawActiveProfile() const
{
    return activeProfile().data();
}

QIcon ProfileModel::defaultIcon()
{
    if (_blankProfileIcon.isNull()) {
        QPixmap pixmap;
        pixmap.load(kBlankIconPath, "png");
        _blankProfileIcon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    }
    return _blankProfileIcon;
}

QIcon ProfileModel::defaultImage()
{
    return defaultIcon();
}

// ---------------------------------------------------------------------------------------------------
// The active profile

QString ProfileModel::latestBy(qint64 (Profile::*time)() const) const
{
    QString id;
    qint64 latest = 0;
    for (const QSharedPointer<Profile>& profile : _profiles) {
        if ((profile.data()->*time)() > latest) {
            latest = (profile.data()->*time)();
            id = profile->id();
        }
    }
    return id;
}

QString ProfileModel::findActiveProfileId() const
{
    return latestBy(&Profile::lastActivated);
}

QString ProfileModel::latestReportedActivation() const
{
    return latestBy(&Profile::readActivation);
}

qint64 ProfileModel::latestActivationBesides(const Profile* profile) const
{
    qint64 latest = std::numeric_limits<qint64>::min();
    for (const QSharedPointer<Profile>& other : _profiles) {
        if (other.data() != profile)
            latest = qMax(latest, other->lastActivated());
    }
    return latest;
}

void ProfileModel::keepActiveLatest()
{
    const int row = indexFromId(_activeProfileId);
    if (row < 0)
        return;
    Profile* active = _profiles.at(row).data();
    const qint64 latest = latestActivationBesides(active);
    if (active->lastActivated() <= latest)
        active->setLastActivated(latest + 1);
}

void ProfileModel::setActiveProfileId(const QString& id)
{
    setActiveProfileId(id, false);
}

void ProfileModel::setActiveProfileId(const QString& id, bool silent)
{
    if (id == _activeProfileId)
        return;
    const QSharedPointer<Profile> profile = profileById(id);
    if (!profile) {
        if (_missingActivationLines.admit())
            Logger::getStream() << Logger::WARNING << "ProfileModel::setActiveProfileId profile with ID "
                                << id.left(kLoggedIdLength) << " does not exist"
                                << _missingActivationLines.suppressedNote() << Qt::endl;
        return;
    }
    // Later than every other profile's time, also one the service gave by a clock ahead of this one:
    // the tabs show the profile activated last.
    profile->activateAfter(latestActivationBesides(profile.data()));
    _activeProfileId = id;
    if (UserNotices* notices = UserNotices::instance())
        notices->showHeadsUp(UserNotices::PROFILE_SWITCHED, profile->title());
    if (!silent)
        emit dispatch({{kType, kActivateProfile}, {kProfileId, id}});
    emit activeProfileIdChanged(_activeProfileId);
}

// ---------------------------------------------------------------------------------------------------
// The service's profiles

void ProfileModel::sync(QVariantList profilesData)
{
    Logger::getStream() << Logger::INFO << "ProfileModel::sync start" << Qt::endl;
    // The profiles re-read below report their changes as edits: none of them goes back to the service.
    _syncing = true;
    beginResetModel();

    QVariantList records;
    records.reserve(qMin(profilesData.size(), MAX_PROFILES));
    QSet<QString> incoming;
    incoming.reserve(qMin(profilesData.size(), MAX_PROFILES));
    // A list of thousands of broken elements writes a few lines and a count, not a line for each.
    int warnings = 0;
    const auto admitWarning = [&warnings]() { return ++warnings <= MAX_SYNC_WARNINGS; };
    int cut = 0;
    for (const QVariant& element : qAsConst(profilesData)) {
        if (records.size() >= MAX_PROFILES) {
            ++cut;
            continue;
        }
        if (!isMap(element)) {
            if (admitWarning())
                Logger::getStream() << Logger::WARNING
                                    << "ProfileModel::sync Received invalid Brenix profile (not a map)" << Qt::endl;
            continue;
        }
        const QString id = member(element, kIdKey).toString();
        if (id.isEmpty()) {
            if (admitWarning())
                Logger::getStream() << Logger::WARNING
                                    << "ProfileModel::sync Received invalid Brenix profile with no ID" << Qt::endl;
            continue;
        }
        // One tab per profile: a second record of the same id would show the same object twice.
        if (incoming.contains(id)) {
            if (admitWarning())
                Logger::getStream() << Logger::WARNING
                                    << "ProfileModel::sync Received a second Brenix profile with ID "
                                    << quoted(id.left(kLoggedIdLength)) << "; skipping it" << Qt::endl;
            continue;
        }
        records.append(element);
        incoming.insert(id);
    }
    if (warnings > MAX_SYNC_WARNINGS)
        Logger::getStream() << Logger::WARNING << "ProfileModel::sync " << warnings - MAX_SYNC_WARNINGS
                            << " more invalid profiles not logged" << Qt::endl;
    if (cut > 0)
        Logger::getStream() << Logger::WARNING << "ProfileModel::sync " << cut << " more profiles than "
                            << MAX_PROFILES << " left out" << Qt::endl;

    const QStringList currentIds = profileIds();
    const QSet<QString> current(currentIds.cbegin(), currentIds.cend());
    const QSet<QString> removed = current - incoming;
    const QSet<QString> added = incoming - current;

    QHash<QString, QSharedPointer<Profile>> byId;
    for (const QSharedPointer<Profile>& profile : qAsConst(_profiles)) {
        if (!removed.contains(profile->id()) && !byId.contains(profile->id()))
            byId.insert(profile->id(), profile);
    }
    for (const QString& id : added) {
        const QSharedPointer<Profile> profile = createProfile(id);
        Profile* raw = profile.data();
        connect(raw, &Profile::titleChanged, this, &ProfileModel::onTitleChanged);
        connect(raw, &Profile::tagsChanged, this, &ProfileModel::onTagsChanged);
        connect(raw, &Profile::appSelected, this, &ProfileModel::onAppSelected);
        connect(raw, &Profile::filenameChanged, this, &ProfileModel::onFilenameChanged);
        connect(raw, &Profile::moduleAssigned, this, &ProfileModel::onModuleAssigned);
        connect(raw, &Profile::moduleCleared, this, &ProfileModel::onModuleCleared);
        connect(raw, &Profile::allModulesCleared, this, &ProfileModel::onAllModulesCleared);
        connect(raw, &Profile::updateSaveData, this, &ProfileModel::onUpdateSaveData);
        byId.insert(id, profile);
    }

    // The latest activation the service had reported before this update. A profile that first
    // appears counts as one the service activated only when its time is later: an open profile the
    // service adds without activating it carries an older time.
    qint64 reported = 0;
    for (const QSharedPointer<Profile>& profile : qAsConst(_profiles))
        reported = qMax(reported, profile->readActivation());

    _profiles.clear();
    _rowOfId.clear();

    // Every profile that is new is read whole. Of a profile already listed only what the service
    // changed since that profile read its record is taken: of updates that came close together only
    // the newest is handed on, so a change made in one in between (a rename just before another
    // profile was activated) is in the newest; and what the service has not changed is what the user
    // may have changed here since (a rename, an activation) and the service has not heard of yet.
    QVector<QPair<QSharedPointer<Profile>, QVariant>> changed;
    QVector<QSharedPointer<Profile>> fresh;
    for (const QVariant& record : qAsConst(records)) {
        const QString id = member(record, kIdKey).toString();
        const QSharedPointer<Profile> profile = byId.value(id);
        if (!profile) {
            Logger::getStream() << Logger::CRITICAL << "ProfileModel::sync cannot get profile for ID " << quoted(id)
                                << ". Please check the sync logic." << Qt::endl;
            continue;
        }
        if (_firstSync || added.contains(id)) {
            profile->syncRecord(record);
            fresh.append(profile);
        } else if (!profile->hasRead(record)) {
            changed.append({profile, record});
        }
        _rowOfId.insert(id, _profiles.size());
        _profiles.append(profile);
    }

    // The profile the service activated last among those it activated since the last update: an
    // activation time is news when it differs from the one that profile read last (or, for a new
    // profile, is later than every one reported before). Only news moves the active profile; times
    // are compared only with times the service gave, never with this clock's.
    QSet<const Profile*> news;
    for (const QSharedPointer<Profile>& profile : qAsConst(fresh)) {
        if (profile->readActivation() > reported)
            news.insert(profile.data());
    }
    for (const auto& each : qAsConst(changed)) {
        const qint64 before = each.first->readActivation();
        each.first->syncChanges(each.second);
        if (each.first->readActivation() != before)
            news.insert(each.first.data());
    }
    // Equal times: the first in the list.
    QSharedPointer<Profile> activated;
    for (const QSharedPointer<Profile>& profile : qAsConst(_profiles)) {
        if (news.contains(profile.data()) && profile->readActivation() > (activated ? activated->readActivation() : 0))
            activated = profile;
    }

    endResetModel();

    QString activeId = _activeProfileId;
    if (activated)
        activeId = activated->id();
    else if (!_rowOfId.contains(activeId))
        activeId = latestReportedActivation();
    setActiveProfileId(activeId, true);
    keepActiveLatest();
    emit dataChanged(_profiles);

    _syncing = false;
    _firstSync = false;
    Logger::getStream() << Logger::INFO << "ProfileModel::sync end" << Qt::endl;
}

// ---------------------------------------------------------------------------------------------------
// Edits, sent to the service as dispatch actions

void ProfileModel::nextProfile()
{
    emit dispatch({{kType, kNextProfile}});
}

void ProfileModel::previousProfile()
{
    emit dispatch({{kType, kPreviousProfile}});
}

void ProfileModel::reorder(const QStringList& order)
{
    if (_syncing)
        return;
    emit dispatch({{kType, kReorderProfiles}, {QStringLiteral("order"), order}});
}

bool ProfileModel::addTab()
{
    if (_syncing)
        return false;
    emit dispatch({{kType, kAddProfile}});
    return true;
}

bool ProfileModel::close(const QString& id)
{
    const int row = indexFromId(id);
    if (row < 0)
        return false;
    removeRows(row, 1, QModelIndex());
    return true;
}

void ProfileModel::assignToAllAppProfiles(QString uuid)
{
    emit dispatch({{kType, kAssignToAllAppProfiles}, {QStringLiteral("uuid"), uuid}});
}

QSharedPointer<Profile> ProfileModel::editedProfile(const char* slot, const QString& profileId) const
{
    const QSharedPointer<Profile> profile = profileById(profileId);
    if (!profile)
        Logger::getStream() << Logger::WARNING << "ProfileModel::" << slot << " ignores an edit of profile "
                            << quoted(profileId) << ", which is not open. Changes will not be persisted" << Qt::endl;
    return profile;
}

bool ProfileModel::isActiveForModuleEdit(const char* slot, const char* verb, const QString& profileId) const
{
    if (profileId == _activeProfileId)
        return true;
    Logger::getStream() << Logger::WARNING << "ProfileModel::" << slot << " cannot " << verb << " inactive profile "
                        << quoted(profileId) << " (active profile is " << quoted(_activeProfileId)
                        << "). Changes will not be persisted" << Qt::endl;
    return false;
}

void ProfileModel::onTitleChanged(QString profileId, QString title)
{
    if (_syncing || !editedProfile("onTitleChanged", profileId))
        return;
    emit dispatch({{kType, kUpdateProfile}, {kProfileId, profileId}, {QStringLiteral("title"), title}});
}

void ProfileModel::onTagsChanged(QString profileId, QStringList tags)
{
    if (_syncing || !editedProfile("onTagsChanged", profileId))
        return;
    emit dispatch({{kType, kUpdateProfile}, {kProfileId, profileId}, {QStringLiteral("tags"), tags}});
}

void ProfileModel::onFilenameChanged(QString profileId, QString filename)
{
    if (_syncing || !editedProfile("onFilenameChanged", profileId))
        return;
    emit dispatch({{kType, kUpdateProfile}, {kProfileId, profileId}, {QStringLiteral("filename"), filename}});
}

void ProfileModel::onAppSelected(QString profileId, QSharedPointer<App> app)
{
    if (_syncing)
        return;
    if (!app) {
        Logger::getStream() << Logger::WARNING << "ProfileModel::onAppSelected cannot select null app" << Qt::endl;
        return;
    }
    const QSharedPointer<Profile> profile = editedProfile("onAppSelected", profileId);
    if (!profile)
        return;

    const QString title = numberedTitle(profile->title(), _profiles);
    // Not reported as an edit of its own: the title travels with the application below.
    profile->setTitle(title, false);

    QVariantMap action{{kType, kUpdateProfile},
                       {kProfileId, profileId},
                       {QStringLiteral("app"), app->key()},
                       {QStringLiteral("title"), title}};
    if (app->isSecondary())
        action.insert(QStringLiteral("icon"), App::iconFilePath(*app));
    emit newAppSelected(profileId);
    emit dispatch(action);
}

void ProfileModel::onModuleAssigned(QString profileId, QString uuid, Assignment* assignment)
{
    if (_syncing || !isActiveForModuleEdit("onModuleAssigned", "assign", profileId))
        return;
    if (!assignment) {
        Logger::getStream() << Logger::WARNING << "ProfileModel::onModuleAssigned got no assignment for module "
                            << quoted(uuid) << Qt::endl;
        return;
    }
    // A preset taken over temporarily carries the preset's short name until the user names it.
    if (assignment->exportSettings().value(QStringLiteral("temporary")).toBool() && assignment->label().isEmpty()) {
        const QString presetLabel = assignment->preset().value(QStringLiteral("label")).toString();
        assignment->setLabel(presetLabel.split(QLatin1Char('.')).last());
    }
    emit dispatch({{kType, kAssignModule}, {QStringLiteral("uuid"), uuid}, {QStringLiteral("assignment"),
                                                                             assignment->toVariant()}});
}

void ProfileModel::onModuleCleared(QString profileId, QString uuid)
{
    if (!isActiveForModuleEdit("onModuleCleared", "clear", profileId))
        return;
    emit dispatch({{kType, kClearModule}, {QStringLiteral("uuid"), uuid}});
}

void ProfileModel::onAllModulesCleared(QString profileId)
{
    // The service clears the active profile's modules whoever asks: another profile's request would
    // clear the wrong one.
    if (!isActiveForModuleEdit("onAllModulesCleared", "clear", profileId))
        return;
    emit dispatch({{kType, kClearAllModules}});
}

void ProfileModel::onUpdateSaveData(QString profileId, QString title, QStringList tags, QString notes, QString image)
{
    if (_syncing)
        return;
    const QSharedPointer<Profile> profile = editedProfile("onUpdateSaveData", profileId);
    if (!profile)
        return;
    emit dispatch({{kType, kUpdateProfile},
                   {kProfileId, profileId},
                   {QStringLiteral("title"), title},
                   {QStringLiteral("tags"), tags},
                   {QStringLiteral("notes"), notes},
                   {QStringLiteral("image"), image},
                   {QStringLiteral("icon"), profile->icon()}});
}

void ProfileModel::sendToService(ServiceWire::Command command, const QJsonValue& value)
{
    emit serviceCommand(command, value);
}

void ProfileModel::shareProfile(const QJsonObject& answer)
{
    // Every character but letters, digits, marks and the underscore, in any script.
    static const QRegularExpression notAWordCharacter(QStringLiteral("\\W"),
                                                      QRegularExpression::UseUnicodePropertiesOption);
    const QString fileName =
        answer.value(QStringLiteral("title")).toString().replace(notAWordCharacter, QStringLiteral("_"))
        + QStringLiteral(".vellacor");
    const QString id = answer.value(QStringLiteral("id")).toString();

    // Only an id that can be nothing but a file name inside the profiles folder names the file to
    // copy; anything else could reach files elsewhere.
    const QSharedPointer<Profile> profile = PresetController::isPlainProfileId(id) ? profileById(id) : nullptr;
    if (!profile) {
        if (_shareRefusalLines.admit())
            Logger::getStream() << Logger::WARNING << "Brenix::handleUpdate cannot share a profile that is not open: "
                                << id.left(128) << _shareRefusalLines.suppressedNote() << Qt::endl;
        UserNotices::toast(tr("The profile could not be shared."), UserNotices::FAILURE_TOAST);
        return;
    }

    const QDir profilesFolder = PresetController::getAutoLoadFileDir();
    const QString shareFolder = profilesFolder.path() + QStringLiteral("/temp/");
    QDir().mkpath(shareFolder);
    const QString target = shareFolder + fileName;
    QFile::remove(target);
    if (!QFile::copy(profilesFolder.filePath(id + QStringLiteral(".vellacor")), target)) {
        Logger::getStream() << Logger::DEBUG << "PresetController::sendCurrentProfile : Failed to copy profile: "
                            << fileName << Qt::endl;
        UserNotices::toast(tr("The profile could not be shared."), UserNotices::FAILURE_TOAST);
        return;
    }
    Logger::getStream() << Logger::DEBUG << "PresetController::sendCurrentProfile : Sending profile: " << fileName
                        << Qt::endl;
    const QSharedPointer<App> app = profile->app();
    emit profileShareReady(target, profile->getShareDescription(),
                           profile->title() + QStringLiteral(" for ") + (app ? app->name() : QString()));
}
