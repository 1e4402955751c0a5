/*
 * Keeps a service's data set in memory as JSON values, filled from a folder of documents or from a
 * kit unpacked out of the program's resources. Requests read it through answer(), which wraps the
 * stored values in the message their topic calls for. Edits come in through apply() or the profile
 * file methods, which return the topics to send again. No member records which profile is active:
 * it is worked out as the one with the greatest "lastActivated", so adding, closing or reordering
 * profiles needs no extra bookkeeping. Failures are told through `error`, which is written only
 * then, so a caller that tests its text must pass it in empty.
 */
#include "ServiceState.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kDemoKitResource = QStringLiteral(":/demokit");
const QString kRelativePrefix = QStringLiteral("./");
// Read at two levels: as the kind of an action, and inside the "update" of UPDATE_PREFERENCE as
// the name of the preference.
const QString kType = QStringLiteral("type");
const QString kProfileId = QStringLiteral("profileId");
const QString kUuid = QStringLiteral("uuid");
// An object in each profile that maps a module's uuid to what is assigned to it.
const QString kAssignments = QStringLiteral("assignments");
// Milliseconds since the epoch. A profile without this member counts as 0, older than any that
// activate() has stamped.
const QString kLastActivated = QStringLiteral("lastActivated");
const QString kPath = QStringLiteral("path");
const QString kBuiltIn = QStringLiteral("builtIn");
const QString kScreenRotation = QStringLiteral("screenRotation");
const QString kProfilesTopic = QStringLiteral("profiles");
const QString kAppsTopic = QStringLiteral("apps");
const QString kPreferencesTopic = QStringLiteral("preferences");

// The members of UPDATE_PROFILE that change the profile; "profileId" only names it.
const QStringList kProfileMembers = {QStringLiteral("title"), QStringLiteral("tags"),  QStringLiteral("filename"),
                                     QStringLiteral("app"),   QStringLiteral("icon"),  QStringLiteral("notes"),
                                     QStringLiteral("image")};

// Walks the value recursively and returns a changed copy. With the folder /data,
// "./icons/../a.png" becomes "/data/a.png", while "icons/a.png" stays as it is because it lacks
// the prefix. Object keys are not touched, only values.
QJsonValue resolvePaths(const QJsonValue& value, const QDir& folder)
{
    if (value.isString()) {
        const QString text = value.toString();
        return text.startsWith(kRelativePrefix) ? QJsonValue(QDir::cleanPath(folder.absoluteFilePath(text))) : value;
    }
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue& element : value.toArray())
            array.append(resolvePaths(element, folder));
        return array;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        // The loop iterates over the local copy, so writing through the iterator leaves the
        // caller's value alone.
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = resolvePaths(it.value(), folder);
        return object;
    }
    return value;
}

// Reads one document in three steps (open, parse, check the outermost type), each with its own
// error text. `result` is written only after all three succeed. What lies inside the array or
// object is for the caller to check.
bool readDocument(const QDir& folder, const QString& name, bool wantArray, QJsonValue* result, QString* error)
{
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot be read (%2)").arg(file.fileName(), file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("%1: not valid JSON at offset %2 (%3)")
                     .arg(file.fileName())
                     .arg(parseError.offset)
                     .arg(parseError.errorString());
        return false;
    }
    // A document is either an array or an object, so the one test picked by wantArray also rejects
    // the other kind.
    if (wantArray ? !document.isArray() : !document.isObject()) {
        *error = QStringLiteral("%1: must hold a JSON %2").arg(file.fileName(), wantArray ? "array" : "object");
        return false;
    }
    const QJsonValue value = wantArray ? QJsonValue(document.array()) : QJsonValue(document.object());
    *result = resolvePaths(value, folder);
    return true;
}

// True means the member is missing and `error` is set, so callers return at once on true. Only
// presence counts: a member holding null passes, and then reads as an empty text through
// toString().
bool lacks(const QJsonObject& action, const QString& member, QString* error)
{
    if (action.contains(member))
        return false;
    *error = QStringLiteral("%1 lacks \"%2\"").arg(action.value(kType).toString(), member);
    return true;
}

} // namespace

