#pragma once

#include <QObject>

// The older core's firmware and screen-image check, as far as the main window starts it. This build
// ships no older-core images to compare with, so the check only records that it was asked for.
class OldCoreAndNativePluginUpdater : public QObject
{
    Q_OBJECT

public:
    explicit OldCoreAndNativePluginUpdater(QObject* parent = nullptr);

    Q_INVOKABLE void checkFirmwareAndScreenUpdateFromCore();

signals:
    // A check was asked for while the device link was open.
    void firmwareAndScreenCheckStarted();
};
