#pragma once

#include <QQmlNetworkAccessManagerFactory>

class QQmlEngine;

// The network access of the QML engines: none. Views show texts and images from profiles, feeds
// and the service; markup or an address in them must not make the application fetch anything from
// another machine (nor tell it that the file was opened). Local files and embedded resources are
// read by the engine without it.
class LocalOnlyNetworkAccess : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager* create(QObject* parent) override;

    // Puts the refusing factory on `engine`; to be called before the engine loads anything.
    static void install(QQmlEngine* engine);
};