// Outside any namespace, as the resource initialiser must be.
static void initDemoKitResource()
{
    // Resources linked in from a static library are not registered unless this macro refers to
    // them, and the iterator in loadDemoKit() would then find no files.
    Q_INIT_RESOURCE(demokit);
}

// "profileqvp" is not in this list although answer() knows it: it is answered only when asked for
// by name.
const QStringList ServiceState::TOPICS = {QStringLiteral("apps"),        QStringLiteral("profiles"),
                                          QStringLiteral("layout"),      QStringLiteral("runningApps"),
                                          QStringLiteral("preferences"), QStringLiteral("firmwareInfo")};

ServiceState::ServiceState() = default;

// Copies the kit to a temporary folder and hands that to load(), so the kit goes through the same
// checks and path resolution as any data folder.
bool ServiceState::loadDemoKit(QString* error)
{
    initDemoKitResource();
    // Held locally until everything has worked: an early return destroys it, and the half-unpacked
    // folder is deleted with it.
    auto folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid()) {
        *error = QStringLiteral("cannot create a folder for the demonstration kit: %1").arg(folder->errorString());
        return false;
    }
    QDirIterator it(kDemoKitResource, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // Cuts off the resource root and the slash after it: the root has 9 characters, so mid(10)
        // turns ":/demokit/icons/a.png" into "icons/a.png".
        const QString target = folder->filePath(source.mid(kDemoKitResource.size() + 1));
        // QFile::copy() does not create missing folders, so the subfolder must exist first.
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(source, target)) {
            *error = QStringLiteral("cannot unpack %1 of the demonstration kit").arg(source);
            return false;
        }
    }
    if (!load(folder->path(), error))
        return false;
    // The loaded paths point into this folder, so it has to live as long as the state. It is taken
    // over only after load() has succeeded, since until then the old state may still refer to the
    // kit folder held before.
    m_demoKitFolder = std::move(folder);
    return true;
}

bool ServiceState::load(const QString& folder, QString* error)
{
    const QDir dir(folder);
    if (!dir.exists()) {
        *error = QStringLiteral("%1: no such data folder").arg(folder);
        return false;
    }
    // Everything is read into locals and checked first. The members are assigned only after the
    // last check, which is what keeps the old state whole on failure.
    QJsonValue apps, profiles, layout, runningApps, preferences, firmwareInfo;
    // The chain stops at the first document that fails, so `error` describes that one and the
    // later files are not opened.
    if (!readDocument(dir, QStringLiteral("apps.json"), false, &apps, error)
        || !readDocument(dir, QStringLiteral("profiles.json"), true, &profiles, error)
        || !readDocument(dir, QStringLiteral("layout.json"), false, &layout, error)
        || !readDocument(dir, QStringLiteral("runningApps.json"), true, &runningApps, error)
        || !readDocument(dir, QStringLiteral("preferences.json"), false, &preferences, error)
        || !readDocument(dir, QStringLiteral("firmwareInfo.json"), false, &firmwareInfo, error))
        return false;

    // readDocument() has checked only that the document is an object. Without this test a missing
    // "list" would load as an empty list of integrations.
    if (!apps.toObject().value(QStringLiteral("list")).isArray()) {
        *error = QStringLiteral("%1: \"list\" must be an array of integrations").arg(dir.filePath("apps.json"));
        return false;
    }
    for (const QJsonValue& profile : profiles.toArray()) {
        // An id that is a number, or an element that is not an object, also reads as an empty text
        // and is refused here. profileIndex() relies on this: a request without an id searches for
        // the empty text and must match nothing.
        if (profile.toObject().value(QStringLiteral("id")).toString().isEmpty()) {
            *error = QStringLiteral("%1: every profile needs a non-empty \"id\"").arg(dir.filePath("profiles.json"));
            return false;
        }
    }

    m_apps = apps.toObject().value(QStringLiteral("list")).toArray();
    // Optional, unlike "list": a missing member gives an empty object.
    m_bundleErrors = apps.toObject().value(QStringLiteral("bundleErrors")).toObject();
    m_profiles = profiles.toArray();
    m_layout = layout.toObject();
    m_runningApps = runningApps.toArray();
    m_preferences = preferences.toObject();
    m_firmwareInfo = firmwareInfo.toObject();
    return true;
}

