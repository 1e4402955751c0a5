#pragma once

#include "assignments/Assignment.h"
#include "profiles/App.h"

#include <QIcon>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

// One open profile (one tab): the desktop application's mirror of a profile the background service
// keeps. It holds the title, mode tags, icon and image, the key of its application, its file name,
// when it was last activated, one Assignment per module and the module being edited.
//
// The profile never stores itself: its setters update the mirror and report the change by a signal,
// and the profile list turns those reports into edits for the service. The service's answer comes
// back through sync().
class Profile : public QObject
{
    Q_OBJECT
    // For the views: only icons and pictures they can load at once (App::viewableIconUrl).
    Q_PROPERTY(QUrl iconUrl READ viewIconUrl NOTIFY iconChanged)
    Q_PROPERTY(QUrl imageUrl READ viewImageUrl NOTIFY imageChanged)
    Q_PROPERTY(QString id READ id NOTIFY idChanged)
    // Bindings follow every change of the title, also the automatic title that is not reported to
    // the profile list as an edit.
    Q_PROPERTY(QString title READ title WRITE writeTitle NOTIFY displayedTitleChanged)
    Q_PROPERTY(QStringList tags READ tags NOTIFY tagsChanged)
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY iconChanged)
    Q_PROPERTY(QString image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(App* defaultApp READ rawDefaultApp NOTIFY appChanged)
    Q_PROPERTY(App* app READ rawApp NOTIFY appChanged)
    Q_PROPERTY(qint64 lastActivated READ lastActivated NOTIFY lastActivatedChanged)
    Q_PROPERTY(QString filename READ filename WRITE setFilename NOTIFY filenameChanged)
    Q_PROPERTY(bool hasApp READ hasApp NOTIFY appChanged)
    Q_PROPERTY(bool hasAdobeExtensionApp READ hasAdobeExtensionApp NOTIFY appChanged)
    Q_PROPERTY(QString selectedModuleUuid READ selectedModuleUuid WRITE setSelectedModuleUuid NOTIFY
                   selectedModuleChanged)
    Q_PROPERTY(QString selectedModuleType READ selectedModuleType NOTIFY selectedModuleChanged)
    Q_PROPERTY(Assignment* selectedAssignment READ selectedModuleAssignment NOTIFY selectedModuleChanged)
    Q_PROPERTY(bool isCoreButton READ isCoreButton NOTIFY selectedModuleChanged)
    Q_PROPERTY(bool showQuickStart READ showQuickStart WRITE setShowQuickStart NOTIFY showQuickStartChanged)

public:
    // The hosts whose integration runs as an extension inside the host: when such an integration is
    // not connected, the layout view offers to reinstall the extension.
    static const QSet<QString> ADOBE_EXTENSION_APP_IDS;

    explicit Profile(QString id = QString(), QObject* parent = nullptr);
    ~Profile() override;

    // Applies one profile record of the service.
    void sync(const QVariantMap& record);
    // The same for a record as the service client hands it on (a JSON object) or as a map: only the
    // members are converted, and the assignment data is kept as it came until it is needed.
    void syncRecord(const QVariant& record);
    // One member of a record held as a JSON object or as a map, without converting the whole record.
    static QVariant recordMember(const QVariant& record, const QString& key);
    // Whether `record` is the record this profile read last, member for member.
    bool hasRead(const QVariant& record) const;
    // Applies only the members of `record` that differ from the record read last: what the service
    // did not change since then stays as this profile holds it, edits made here included. A profile
    // that has read no record of its own reads the whole record.
    void syncChanges(const QVariant& record);
    // The activation time of the record read last; 0 before the first.
    qint64 readActivation() const;

    QString id() const { return m_id; }
    QString title() const { return m_title; }
    QStringList tags() const { return m_tags; }
    QString notes() const { return m_notes; }
    QString icon() const { return m_icon; }
    QIcon iconPicture() const { return m_iconPicture; }
    QString image() const { return m_image; }
    QIcon imagePicture() const { return m_imagePicture; }
    qint64 lastActivated() const { return m_lastActivated; }
    QString filename() const { return m_filename; }
    bool showQuickStart() const { return m_showQuickStart; }
    // The application key as stored: what the service or the application choice gave, unresolved.
    QVariant storedAppKey() const { return m_appKey; }
    QMap<QString, Assignment*> assignments() const;
    QVariantMap cachedAssignmentData() const;
    // Whether the Assignment objects of the data last applied have been made; they are made when
    // first asked for (assignments, assignmentForModule, the selection, the share description).
    bool hasMadeAssignments() const { return !m_assignmentsPending; }

    // `notify` false stores the title without reporting it as an edit.
    void setTitle(const QString& title, bool notify);
    Q_INVOKABLE void setTitleQML(QVariant title);
    void setTags(const QStringList& tags);
    Q_INVOKABLE void addTag(const QString& tag);
    Q_INVOKABLE void removeTag(const QString& tag);
    Q_INVOKABLE bool isTaggedWith(const QString& tag) const;
    void setIcon(const QString& path);
    void setImage(const QString& path);
    void setFilename(const QString& name);
    void setLastActivated(qint64 ms);
    void activate();
    // Stamps the current time, or one millisecond after `latest` when this clock is not past it.
    void activateAfter(qint64 latest);
    void setShowQuickStart(bool show) { m_showQuickStart = show; }
    Q_INVOKABLE void setSaveInfo(QString title, QString notes, QString image);

    // The application, resolved from the stored key; null when the key names none.
    QSharedPointer<App> app() const;
    bool hasApp() const;
    // The resolved application's own key; invalid without an application.
    QVariant appKey() const;
    bool hasIntegratedApp() const;
    bool hasSecondaryApp() const;
    QString appId() const;
    bool hasAdobeExtensionApp() const;
    bool isDefault() const;
    Q_INVOKABLE bool shouldShowIntro() const;
    QString getDefaultTitle() const;
    QUrl iconUrl() const;
    QUrl imageUrl() const;
    QUrl viewIconUrl() const;
    QUrl viewImageUrl() const;

    // Gives a profile without an application its application; a profile never changes applications.
    void selectApp(QSharedPointer<App> app);
    Q_INVOKABLE void selectApp(QVariant appKey);

    // Module assignments.
    void setAssignments(const QVariantMap& data, bool refresh);
    Q_INVOKABLE Assignment* assignmentForModule(QString uuid);
    QString selectedModuleUuid() const { return m_selectedModuleUuid; }
    void setSelectedModuleUuid(QString uuid);
    QString selectedModuleType() const;
    Assignment* selectedModuleAssignment() const;
    bool isCoreButton() const;
    Q_INVOKABLE int coreType() const;
    Q_INVOKABLE QVariantList presetsForModuleType(QString moduleType) const;
    Q_INVOKABLE QVariantList inputs() const;
    void clearModule(QString uuid);
    Q_INVOKABLE void clearAllModules();

    // The HTML text that presents the profile when it is shared.
    QString getShareDescription() const;

signals:
    void idChanged(QString id);
    void titleChanged(QString profileId, QString title);
    void tagsChanged(QString profileId, QStringList tags);
    void iconChanged(QString profileId, QString icon);
    void imageChanged(QString profileId, QString image);
    void appSelected(QString profileId, QSharedPointer<App> app);
    // The application objects the views read changed: another application was chosen, or an update
    // of the application list replaced the object the key names.
    void appChanged();
    void lastActivatedChanged(QString profileId, qint64 lastActivated);
    void filenameChanged(QString profileId, QString filename);
    void assignmentsChanged(QString profileId, QMap<QString, Assignment*> assignments);
    void moduleAssigned(QString profileId, QString uuid, Assignment* assignment);
    void moduleCleared(QString profileId, QString uuid);
    void allModulesCleared(QString profileId);
    void updateSaveData(QString profileId, QString title, QStringList tags, QString notes, QString image);
    void selectedModuleChanged();
    void showQuickStartChanged();
    void displayedTitleChanged();

public slots:
    // Loads the service's data of modules that were connected after the profile was read.
    void refreshAssignments();
    void updateQSPanelVisibility(QVariantMap map);
    void notifySelectedModuleSettingsChanged();

private:
    void writeTitle(const QString& title) { setTitle(title, true); }
    App* rawApp() const;
    App* rawDefaultApp() const;
    // Tells the views when the objects behind `app` and `defaultApp` are no longer the ones they hold.
    void followApplicationObjects();
    // Whether the stored key names an application; only then is the key fixed.
    bool hasStoredAppKey() const;
    Assignment* createAssignment();
    void deleteAssignments();
    // Applies assignment data held as a JSON object or as a map.
    void applyAssignments(const QVariant& data, bool refresh);
    // Makes the Assignment objects of the data applied last when they have not been made yet.
    void makeAssignments();
    void makeAssignments() const { const_cast<Profile*>(this)->makeAssignments(); }
    // assignmentsChanged, with the objects made first when someone listens.
    void emitAssignmentsChanged();
    // Applies the assignment data of a record.
    void applyRecordAssignments(const QVariant& record);

    QString m_id;
    QString m_icon;
    QIcon m_iconPicture;
    QString m_title;
    QStringList m_tags;
    QString m_notes;
    QString m_image;
    QIcon m_imagePicture;
    QVariant m_appKey;
    qint64 m_lastActivated = 0;
    QString m_filename;
    // The service's record read last, as it came: a later record that differs is read again.
    QVariant m_readRecord;
    QMap<QString, Assignment*> m_assignments;
    // The service's assignment data last applied with an application: a JSON object as it came, or
    // a map.
    QVariant m_cachedAssignmentData;
    // Set while the objects of the cached data have not been made: they are made from it, with the
    // application id and the modules' type names of the moment it was applied.
    bool m_assignmentsPending = false;
    QString m_pendingAppId;
    QVector<QPair<QString, QString>> m_pendingTypeNames;
    QString m_selectedModuleUuid;
    bool m_showQuickStart = false;
    QPointer<App> m_shownApp;
    QPointer<App> m_shownDefaultApp;
};
