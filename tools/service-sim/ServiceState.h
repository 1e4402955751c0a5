#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// What the stand-in service knows: the integrations, profiles, module layout, running applications,
// preferences and firmware facts of one data folder, and the edits the application dispatches to it.
//
// A data folder holds one JSON document per topic: apps.json ({"list": [...], "bundleErrors": {...}}),
// profiles.json (array), layout.json (the root layout record), runningApps.json (array),
// preferences.json and firmwareInfo.json (objects). Every text in them that begins with "./" is a path
// relative to the data folder and is made absolute on loading, so that a kit can carry its own
// integration folders and icons.
class ServiceState
{
public:
    // The topics the application asks for at every connection, in its order.
    static const QStringList TOPICS;

    ServiceState();

    // Loads the built-in demonstration kit.
    bool loadDemoKit(QString* error);
    // Loads a data folder; on failure the state is unchanged and `error` says which file failed and why.
    bool load(const QString& folder, QString* error);

    // The update message that answers a request for `topic`; empty for a topic this service does not know.
    QJsonObject answer(const QString& topic) const;

    // Applies one dispatch action. Result: the topics whose answer changed, in the order to send them.
    // An action that cannot be applied leaves the state unchanged and sets `error`.
    QStringList apply(const QJsonObject& action, QString* error);

    // The profile file actions: "saveProfile" writes the profile named by "tabId" to "fileName" as a
    // JSON document; "loadProfile" reads such a file as a new, active profile; "setProfileIcon" sets
    // a profile's icon. Each returns the topics whose answer changed, or sets `error`. Only regular
    // ".vellacor" and ".qvp" files of this user, in a folder of this user and not through a link, are
    // read or written.
    QStringList saveProfile(const QJsonObject& payload, QString* error) const;
    QStringList loadProfile(const QJsonObject& payload, QString* error);
    QStringList setProfileIcon(const QJsonObject& payload, QString* error);

    // The profile with the latest activation, the one the modules act for; empty when there is none.
    QJsonObject activeProfile() const;
    QJsonObject layout() const { return m_layout; }
    QJsonArray profiles() const { return m_profiles; }
    QJsonObject preferences() const { return m_preferences; }
    QJsonArray apps() const { return m_apps; }

private:
    static bool openProfileFile(const QString& fileName, QIODevice::OpenMode mode, QFile* file, QString* error);
    int activeProfileIndex() const;
    int profileIndex(const QString& id) const;
    void activate(int index);
    QStringList applyProfileAction(const QString& type, const QJsonObject& action, QString* error);
    QStringList applyAppAction(const QString& type, const QJsonObject& action, QString* error);

    QJsonArray m_apps;
    QJsonObject m_bundleErrors;
    QJsonArray m_profiles;
    QJsonObject m_layout;
    QJsonArray m_runningApps;
    QJsonObject m_preferences;
    QJsonObject m_firmwareInfo;
    // The unpacked demonstration kit, so that its integration folders and icons exist as files.
    std::unique_ptr<QTemporaryDir> m_demoKitFolder;
};
