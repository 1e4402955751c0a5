#include "app/ServiceWiring.h"

#include "profiles/AppModel.h"
#include "profiles/ProfileModel.h"
#include "servicelink/Brenix.h"

void ServiceWiring::connectLists(Brenix* client)
{
    AppModel* apps = AppModel::getInstance();
    ProfileModel* profiles = ProfileModel::getInstance();
    const auto send = QOverload<Brenix::Command, const QJsonValue&>::of(&Brenix::send);

    // Changes of the application list made in the views become the service's changes; the service
    // answers with a new application list.
    client->adoptConnection(QObject::connect(apps, &AppModel::appAdded, client, &Brenix::sendAppAdded));
    client->adoptConnection(QObject::connect(apps, &AppModel::appRemoved, client, &Brenix::sendAppRemoved));
    client->adoptConnection(QObject::connect(apps, &AppModel::requestReload, client, &Brenix::sendAppsReload));
    client->adoptConnection(
        QObject::connect(apps, &AppModel::requestClearCustom, client, &Brenix::sendClearCustomApps));

    // Profile edits leave as dispatch actions; the service's profiles come back to the profile list.
    client->adoptConnection(QObject::connect(profiles, &ProfileModel::dispatch, client, &Brenix::handleDispatch));
    client->adoptConnection(QObject::connect(client, &Brenix::profilesData, profiles, &ProfileModel::sync));

    // The service's applications and running applications, the status of each integration and the
    // answer to a share request; the lists' other commands leave the way the dispatch actions do.
    client->adoptConnection(QObject::connect(client, &Brenix::appsData, apps, &AppModel::sync));
    client->adoptConnection(QObject::connect(client, &Brenix::appStatus, apps, &AppModel::setAppStatus));
    client->adoptConnection(QObject::connect(client, &Brenix::runningAppsData, apps, &AppModel::updateSecondary));
    client->adoptConnection(
        QObject::connect(client, &Brenix::profileShareAnswer, profiles, &ProfileModel::shareProfile));
    client->adoptConnection(QObject::connect(apps, &AppModel::serviceCommand, client, send));
    client->adoptConnection(QObject::connect(profiles, &ProfileModel::serviceCommand, client, send));
}
