/*
 * Presents application records held by pointer as the rows of a list model, read through named
 * roles. Replacing the list deletes the records that are not handed in again, and the destructor
 * deletes the rest, so a pointer obtained from an accessor must not be kept beyond either.
 */
#include "profiles/UserApplicationList.h"

UserApplicationList::UserApplicationList(QObject* parent)
    : QAbstractListModel(parent)
{
}

UserApplicationList::UserApplicationList(QList<UserApplication*> applications, QObject* parent)
    : QAbstractListModel(parent)
    , m_applications(std::move(applications))
{
}

UserApplicationList::~UserApplicationList()
{
    qDeleteAll(m_applications);
}

int UserApplicationList::rowCount(const QModelIndex& parent) const
{
    // A list: valid parents have no children (item views and the model tester rely on that).
    return parent.isValid() ? 0 : m_applications.size();
}

QVariant UserApplicationList::data(const QModelIndex& index, int role) const
{
    // An index outside the list gives an empty QVariant instead of reaching at(), which requires a
    // valid position.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_applications.size())
        return {};
    const UserApplication* application = m_applications.at(index.row());
    switch (role) {
    case PointerRole:
        return QVariant::fromValue<qlonglong>(application->pointer);
    case TitleRole:
        return application->title;
    case ExecutableRole:
        return application->executable;
    case IconRole:
        return application->icon;
    case IconDataRole:
        return application->iconData;
    case PathRole:
        return application->path;
    default:
        return {};
    }
}

QHash<int, QByteArray> UserApplicationList::roleNames() const
{
    return {
        {PointerRole, "Pointer"}, {TitleRole, "Title"},       {ExecutableRole, "Executable"},
        {IconRole, "Icon"},       {IconDataRole, "IconData"}, {PathRole, "Path"},
    };
}

void UserApplicationList::setApplications(const QList<UserApplication*>& applications)
{
    // The reset encloses both the deletion and the swap, because the old list holds dangling
    // pointers in between and no view may read rows then. Going from A, B to B, C deletes A, keeps
    // B and adds C.
    beginResetModel();
    // A record handed in again must survive the clean-up of the old ones.
    for (UserApplication* old : qAsConst(m_applications)) {
        if (!applications.contains(old))
            delete old;
    }
    m_applications = applications;
    endResetModel();
    emit applicationsChanged(m_applications);
}
