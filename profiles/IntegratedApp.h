#pragma once

#include "profiles/App.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantMap>

// An application for which the background service holds an integration package. The application
// list keeps one per integration folder and hands it every new application record through sync().
// It deliberately has no meta-object of its own: to QML it is an App.
//
// The application record (one element of the service's "apps" update) carries "path", "id",
// "builtIn", "isSigned", "name", "icon", "inputs", "modes", "additionalActions", "presets",
// "processIdentifiers", "translations" (only "en" is used), "profiles" (quick-start profiles),
// "category" and "help" ({"url": ...}). A missing key or a value of another type gives the empty form.
class IntegratedApp : public App
{
public:
    // `builtIn` tells the service's own integrations from those the user added. A path at which
    // nothing exists leaves the application invalid, with a message that names the path.
    IntegratedApp(QString path, QObject* parent, bool builtIn);

    // Brings the application into line with an application record. Fields are notified only when
    // they change, but for the presets and the quick-start profiles, which are notified every time.
    // A record equal to the one applied last changes nothing and notifies nothing.
    void sync(const QVariantMap& record);
    // Back to the messages of a new object: none, or the one about a path at which nothing exists.
    // The service's messages about the integration replace them with each application list.
    void clearServiceMessages();
    // Whether an application record was ever applied; an integration made for a package error alone
    // has none.
    bool recordApplied() const { return m_recordApplied; }

    QVariant key() const override;
    QImage iconData() const override;
    bool builtIn() const override;
    bool customApp() const override;

    // The entries of the "inputs" property for a record's "inputs" map: for each input, in the order
    // of the input names, its derived reset, increment and decrement entries, then the input itself.
    static QVariantList inputEntries(const QVariantMap& inputs);
    // The quick-start profile entry for one element of a record's "profiles" list, or an empty map
    // when its location names no profile file.
    static QVariantMap quickStartEntry(const QVariantMap& element);

private:
    void syncIcon(const QString& iconPath);
    void syncPresets(const QVariantMap& presets);
    void syncQuickStartProfiles(const QVariantList& elements);
    void restoreQuickStartFilters();

    bool m_builtIn = false;
    bool m_recordApplied = false;
    // The icon image last read, and the path, size and time of the file it was read from.
    mutable QImage m_iconImage;
    mutable QString m_iconStamp;
};
