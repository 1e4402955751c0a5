#pragma once

#include "profiles/QuickStartFilters.h"
#include "shell/QuorvelDefinitions.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// One application the desktop application knows: an integration (filled by IntegratedApp from the
// service's application record), an application the service reports as running, or a placeholder
// tile of the application grid. It carries the application's identity, icon, inputs, modes, presets,
// translations and quick-start profiles, and the connection state of its host integration with the
// colour, tooltip and help address the layout view shows for it.
class App : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id NOTIFY idChanged)
    Q_PROPERTY(QVariant key READ key NOTIFY keyChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString path READ path NOTIFY pathChanged)
    Q_PROPERTY(QIcon icon READ icon NOTIFY iconChanged)
    // The views get the icon's address only for a file they can load at once (see viewableIconUrl).
    Q_PROPERTY(QUrl iconUrl READ viewIconUrl NOTIFY iconChanged)
    Q_PROPERTY(QImage iconData READ iconData NOTIFY iconChanged)
    Q_PROPERTY(QVariantList profiles READ profiles NOTIFY profilesChanged)
    Q_PROPERTY(QStringList messages READ messages NOTIFY messagesChanged)
    Q_PROPERTY(QVariantList installMessages READ installMessages NOTIFY installMessagesChanged)
    Q_PROPERTY(QVariantMap config READ config NOTIFY configChanged)
    Q_PROPERTY(QVariantList inputs READ inputs NOTIFY inputsChanged)
    Q_PROPERTY(QStringList modes READ modes NOTIFY modesChanged)
    Q_PROPERTY(QStringList additionalActions READ additionalActions NOTIFY additionalActionsChanged)
    Q_PROPERTY(QStringList processIdentifiers READ processIdentifiers NOTIFY processIdentifiersChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY messagesChanged)
    Q_PROPERTY(bool builtIn READ builtIn NOTIFY pathChanged)
    Q_PROPERTY(bool customApp READ customApp NOTIFY pathChanged)
    Q_PROPERTY(bool isSigned READ isSigned NOTIFY statusChanged)
    Q_PROPERTY(bool isDummy READ isDummy NOTIFY statusChanged)
    Q_PROPERTY(QString dummyText READ dummyText NOTIFY statusChanged)
    Q_PROPERTY(QString dummyUrl READ dummyUrl NOTIFY statusChanged)
    Q_PROPERTY(App::ConnectionStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY statusChanged)
    Q_PROPERTY(QString statusHelpText READ statusHelpText NOTIFY statusChanged)
    Q_PROPERTY(QString statusHelpUrl READ statusHelpUrl NOTIFY statusChanged)
    Q_PROPERTY(bool isSecondary READ isSecondary NOTIFY statusChanged)
    Q_PROPERTY(QuickStartFilters* filters READ getQuickStartFilters NOTIFY idChanged)
    Q_PROPERTY(QVariantList filteredProfiles READ filteredProfiles NOTIFY quickstartFiltersChanged)

