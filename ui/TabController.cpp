#include "ui/TabController.h"

#include "profiles/ProfileModel.h"

TabController::TabController(QObject* parent)
    : QObject(parent)
{
}

int TabController::currentIndex() const
{
    const ProfileModel* profiles = ProfileModel::getInstance();
    return profiles->indexFromId(profiles->activeProfileId());
}

QString TabController::getTabTitle(int index) const
{
    return ProfileModel::getInstance()->getTitle(index);
}

QString TabController::getTabUuid(int index) const
{
    const QSharedPointer<Profile> profile = ProfileModel::getInstance()->profileAtIndex(index);
    return profile ? profile->id() : QString();
}

QString TabController::getCurrentTabUuid() const
{
    return ProfileModel::getInstance()->activeProfileId();
}
