#pragma once

#include "profiles/App.h"

#include <QAbstractListModel>
#include <QList>
#include <QSharedPointer>
#include <QString>

// The grid in which the user picks the application of a new profile: every known application whose
// name contains the search text, and tiles for integrations the user may not have yet; the Adobe
// applications first in their fixed order, then everything else by name, tiles last.
class AppGridIconModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString searchString READ searchString WRITE setSearchString NOTIFY searchStringChanged)

public:
    enum Role {
        AppRole = Qt::UserRole + 1,
        IsBetaRole,
        IsAvailableInBetaOnlyRole,
    };
    Q_ENUM(Role)

    // Start-up's one grid.
    static AppGridIconModel* _instance;

    // The marketplace page of the game-engine integration and the home page of the video-editor
    // bridge (build settings).
    static QString gameEngineLink();
    static QString videoEditorLink();

    explicit AppGridIconModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString searchString() const { return m_searchString; }
    // Refilters on every call, also with the same text.
    void setSearchString(QString text);

    // Rebuilds the rows; the callers announce the change.
    void filter(QString search);

public slots:
    // The rows always come from the whole application list, not from `apps`.
    void onAppsChanged(const QList<QSharedPointer<App>>& apps);

signals:
    void searchStringChanged();

private:
    QList<QSharedPointer<App>> rowsFor(const QString& search) const;

    // The tiles of integrations the user may not have yet, made once.
    QSharedPointer<App> m_gameEngineTile;
    QSharedPointer<App> m_videoEditorTile;
    QList<QSharedPointer<App>> m_rows;
    QString m_searchString;
};

// The grid order: true when `a` comes before `b`.
bool appLessThan(QSharedPointer<App> a, QSharedPointer<App> b);
