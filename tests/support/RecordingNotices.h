#pragma once

#include "shell/UserNotices.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// What the lower rooms tell the user, recorded instead of shown: tests of the service link and the
// profiles hand it in for their lifetime, so that no part of the window is created.
class RecordingNotices : public UserNotices
{
public:
    struct Toast
    {
        QString id;
        QString text;
        ToastKind kind;
    };

    RecordingNotices()
        : m_previous(UserNotices::instance())
    {
        UserNotices::setInstance(this);
    }
    ~RecordingNotices() { UserNotices::setInstance(m_previous); }

    void showHeadsUp(HeadsUpKind kind, const QString& text) override { headsUps.append({kind, text}); }
    QString addToast(const QString& text, ToastKind kind) override
    {
        const QString id = QStringLiteral("toast-%1").arg(added.size() + 1);
        added.append({id, text, kind});
        onShow.insert(id, text);
        return id;
    }
    bool hasToast(const QString& id) const override { return onShow.contains(id); }
    void removeToast(const QString& id) override
    {
        removed.append(id);
        onShow.remove(id);
    }
    void showPreview(bool show) override { previews.append(show); }

    QList<QPair<HeadsUpKind, QString>> headsUps;
    QList<Toast> added;
    QStringList removed;
    QMap<QString, QString> onShow;
    QList<bool> previews;

private:
    UserNotices* m_previous;
};
