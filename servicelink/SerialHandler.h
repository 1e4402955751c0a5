#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <atomic>

#include "shell/LogThrottle.h"

// The application's proxy of the device link that the background service owns: keeps the link state
// the service reports, hands layout records to the layout tree, and is the one door through which
// device documents and screen-image pack data go to the service.
//
// It lives on the GUI thread. The older core's updaters call its slots from worker threads through
// blocking queued invocations by name ("write", "prepareScreenWrite", "sendScreenpackData",
// "setScreenIndex"), read `state` and set the protected-write flag directly; both are atomic.
class SerialHandler : public QObject
{
    Q_OBJECT

public:
    // Values of `state`.
    enum LinkState { CLOSED = 0, OPEN = 1 };

    static SerialHandler* getInstance();
    ~SerialHandler() override;

    // Held while a screen-image pack upload owns the link: device documents are dropped and only
    // the pack's own commands go out.
    void setProtectedWrite(bool protectedWrite);
    bool isProtectedWrite() const;

    // Whether the tabs' profiles have been loaded since start-up; until then the hardware settings
    // are not cleared. Whoever loads them (the window) sets it.
    static void setAutoloadingTabsComplete(bool complete);
    static bool isAutoloadingTabsComplete();

    // Has no timed work to stop; kept for the window's clean-up order.
    void stopDeviceEvents();

    // The link state: CLOSED (0) or OPEN (1).
    std::atomic<int> state{CLOSED};

    static SerialHandler* _instance;

public slots:
    // One device-state message ("state", "l" or "error"; the first present wins) with its time.
    void readData(const QJsonObject& data, const QDateTime& timestamp);
    // Sends one device document while the link is open and no upload holds it; else drops it.
    void write(QJsonDocument doc);
    void prepareScreenWrite(int index);
    void setScreenIndex(int i);
    // One screen-image record, sent as lower-case hex, only during an upload on an open link.
    void sendScreenpackData(QByteArray data);
    // Clears the key, joystick and MIDI maps of all modules once, then asks the service to assign
    // the active profile again.
    void clearHardwareSettings();
    // The service connection is down: nobody reports the link, so it counts as closed until the
    // service reports it again. The state closes at once, so that no further document goes out; the
    // loss is reported on the next turn of the event loop, since the connection is found dead inside
    // a write, and a write's caller may be walking the very modules the report clears.
    void serviceConnectionLost();

signals:
    void dataResourceConnected(const QDateTime& timestamp);
    void dataResourceLost(const QDateTime& timestamp);
    void deviceError(QString message = QString(), const QDateTime& timestamp = QDateTime());
    void firmwareVersionReceived(QString version = QString());
    void screenVersionReceived(QString version = QString());

private:
    SerialHandler();

    void readState(const QString& linkState, const QDateTime& timestamp);
    bool isLinkOpen() const;
    // After an upload: asks the service again for a layout that was held back during it.
    void requestHeldBackLayout();

    std::atomic<bool> protectedWrite{false};
    // A layout record arrived while an upload held the link (GUI thread only).
    bool layoutHeldBack = false;
    LogThrottle errorLines;
    static bool _hardwareCleared;
    static bool _autoloadingTabsComplete;
};
