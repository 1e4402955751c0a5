#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSettings>
#include <QTimer>
#include <QVariantMap>

// Writes settings that change often (crash breadcrumbs, the module uuids seen) without rewriting the
// settings file for every change: a value equal to the stored one writes nothing, and the file is
// written at once only when the last write is at least MIN_INTERVAL_MS old; later changes within that
// time are gathered and written together when it has passed. One instance, on the GUI thread.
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