// Builds the message anew from the current members on each call, so an answer sent after apply()
// already shows the edit.
QJsonObject ServiceState::answer(const QString& topic) const
{
    if (topic == kAppsTopic)
        return {{QStringLiteral("apps"), QJsonObject{{QStringLiteral("list"), m_apps},
                                                     {QStringLiteral("bundleErrors"), m_bundleErrors}}}};
    if (topic == kProfilesTopic)
        return {{QStringLiteral("profiles"), m_profiles}};
    // The layout sits two levels down, under "core" and "l". The timestamp is the moment of the
    // call in local time, so two answers differ even when the layout has not changed.
    if (topic == QLatin1String("layout"))
        return {{QStringLiteral("core"), QJsonObject{{QStringLiteral("l"), m_layout}}},
                {QStringLiteral("timestamp"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs)}};
    if (topic == QLatin1String("runningApps"))
        return {{QStringLiteral("availableAppsUpdate"), m_runningApps}};
    if (topic == kPreferencesTopic)
        return {{QStringLiteral("preferences"), m_preferences}};
    if (topic == QLatin1String("firmwareInfo"))
        return {{QStringLiteral("firmwareInfo"), m_firmwareInfo}};
    if (topic == QLatin1String("profileqvp")) {
        // The share answer names the active profile, which the application has just asked to save.
        const QJsonObject active = activeProfile();
        // With no profile at all, activeProfile() is an empty object and both texts are empty, but
        // the message keeps its shape.
        return {{QStringLiteral("profileqvp"),
                 QJsonObject{{QStringLiteral("title"), active.value(QStringLiteral("title")).toString()},
                             {QStringLiteral("id"), active.value(QStringLiteral("id")).toString()}}}};
    }
    return {};
}

// Returns -1 only when no profile has a time above -1, as with an empty list. The index holds only
// until the list is next changed.
int ServiceState::activeProfileIndex() const
{
    // Starting below zero lets a profile that was never activated, with time 0, still be chosen
    // when there is nothing newer.
    int best = -1;
    double bestTime = -1;
    for (int i = 0; i < m_profiles.size(); ++i) {
        const double time = m_profiles.at(i).toObject().value(kLastActivated).toDouble();
        // The strict comparison gives a tie to the earlier profile: times 0, 500, 500 yield index
        // 1.
        if (time > bestTime) {
            best = i;
            bestTime = time;
        }
    }
    return best;
}

QJsonObject ServiceState::activeProfile() const
{
    const int index = activeProfileIndex();
    return index < 0 ? QJsonObject() : m_profiles.at(index).toObject();
}

// Changes no state and so returns no topics on success either; only `error` tells a failed save
// from a good one.
QStringList ServiceState::saveProfile(const QJsonObject& payload, QString* error) const
{
    const int index = profileIndex(payload.value(QStringLiteral("tabId")).toString());
    const QString fileName = payload.value(QStringLiteral("fileName")).toString();
    if (index < 0 || fileName.isEmpty()) {
        *error = QStringLiteral("saveProfile needs a known \"tabId\" and a \"fileName\"");
        return {};
    }
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file;
    if (!openProfileFile(fileName, QIODevice::WriteOnly, &file, error))
        return {};
    // write() may only fill QFile's buffer, so a full disk can first show in flush(). Without that
    // call the error would surface in the destructor, where nobody sees it.
    if (file.write(QJsonDocument(m_profiles.at(index).toObject()).toJson()) < 0 || !file.flush()) {
        *error = QStringLiteral("%1: cannot be written (%2)").arg(fileName, file.errorString());
        return {};
    }
    return {};
}

