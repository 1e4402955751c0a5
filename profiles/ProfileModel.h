#pragma once

#include "profiles/Profile.h"
#include "servicelink/ServiceWire.h"
#include "shell/LogThrottle.h"

#include <QAbstractListModel>
#include <QHash>
#include <QIcon>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

using ProfileList = QList<QSharedPointer<Profile>>;

// The profiles the background service keeps open, one per tab, in the service's order, and which of
// them is active. The list is rebuilt only from the service's profiles updates (sync); every change
// the user makes leaves as one dispatch action for the service, whose next profiles update shows the
// result. The application never writes a profile itself.
class ProfileModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString activeProfileId READ activeProfileId WRITE setActiveProfileId NOTIFY activeProfileIdChanged)
    Q_PROPERTY(Profile* activeProfile READ rawActiveProfile NOTIFY activeProfileIdChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        AppRole,
        LastActivatedRole,
        FilenameRole,
    };
    Q_ENUM(Role)

    // The most profiles taken from one profiles update. The service keeps some dozens open; a damaged
    // or hostile list costs no more than this many profiles and tabs.
    static constexpr int MAX_PROFILES = 1000;
    // Warnings about the elements of one profiles update; the rest are counted in one line.
    static constexpr int MAX_SYNC_WARNINGS = 10;

    // The id of the blank profile handed out while there is no active profile.
    static const QString DEFAULT_PROFILE_ID;

    static ProfileModel* _instance;
    // The process-wide list; the first call (start-up, with the application object) creates it.
    static ProfileModel* getInstance(QObject* parent = nullptr);

    explicit ProfileModel(QObject* parent = nullptr);
    ~ProfileModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Closes one profile: tells the service and drops the row at once.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    QHash<int, QByteArray> roleNames() const override;

    static QStringList ids(const ProfileList& profiles);
    ProfileList profiles() const { return _profiles; }
    QStringList profileIds() const;
    int indexFromId(const QString& id) const;
    QSharedPointer<Profile> profileById(const QString& id) const;
    QSharedPointer<Profile> profileAtIndex(int i) const;
    // A negative index means the active profile.
    QSharedPointer<Profile> getByIndex(int i) const;
    QString getTitle(int i) const;
    QVariant getAppKey(int i) const;
    // Never null: the blank default profile while no profile is active.
    QSharedPointer<Profile> activeProfile() const;
    Profile* rawActiveProfile() const;
    QSharedPointer<Profile> defaultProfile() const { return _defaultProfile; }
    QString activeProfileId() const { return _activeProfileId; }
    // The profile activated last, by the activation times the profiles hold now.
    QString findActiveProfileId() const;
    void setActiveProfileId(const QString& id);
    // `silent`: the service made the switch, so it is not told about it.
    void setActiveProfileId(const QString& id, bool silent);
    void nextProfile();
    void previousProfile();
    void reorder(const QStringList& order);
    bool addTab();
    bool close(const QString& id);
    static QIcon defaultIcon();
    static QIcon defaultImage();
    void beginSync() { _syncing = true; }
    void endSync() { _syncing = false; }

signals:
    void activeProfileIdChanged(QString id);
    // The whole list after every change of it; shares its name with, and does not replace, the
    // item model's cell-change signal.
    void dataChanged(ProfileList profiles);
    void dispatch(QVariantMap action);
    // A command for the service from the profile actions; it leaves the way the dispatch actions do.
    void serviceCommand(ServiceWire::Command command, const QJsonValue& value);
    void newAppSelected(QString profileId);
    // A shared profile, copied into the share folder, ready for the cloud upload.
    void profileShareReady(const QString& file, const QString& description, const QString& title);

public slots:
    void sync(QVariantList profilesData);
    // The service's answer to a share request: copies the named profile's file into the share folder
    // and reports it ready for the upload.
    void shareProfile(const QJsonObject& answer);
    void onTitleChanged(QString profileId, QString title);
    void onTagsChanged(QString profileId, QStringList tags);
    void onAppSelected(QString profileId, QSharedPointer<App> app);
    void onFilenameChanged(QString profileId, QString filename);
    void onModuleAssigned(QString profileId, QString uuid, Assignment* assignment);
    void onModuleCleared(QString profileId, QString uuid);
    void onUpdateSaveData(QString profileId, QString title, QStringList tags, QString notes, QString image);
    void onAllModulesCleared(QString profileId);

public:
    Q_INVOKABLE Profile* rawDefaultProfile() const { return _defaultProfile.data(); }
    Q_INVOKABLE void assignToAllAppProfiles(QString uuid);
    void sendToService(ServiceWire::Command command, const QJsonValue& value);

private:
    QSharedPointer<Profile> createProfile(const QString& id);
    // The listed profile an edit report names; null, with a log line, for one that has left the list.
    QSharedPointer<Profile> editedProfile(const char* slot, const QString& profileId) const;
    // Module edits act for the active profile only: the actions carry no profile id.
    bool isActiveForModuleEdit(const char* slot, const char* verb, const QString& profileId) const;

    // The first listed profile with the largest of `time` above 0; null when there is none.
    QString latestBy(qint64 (Profile::*time)() const) const;
    // The listed profile whose record read last carries the latest activation time; null when no
    // record carries one above 0. Equal times: the first in the list.
    QString latestReportedActivation() const;
    // The latest activation time of the listed profiles other than `profile`.
    qint64 latestActivationBesides(const Profile* profile) const;
    // The active profile holds the latest activation time of the list, as the tabs read it, also
    // when a time the service gave is behind one this clock stamped on another profile.
    void keepActiveLatest();

    // Rebuilds the row of each id after every change of the list.
    void indexRows();

    bool _firstSync = true;
    ProfileList _profiles;
    // The row of each listed id: look-ups by id stay cheap with many open profiles.
    QHash<QString, int> _rowOfId;
    QSharedPointer<Profile> _defaultProfile;
    QString _activeProfileId;
    bool _syncing = true;
    // Look-ups of profiles that are not there come from the service's updates as well (a share
    // answer, a notification or a preview while no profile is open): a flood of them writes a few
    // lines a second and the count of the rest.
    mutable LogThrottle _missingProfileLines;
    mutable LogThrottle _noActiveProfileLines;
    mutable LogThrottle _missingActivationLines;
    LogThrottle _shareRefusalLines;

    static QIcon _blankProfileIcon;
};

Q_DECLARE_METATYPE(ProfileList)
