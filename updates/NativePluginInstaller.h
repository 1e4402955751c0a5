#pragma once

#include <QObject>
#include <QString>

// Installs the host plug-ins that the editing hosts load (the control-surface plug-in, the
// photo-catalogue plug-in folder, the photo editor's keyboard map). This version checks nothing and
// installs nothing: every host counts as up to date.
class NativePluginInstaller : public QObject
{
    Q_OBJECT

public:
    explicit NativePluginInstaller(QObject* parent = nullptr);

    // `type` is a QuorvelDefinitions::NativePluginType. Returns 0 when nothing had to be installed
    // (error untouched), 1 when an installation ran, `error` then holding its failure text or empty.
    virtual int installPlugin(int type, QString& error);
};
