#pragma once

#include <QJsonObject>
#include <QString>

// One element of the service's running-applications update: an application that runs on the
// machine, whether or not an integration knows it. The service also sends "signed", which the
// desktop application does not use.
struct RunningAppRecord
{
    QString path;
    QString title;
    QString icon; // file path of the icon image
    QString executableName;

    // Reads the record's keys; a missing key (or a value that is not a string) reads as empty.
    static RunningAppRecord fromJson(const QJsonObject& object);
};
