#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QSet>

// Records, in order, the names of every signal an object's class declares (those of the classes it
// derives from up to `base` excluded), so a test can check exactly what a call emitted.
class SignalRecorder : public QObject
{
    Q_OBJECT

public:
    SignalRecorder(QObject* sender, const QMetaObject& base)
        : m_sender(sender)
    {
        const QMetaObject* meta = sender->metaObject();
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("record()"));
        for (int i = base.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal)
                connect(sender, method, this, slot);
        }
    }

    QList<QByteArray> names() const { return m_names; }
    QSet<QByteArray> distinct() const { return QSet<QByteArray>(m_names.cbegin(), m_names.cend()); }
    void clear() { m_names.clear(); }

private slots:
    void record()
    {
        const int index = senderSignalIndex();
        m_names.append(m_sender->metaObject()->method(index).name());
    }

private:
    QObject* m_sender;
    QList<QByteArray> m_names;
};