// Any JSON object is accepted as a profile; its members are kept except for the id, the file name
// and the activation time.
QStringList ServiceState::loadProfile(const QJsonObject& payload, QString* error)
{
    const QString fileName = payload.value(QStringLiteral("fileName")).toString();
    constexpr qint64 maxProfileSize = 4 * 1024 * 1024;
    QFile file;
    if (!openProfileFile(fileName, QIODevice::ReadOnly, &file, error))
        return {};
    if (file.size() > maxProfileSize) {
        *error = QStringLiteral("%1: larger than a profile can be").arg(fileName);
        return {};
    }
    // The read is bounded as well, so a file that grows after the size check still brings in no
    // more than 4 MiB.
    const QJsonDocument document = QJsonDocument::fromJson(file.read(maxProfileSize));
    if (!document.isObject()) {
        *error = QStringLiteral("%1: not a profile").arg(fileName);
        return {};
    }
    // A loaded profile is a new one, also when it was saved from a profile that is still open.
    QJsonObject profile = document.object();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Replaces the id stored in the file. Otherwise loading a saved copy of an open profile would
    // give two profiles one id, and profileIndex() would find only the first.
    profile.insert(QStringLiteral("id"), id);
    profile.insert(QStringLiteral("filename"), QString(id + QStringLiteral(".vellacor")));
    m_profiles.append(profile);
    // The index is that of the profile just appended. activate() also overwrites the
    // "lastActivated" that came from the file.
    activate(m_profiles.size() - 1);
    return {kProfilesTopic};
}

