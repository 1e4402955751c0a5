#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSettings>
#include <QThreadPool>
#include <QTimer>
#include <QVariantMap>

// Writes settings that change often (crash breadcrumbs, the module uuids seen) without rewriting the
// settings file for every change: a value equal to the stored one writes nothing, and changes are
// gathered and written together, at most once in MIN_INTERVAL_MS. The file is never written inside the
// caller's call: rewriting and syncing it takes milliseconds, and the callers sit on the device-data
// path, whose commands must reach the service first. A change made when the last write is old enough
// is handed on the next turn of the event loop to the writer's own thread, which rewrites and syncs the
// file, so that a datagram that comes meanwhile is not held up by the disk; one write is under way at a
// time, in the order they were made. The crash breadcrumbs' own file has the newest breadcrumb at once
// meanwhile. Values that may wait (setValuesLater) cause no write of their own, and from the start of
// the shut-down every change waits for the run's one last write, made on the calling thread after any
// write under way. One instance, on the GUI thread.
class SettingsWriter : public QObject
{
    Q_OBJECT

public:
    static constexpr int MIN_INTERVAL_MS = 1000;

    static SettingsWriter* getInstance();

    void setValue(const QString& key, const QVariant& value);
    // Several values that belong together reach the file in the same write.
    void setValues(const QVariantMap& values);
    // Values whose copy in the settings may wait: they reach the file with the next write that other
    // changes cause, or with the last one of the run, and never cause a write of their own. Each write
    // rewrites and syncs the whole file, too much for something that changes with every layout.
    void setValuesLater(const QVariantMap& values);
    // The stored value, including one still waiting to be written.
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    // Writes what is waiting now, on this thread, once a write under way has ended; the exit path
    // calls it for the run's last write.
    void flush();
    // Whether a write is under way on the writer's thread.
    bool isWriting() const { return !m_writing.isEmpty(); }
    // The shut-down has begun: from now on nothing is written until the exit path's flush(), so that
    // the exit command and the close frame leave first and the file is written once.
    void holdUntilLastWrite();
    bool isHeld() const { return m_held; }

private:
    SettingsWriter();
    // Takes the changed values among `values` into the pending ones; true when one changed.
    bool gather(const QVariantMap& values);
    // Hands the pending values to the writer's thread, unless a write is under way (then they follow
    // it).
    void writeInBackground();
    // The writer's thread has written the values of write `serial`.
    void backgroundWriteDone(quint64 serial);
    void scheduleWrite();

    QSettings m_settings;
    QVariantMap m_pending;
    // Handed to the writer's thread and not yet written there.
    QVariantMap m_writing;
    quint64 m_writeSerial = 0;
    // One thread: writes reach the file one at a time, in their order.
    QThreadPool m_writer;
    QElapsedTimer m_sinceLastWrite;
    QTimer m_flushTimer;
    bool m_held = false;
};
