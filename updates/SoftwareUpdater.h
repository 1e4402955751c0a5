#pragma once

#include <QObject>

// The application's self-update checker, as far as the main window drives it: started when the
// feature roll-out allows it, it tells when an application update is available. This build checks
// no update repository, so no update is ever announced.
class SoftwareUpdater : public QObject
{
    Q_OBJECT

public:
    explicit SoftwareUpdater(QObject* parent = nullptr);

    Q_INVOKABLE void start();

signals:
    void triggerUpdateWindow();

private:
    bool m_started = false;
};
