#pragma once

#include "profiles/UserApplication.h"

#include <QAbstractListModel>
#include <QList>

// A list model of applications with their titles, icons, executables and paths. The list owns its
// records: they go when the list is replaced and when the model goes.
class UserApplicationList : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QList<UserApplication*> applications READ applications WRITE setApplications NOTIFY
                   applicationsChanged)

public:
    enum Role {
        PointerRole = Qt::UserRole + 1,
        TitleRole,
        ExecutableRole,
        IconRole,
        IconDataRole,
        PathRole,
    };
    Q_ENUM(Role)

    explicit UserApplicationList(QObject* parent = nullptr);
    // Takes ownership of the records.
    UserApplicationList(QList<UserApplication*> applications, QObject* parent = nullptr);
    ~UserApplicationList() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QList<UserApplication*> applications() const { return m_applications; }
    // Deletes the records held so far and takes ownership of the given ones.
    void setApplications(const QList<UserApplication*>& applications);

    // For 0 <= index < rowCount() only.
    const QString& getName(int index) const { return m_applications.at(index)->title; }
    const QString& getApplicationExec(int index) const { return m_applications.at(index)->executable; }
    const QPixmap& getIcon(int index) const { return m_applications.at(index)->iconData; }
    UserApplication* getUserApplication(int index) const { return m_applications.at(index); }

signals:
    void applicationsChanged(QList<UserApplication*> applications);

private:
    QList<UserApplication*> m_applications;
};
