#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSettings>
#include <QTimer>
#include <QVariantMap>

// Writes settings that change often (crash breadcrumbs, the module uuids seen) without rewriting the
// settings file for every change: a value equal to the stored one writes nothing, and changes are
// gathered and written together, at most once in MIN_INTERVAL_MS. The file is never written inside the
// caller's call: rewriting and syncing it takes milliseconds, and the callers sit on the device-data
// path, whose commands must reach the service first. A change made when the last write is old enough
// reaches the file on the next turn of the event loop; the crash breadcrumbs' own file has the newest
// breadcrumb at once meanwhile. One instance, on the GUI thread.
class SettingsWriter : public QObject
{
    Q_OBJECT

public:
    static constexpr int MIN_INTERVAL_MS = 1000;

    static SettingsWriter* getInstance();

    void setValue(const QString& key, const QVariant& value);
    // Several values that belong together reach the file in the same write.
    void setValues(const QVariantMap& values);
    // The stored value, including one still waiting to be written.
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    // Writes what is waiting now; the exit path calls it before the last settings are written.
    void flush();

private:
    SettingsWriter();

    QSettings m_settings;
    QVariantMap m_pending;
    QElapsedTimer m_sinceLastWrite;
    QTimer m_flushTimer;
};
