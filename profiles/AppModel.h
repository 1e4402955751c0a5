#pragma once

#include "assignments/ApplicationLookup.h"
#include "profiles/App.h"
#include "profiles/AppList.h"
#include "servicelink/ServiceWire.h"
#include "shell/LogThrottle.h"

#include <QAbstractListModel>
#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// Every application the desktop application knows: the integrations the background service has
// loaded (keyed by the folder of their package) and the applications it reports as running. The
// model mirrors the service; user edits of the integration list leave it as signals that the service
// client turns into commands, and the service answers with a new application list.
//
// Row order: the integrations in the order of their folder paths, then the running applications in
// the service's order. Applications are shared: a caller that keeps a pointer keeps a removed
// application alive.
class AppModel : public QAbstractListModel, public ApplicationLookup
{
    Q_OBJECT
    // QML wraps QObject lists only, not lists of shared pointers: it reads the same rows as objects.
    Q_PROPERTY(QList<QObject*> all READ allObjects NOTIFY dataChanged)

public:
    // The most running applications shown.
    static constexpr int MAX_RUNNING_APPS = 500;
    // The most integrations taken from one application list (package errors included). A desktop
    // has some dozens; a damaged or hostile list costs no more than this many objects.
    static constexpr int MAX_INTEGRATIONS = 1000;

    enum Role {
        IdRole = Qt::UserRole + 1,
        KeyRole,
        NameRole,
        PathRole,
        IconUrlRole,
        MessagesRole,
        StatusMessageRole,
        ConfigRole,
        InputsRole,
        ValidRole,
        BuiltInRole,
        IsSecondaryRole,
        IsSignedRole,
        IsDummyRole,
        DummyUrlRole,
        DummyTextRole,
    };
    Q_ENUM(Role)

    // The name the service gives its default integration (the one with the empty id); compared
    // untranslated.
    static const QString DEFAULT_APP_NAME;

    static AppModel* _instance;
    // The process-wide list; the first call (start-up, with the application object) creates it.
    static AppModel* getInstance(QObject* parent = nullptr);

    // Holds the placeholder default application until the service's first application list.
    explicit AppModel(QObject* parent = nullptr);
    ~AppModel() override;

    QList<QSharedPointer<App>> all() const;
    QList<QObject*> allObjects() const;

    // The integration with the empty id named "Universal"; null when the service lists none.
    QSharedPointer<App> getSharedDefault() const;
    QSharedPointer<App> getById(const QString& id) const;
    // The assignments' view of getById and getSharedDefault.
    Application applicationById(const QString& id) const override;
    Application defaultApplication() const override;
    QSharedPointer<App> getByPath(const QString& path) const;
    QSharedPointer<App> getSecondaryByExe(const QString& exe) const;
    QSharedPointer<App> getByIndex(int index) const;
    // Resolves the application key a profile stores: an id text, or {"name", "bundle"} as a map or
    // a script object. Null for a null key or an unknown id; the default application for the rest.
    QSharedPointer<App> getByKey(const QVariant& key);
    // The first row sharing a process identifier with `bundle`; else a running-style application
    // made for the look-up, which the model keeps (one per name and identifier set) but does not list.
    QSharedPointer<App> getByProcessIdentifiers(const QString& name, const QStringList& bundle);
    bool hasProcess(const QString& name) const;

    // Adds the integration folder the user picked (`notify`: ask the service to load it). A folder
    // that does not exist gives an application that is not stored, carrying the reason.
    QSharedPointer<App> add(const QString& path, bool notify);
    void removePath(const QString& path);
    // Hands the preferences' integration-folder choices to this list (the application's model).
    static void serveIntegrationFolders();
    void remove(const QString& id);
    // Replaces the running applications with those of the service's running-applications update.
    void updateSecondary(const QJsonArray& apps);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void appAdded(QString path);
    void appRemoved(QString path);
    void requestReload();
    void requestClearCustom();
    // A command for the service; it leaves the way the profile list's commands do.
    void serviceCommand(ServiceWire::Command command, const QJsonValue& value);
    // Shares its name with, and does not replace, the item-model signal; carries all(), which QML
    // reads as an array of application objects.
    void dataChanged(AppList all);
    void dataSyncComplete(AppList all);

public slots:
    // The service's report of one integration's connection status.
    void setAppStatus(const QString& id, bool connected);
    // Rebuilds the integrations from the service's application list and its package errors
    // (integration folder -> message texts).
    void sync(QVariantList appsData, QVariantMap bundleErrors);

public:
    Q_INVOKABLE App* getDefault();
    Q_INVOKABLE QString id(int row) const;
    Q_INVOKABLE QString name(int row) const;
    Q_INVOKABLE QString path(int row) const;
    Q_INVOKABLE bool builtIn(int row) const;
    Q_INVOKABLE bool isSecondary(int row) const;
    Q_INVOKABLE bool isSigned(int row) const;
    Q_INVOKABLE bool valid(int row) const;
    Q_INVOKABLE QStringList messages(int row) const;
    Q_INVOKABLE void requestSecondary();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void clearCustom();
    // Opens an integration folder in the file browser; false for anything that is not a folder.
    Q_INVOKABLE bool openBundle(const QString& path);

private:
    QSharedPointer<App> makeIntegration(const QString& path, bool builtIn);
    int rowOfPath(const QString& path) const;
    // Puts one integration into the rows, with the row signals (none inside a reset); no other signal.
    void insertPath(const QString& path, const QSharedPointer<App>& app);
    // Takes one stored integration out of the rows, with the row signals (none inside a reset); no
    // other signal.
    void takePath(const QString& path);

    QMap<QString, QSharedPointer<App>> _appsByPath;
    QList<QSharedPointer<App>> _secondaryApps;
    // What each running application was made from, row by row with _secondaryApps.
    QStringList _secondaryRecords;
    // Applications made for key look-ups that no row matched, by name and identifier set.
    QHash<QString, QSharedPointer<App>> _lookupApps;
    // While an application list resets the model, rows change without row signals.
    bool _resetting = false;
    LogThrottle _unknownStatusLines;
};