// Checks the name, then the folder, then the opened file itself, and hands over an open QFile only
// if all three pass. For writing, the file is created if missing and emptied if present.
bool ServiceState::openProfileFile(const QString& fileName, QIODevice::OpenMode mode, QFile* file, QString* error)
{
    // The service acts with all of the user's rights on a path the application names: it touches
    // profile files only, in folders of the user's own, and never follows a link to somewhere else.
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    // The suffix is what follows the last dot and is compared with case, so "/home/u/a.b.qvp"
    // passes while "/home/u/a.QVP" does not.
    if (!info.isAbsolute() || (suffix != QLatin1String("vellacor") && suffix != QLatin1String("qvp"))) {
        *error = QStringLiteral("%1: not a profile file (.vellacor or .qvp)").arg(fileName);
        return false;
    }
    struct stat folder {};
    // The folder must belong to the user running the service and must not be writable by everyone:
    // mode 0755 or 0775 passes, 0777 does not.
    if (::stat(QFile::encodeName(info.absolutePath()).constData(), &folder) != 0 || !S_ISDIR(folder.st_mode)
        || folder.st_uid != ::getuid() || (folder.st_mode & S_IWOTH) != 0) {
        *error = QStringLiteral("%1: not in a folder of this user").arg(fileName);
        return false;
    }
    // O_TRUNC is left out on purpose of order: the file is emptied only after fstat has accepted
    // it, so a refused file keeps its contents.
    const int flags = (mode & QIODevice::WriteOnly) ? O_WRONLY | O_CREAT : O_RDONLY;
    // Non-blocking, so that a FIFO under a profile's name cannot hold the service; fstat refuses it.
    const int fd = ::open(QFile::encodeName(fileName).constData(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        *error = QStringLiteral("%1: cannot be opened (%2)").arg(fileName, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Asks about the open descriptor and not the path, so the answer concerns the very file that
    // will be read or written, even if the name is replaced meanwhile.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::getuid()
        || ((mode & QIODevice::WriteOnly) && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        *error = QStringLiteral("%1: not a regular file of this user").arg(fileName);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // With AutoCloseHandle the QFile owns the descriptor from here on and closes it when the
    // caller's object goes out of scope.
    if (!file->open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = QStringLiteral("%1: cannot be opened (%2)").arg(fileName, file->errorString());
        return false;
    }
    return true;
}

// An absent "iconPath" reads as an empty text, which is then stored as the icon.
QStringList ServiceState::setProfileIcon(const QJsonObject& payload, QString* error)
{
    const int index = profileIndex(payload.value(kProfileId).toString());
    if (index < 0) {
        *error = QStringLiteral("setProfileIcon names no open profile");
        return {};
    }
    QJsonObject profile = m_profiles.at(index).toObject();
    profile.insert(QStringLiteral("icon"), payload.value(QStringLiteral("iconPath")).toString());
    // at() returned a copy, so the edit reaches the state only through replace(). The other
    // profile edits work the same way.
    m_profiles.replace(index, profile);
    return {kProfilesTopic};
}

// Linear search that returns the first match, or -1. The index goes stale as soon as a profile is
// added, removed or moved.
int ServiceState::profileIndex(const QString& id) const
{
    for (int i = 0; i < m_profiles.size(); ++i) {
        if (m_profiles.at(i).toObject().value(QStringLiteral("id")).toString() == id)
            return i;
    }
    return -1;
}

// Makes the profile the active one by giving it the greatest time of all. `index` must be valid;
// callers take it from a search or from the size of the list.
void ServiceState::activate(int index)
{
    QJsonObject profile = m_profiles.at(index).toObject();
    // Later than every other profile even when two activations fall into the same millisecond.
    double latest = QDateTime::currentMSecsSinceEpoch();
    // Takes one more than any stored time when the clock is not ahead: at 1000 with stored times
    // 1000 and 1005, the result is 1006. This also covers a clock that was set back.
    for (const QJsonValue& other : qAsConst(m_profiles))
        latest = qMax(latest, other.toObject().value(kLastActivated).toDouble() + 1);
    profile.insert(kLastActivated, static_cast<qint64>(latest));
    m_profiles.replace(index, profile);
}

// Sorts actions by type into preferences, integrations and profiles. An empty result with no error
// means success with nothing to send.
QStringList ServiceState::apply(const QJsonObject& action, QString* error)
{
    const QString type = action.value(kType).toString();
    if (type == QLatin1String("UPDATE_PREFERENCE")) {
        const QJsonObject update = action.value(QStringLiteral("update")).toObject();
        const QString key = update.value(kType).toString();
        if (key.isEmpty() || !update.contains(QStringLiteral("value"))) {
            *error = QStringLiteral("UPDATE_PREFERENCE needs \"update\" with \"type\" and \"value\"");
            return {};
        }
        // Stored only: the preferences the application reads back carry nothing but the screen rotation.
        m_preferences.insert(key, update.value(QStringLiteral("value")));
        return {};
    }
    if (type == QLatin1String("ROTATE_SCREEN")) {
        // Quarter turns that wrap: 270 + 90 = 360 becomes 0. A missing rotation counts as 0, so
        // the first turn gives 90.
        m_preferences.insert(kScreenRotation, (m_preferences.value(kScreenRotation).toInt() + 90) % 360);
        return {kPreferencesTopic};
    }
    if (type == QLatin1String("ADD_APP") || type == QLatin1String("REMOVE_APP")
        || type == QLatin1String("REMOVE_ALL_CUSTOM_APPS"))
        return applyAppAction(type, action, error);
    // Takes every remaining type, including a missing one, and is where unknown types are refused.
    return applyProfileAction(type, action, error);
}

QStringList ServiceState::applyAppAction(const QString& type, const QJsonObject& action, QString* error)
{
    // Handled before the path is looked at, because this action needs none.
    if (type == QLatin1String("REMOVE_ALL_CUSTOM_APPS")) {
        QJsonArray kept;
        for (const QJsonValue& app : qAsConst(m_apps)) {
            // An integration without the member reads as not built in and is dropped too.
            if (app.toObject().value(kBuiltIn).toBool())
                kept.append(app);
        }
        m_apps = kept;
        return {kAppsTopic};
    }
    if (lacks(action, kPath, error))
        return {};
    const QString path = action.value(kPath).toString();
    int index = -1;
    for (int i = 0; i < m_apps.size(); ++i) {
        // Paths are compared as plain text, and the loop runs on after a match, so of two entries
        // with one path the later is taken.
        if (m_apps.at(i).toObject().value(kPath).toString() == path)
            index = i;
    }
    if (type == QLatin1String("REMOVE_APP")) {
        if (index < 0) {
            *error = QStringLiteral("REMOVE_APP: no integration at %1").arg(path);
            return {};
        }
        m_apps.removeAt(index);
        return {kAppsTopic};
    }
    // ADD_APP for a path already listed is no error: nothing changes, so there is no topic to
    // send.
    if (index >= 0)
        return {};
    // An added folder becomes a custom integration named after the folder; the service would read
    // its description from the folder, which the stand-in does not.
    const QString name = QFileInfo(path).fileName();
    m_apps.append(QJsonObject{{kPath, path},
                              {QStringLiteral("id"), QString(QStringLiteral("custom.") + name)},
                              {QStringLiteral("name"), name},
                              {kBuiltIn, false},
                              {QStringLiteral("isSigned"), false}});
    return {kAppsTopic};
}

// The branches run from actions that need no active profile to those that do, and each returns by
// itself. The order matters, since adding a profile must also work on an empty list.
QStringList ServiceState::applyProfileAction(const QString& type, const QJsonObject& action, QString* error)
{
    // Worked out before any edit; the branches that change the list return before this value is
    // used.
    const int active = activeProfileIndex();
    if (type == QLatin1String("ADD_PROFILE")) {
        // Untitled, as the service makes it: the tabs show it under a numbered default title in the
        // user's language until an application or a name is chosen.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_profiles.append(QJsonObject{{QStringLiteral("id"), id},
                                      {QStringLiteral("app"), QString()},
                                      {QStringLiteral("title"), QString()},
                                      {QStringLiteral("tags"), QJsonArray()},
                                      {QStringLiteral("filename"), QString(id + QStringLiteral(".vellacor"))},
                                      {kAssignments, QJsonObject()}});
        activate(m_profiles.size() - 1);
        return {kProfilesTopic};
    }
    if (type == QLatin1String("ACTIVATE_PROFILE") || type == QLatin1String("CLOSE_PROFILE")
        || type == QLatin1String("UPDATE_PROFILE")) {
        if (lacks(action, kProfileId, error))
            return {};
        const QString id = action.value(kProfileId).toString();
        const int index = profileIndex(id);
        if (index < 0) {
            *error = QStringLiteral("%1: no profile %2").arg(type, id);
            return {};
        }
        if (type == QLatin1String("ACTIVATE_PROFILE")) {
            activate(index);
        } else if (type == QLatin1String("CLOSE_PROFILE")) {
            // Closing the active profile needs no further step: with times 10, 30 and 20, removing
            // the 30 makes the 20 active.
            m_profiles.removeAt(index);
        } else {
            QJsonObject profile = m_profiles.at(index).toObject();
            // Copies only the members the action carries, so {"title": "A"} leaves tags and icon
            // alone. Members outside the list, such as the id or the assignments, cannot be
            // changed this way.
            for (const QString& member : kProfileMembers) {
                if (action.contains(member))
                    profile.insert(member, action.value(member));
            }
            m_profiles.replace(index, profile);
        }
        return {kProfilesTopic};
    }
    if (type == QLatin1String("REORDER_PROFILES")) {
        QJsonArray reordered;
        QJsonArray rest = m_profiles;
        for (const QJsonValue& id : action.value(QStringLiteral("order")).toArray()) {
            for (int i = 0; i < rest.size(); ++i) {
                // Each match is taken out of `rest`, so an id named twice or unknown finds nothing
                // and is skipped. Profiles a, b, c, d with the order c, a, c become c, a, b, d.
                if (rest.at(i).toObject().value(QStringLiteral("id")) == id) {
                    reordered.append(rest.takeAt(i));
                    break;
                }
            }
        }
        // Profiles the order leaves out keep their relative order after the named ones.
        for (const QJsonValue& profile : qAsConst(rest))
            reordered.append(profile);
        // The active profile stays the same one, as its activation time moves with it.
        m_profiles = reordered;
        return {kProfilesTopic};
    }

    // Tested before the check for an active profile, so that an unknown type is reported as such
    // even when the list is empty.
    const bool knownModuleAction = type == QLatin1String("NEXT_PROFILE") || type == QLatin1String("PREVIOUS_PROFILE")
                                   || type == QLatin1String("ASSIGN_MODULE") || type == QLatin1String("CLEAR_MODULE")
                                   || type == QLatin1String("CLEAR_ALL_MODULES")
                                   || type == QLatin1String("ASSIGN_TO_ALL_APP_PROFILES");
    if (!knownModuleAction) {
        *error = QStringLiteral("unknown dispatch type \"%1\"").arg(type);
        return {};
    }
    if (active < 0) {
        *error = QStringLiteral("%1: there is no profile").arg(type);
        return {};
    }
    if (type == QLatin1String("NEXT_PROFILE") || type == QLatin1String("PREVIOUS_PROFILE")) {
        // Going back is written as size - 1 steps forward, because % would give a negative result
        // for -1. With 3 profiles and the first active, (0 + 2) % 3 = 2 is the last one.
        const int step = type == QLatin1String("NEXT_PROFILE") ? 1 : m_profiles.size() - 1;
        activate((active + step) % m_profiles.size());
        return {kProfilesTopic};
    }

    // Both are copies, so the returns on a missing member below leave the stored profile
    // untouched.
    QJsonObject profile = m_profiles.at(active).toObject();
    QJsonObject assignments = profile.value(kAssignments).toObject();
    if (type == QLatin1String("CLEAR_ALL_MODULES")) {
        assignments = QJsonObject();
    } else {
        if (lacks(action, kUuid, error))
            return {};
        const QString uuid = action.value(kUuid).toString();
        if (type == QLatin1String("ASSIGN_MODULE")) {
            if (lacks(action, QStringLiteral("assignment"), error))
                return {};
            assignments.insert(uuid, action.value(QStringLiteral("assignment")));
        } else if (type == QLatin1String("CLEAR_MODULE")) {
            assignments.remove(uuid);
        } else {
            // ASSIGN_TO_ALL_APP_PROFILES: the active profile's assignment of the module goes to every
            // profile of the same application.
            const QJsonValue app = profile.value(QStringLiteral("app"));
            for (int i = 0; i < m_profiles.size(); ++i) {
                QJsonObject other = m_profiles.at(i).toObject();
                // The active profile is the source and is skipped. Profiles whose "app" is an
                // empty text match each other like any other equal value.
                if (i == active || other.value(QStringLiteral("app")) != app)
                    continue;
                QJsonObject otherAssignments = other.value(kAssignments).toObject();
                // Absence is carried over as well: if the active profile has nothing on this
                // module, the others lose their assignment of it.
                if (assignments.contains(uuid))
                    otherAssignments.insert(uuid, assignments.value(uuid));
                else
                    otherAssignments.remove(uuid);
                other.insert(kAssignments, otherAssignments);
                m_profiles.replace(i, other);
            }
            // Returns past the write-back below, since the active profile itself has not changed.
            return {kProfilesTopic};
        }
    }
    // Shared end of ASSIGN_MODULE, CLEAR_MODULE and CLEAR_ALL_MODULES: puts the edited assignments
    // into the profile copy, which then replaces the stored one.
    profile.insert(kAssignments, assignments);
    m_profiles.replace(active, profile);
    return {kProfilesTopic};
}
