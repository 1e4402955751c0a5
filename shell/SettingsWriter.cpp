#include "shell/SettingsWriter.h"

#include <QCoreApplication>

SettingsWriter* SettingsWriter::getInstance()
{
    static SettingsWriter* instance = nullptr;
    if (!instance) {
        instance = new SettingsWriter();
        // Once the event loop has ended, the shut-down's changes wait for its one last write;
        // whatever is still waiting reaches the file when the application object goes.
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, instance, &SettingsWriter::holdUntilLastWrite);
        qAddPostRoutine([]() { instance->flush(); });
    }
    return instance;
}

SettingsWriter::SettingsWriter()
{
    m_writer.setMaxThreadCount(1);
    m_flushTimer.setSingleShot(true);
    connect(&m_flushTimer, &QTimer::timeout, this, &SettingsWriter::writeInBackground);
}

QVariant SettingsWriter::value(const QString& key, const QVariant& defaultValue) const
{
    const auto pending = m_pending.constFind(key);
    if (pending != m_pending.constEnd())
        return pending.value();
    const auto writing = m_writing.constFind(key);
    if (writing != m_writing.constEnd())
        return writing.value();
    return m_settings.value(key, defaultValue);
}

void SettingsWriter::setValue(const QString& key, const QVariant& value)
{
    setValues({{key, value}});
}

bool SettingsWriter::gather(const QVariantMap& values)
{
    bool changed = false;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (value(it.key()) == it.value()
            && (m_pending.contains(it.key()) || m_writing.contains(it.key()) || m_settings.contains(it.key())))
            continue;
        m_pending.insert(it.key(), it.value());
        changed = true;
    }
    return changed;
}

void SettingsWriter::setValuesLater(const QVariantMap& values)
{
    gather(values);
}

void SettingsWriter::holdUntilLastWrite()
{
    m_held = true;
    m_flushTimer.stop();
}

void SettingsWriter::setValues(const QVariantMap& values)
{
    if (gather(values))
        scheduleWrite();
}

void SettingsWriter::scheduleWrite()
{
    // A write under way schedules the next one when it ends.
    if (m_held || m_flushTimer.isActive() || !m_writing.isEmpty())
        return;
    const qint64 sinceLastWrite = m_sinceLastWrite.isValid() ? m_sinceLastWrite.elapsed() : MIN_INTERVAL_MS;
    m_flushTimer.start(int(qMax<qint64>(0, MIN_INTERVAL_MS - sinceLastWrite)));
}

void SettingsWriter::writeInBackground()
{
    if (m_pending.isEmpty() || m_held || !m_writing.isEmpty())
        return;
    m_writing.swap(m_pending);
    const QVariantMap values = m_writing;
    const quint64 serial = ++m_writeSerial;
    // QSettings objects of one file share what they hold, also across threads: once the values are
    // set there, this thread's settings read them; until then `m_writing` answers for them.
    m_writer.start([this, values, serial]() {
        QSettings settings;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
        QMetaObject::invokeMethod(this, [this, serial]() { backgroundWriteDone(serial); }, Qt::QueuedConnection);
    });
}

void SettingsWriter::backgroundWriteDone(quint64 serial)
{
    // The exit path's flush may have waited for this write and taken its place.
    if (m_writing.isEmpty() || serial != m_writeSerial)
        return;
    m_writing.clear();
    m_sinceLastWrite.start();
    if (!m_pending.isEmpty())
        scheduleWrite();
}

void SettingsWriter::flush()
{
    m_flushTimer.stop();
    if (!m_writing.isEmpty()) {
        m_writer.waitForDone();
        m_writing.clear();
    }
    if (m_pending.isEmpty())
        return;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        m_settings.setValue(it.key(), it.value());
    m_pending.clear();
    m_settings.sync();
    m_sinceLastWrite.start();
}