public:
    enum ConnectionStatus { CONNECTED = 0, DISCONNECTED = 1, CLOSED = 2, UNDEFINED_CONNECTION = 3 };
    Q_ENUM(ConnectionStatus)

    // The icon every application shows until it has one of its own.
    static const QUrl DEFAULT_ICON_URL;

    // An application to be filled by an integration's synchronisation.
    explicit App(QObject* parent = nullptr);
    // A placeholder tile of the application grid; `iconPath` is a file or resource path.
    App(QString name, QString dummyText, QString iconPath, QString dummyUrl);
    // An application the service reports as running, from one element of its running-applications
    // update (see RunningAppRecord).
    explicit App(QJsonObject record);

    // The key a profile stores for its application.
    virtual QVariant key() const;
    virtual QImage iconData() const;
    virtual bool builtIn() const;
    virtual bool customApp() const;

    // The path an application's icon image is loaded from: the local file of a file URL, otherwise the
    // Qt resource that the URL's path names (":" for an empty URL).
    static QString iconFilePath(const App& app);
    // An icon or image read from `path` when it is a regular file (or a resource), else a null one.
    // A file outside the resources is opened without following a link and read from the checked
    // descriptor.
    // Largest icon or picture file read, and the most pixels its header may announce: a small file
    // can announce an image that needs gigabytes once decoded.
    static constexpr qint64 MAX_ICON_FILE_BYTES = 16 * 1024 * 1024;
    static constexpr qint64 MAX_ICON_PIXELS = 4096 * 4096;
    static bool isIconFile(const QString& path);
    // What the views may load for `url`: an embedded resource as it is, a local file that isIconFile
    // accepts as its URL of the "localIcons" provider (looked at again at every read, since the file
    // may change); otherwise `fallback`.
    static QUrl viewableIconUrl(const QUrl& url, const QUrl& fallback = QUrl());
    static QIcon iconFromFile(const QString& path);
    static QImage imageFromFile(const QString& path);

    // Whether an integration's help address may be opened: only web pages are.
    static bool isOpenableHelpUrl(const QString& url);

    void setStatus(App::ConnectionStatus s);
    App::ConnectionStatus status() const;
    const QColor& statusColor() const;
    QString statusHelpText() const;
    QString statusHelpUrl() const;

    void setMessages(const QStringList& list);
    bool valid() const { return m_messages.isEmpty(); }
    void addInstallMessage(const QString& text, bool ok);
    Q_INVOKABLE void clearInstallMessages();

    QString i18n(QString key) const;
    QString i18n(QString key, QVariantMap map) const;
    QSet<QuorvelDefinitions::ProfileCategory> category() const;
    QVariantList presetsForModuleType(QString moduleTypeName);

    Q_INVOKABLE QuickStartFilters* getQuickStartFilters() { return &m_filters; }

    // The application model names the built-in default application and marks running applications.
    void setId(const QString& id);
    void setName(const QString& name);
    void setIsSecondary(bool isSecondary) { m_isSecondary = isSecondary; }
    // Replaces the identifier set; notifies only when the set changed.
    void setProcessIdentifiers(const QStringList& identifiers);

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    QString path() const { return m_path; }
    QIcon icon() const;
    QUrl iconUrl() const { return m_iconUrl; }
    QUrl viewIconUrl() const { return viewableIconUrl(m_iconUrl); }
    QVariantList profiles() const { return m_profiles; }
    QStringList messages() const { return m_messages; }
    QVariantList installMessages() const { return m_installMessages; }
    QVariantMap config() const { return m_config; }
    QVariantList inputs() const { return m_inputs; }
    QStringList modes() const { return m_modes; }
    QStringList additionalActions() const { return m_additionalActions; }
    QStringList processIdentifiers() const;
    QString executableName() const { return m_executableName; }
    bool isSigned() const { return m_isSigned; }
    bool isDummy() const { return m_isDummy; }
    QString dummyText() const { return m_dummyText; }
    QString dummyUrl() const { return m_dummyUrl; }
    bool isSecondary() const { return m_isSecondary; }
    QVariantList filteredProfiles() const { return m_filteredProfiles; }

public slots:
    // Rebuilds the quick-start profiles that pass the filters.
    void handleFiltersChange();

signals:
    void idChanged();
    void keyChanged();
    void nameChanged();
    void pathChanged();
    void iconChanged();
    void messagesChanged();
    void installMessagesChanged();
    void processIdentifiersChanged();
    void configChanged();
    void inputsChanged();
    void modesChanged();
    void additionalActionsChanged();
    void presetsChanged();
    void statusChanged();
    void profilesChanged();
    void quickstartFiltersChanged();

protected:
    // Sets the icon from an image file path (the URL of an empty path is empty).
    void setIconFromPath(const QString& iconPath);
    // The help address the integration's record supplies, unchecked; empty when it has none.
    QString configuredHelpUrl() const;

    bool m_isSecondary = false;
    QString m_path;
    QString m_id;
    QString m_name;
    QUrl m_iconUrl;
    // Decoded when first asked for: a list of many integrations would otherwise decode a picture for
    // each one as it is made, whether a view ever shows it or not.
    mutable QIcon m_icon;
    mutable QString m_pendingIconPath;
    mutable bool m_iconPending = false;
    void setIconSource(const QString& path);
    QSet<QString> m_processIdentifiers;
    QStringList m_messages;
    QVariantList m_installMessages;
    QString m_executableName;
    QStringList m_modes;
    QStringList m_additionalActions;
    QVariantMap m_config;
    bool m_isSigned = false;
    QVariantList m_inputs;
    QMap<QString, QVariantList> m_presets;
    QVariantMap m_translations;
    QVariantList m_profiles;
    QVariantList m_filteredProfiles;
    QuickStartFilters m_filters;
    bool m_isDummy = false;
    QString m_dummyText;
    QString m_dummyUrl;
    ConnectionStatus m_status = UNDEFINED_CONNECTION;

private:
    void keepFiltersOwned();
    void connectFilters();
};
