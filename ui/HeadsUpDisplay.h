#pragma once

#include <QObject>
#include <QString>

// The on-screen display that briefly tells the user what just happened (a profile switch, a mode
// switch, an action). This version has no display window yet: it accepts the requests and shows
// nothing.
class HeadsUpDisplay : public QObject
{
    Q_OBJECT

public:
    enum EventType {
        PROFILE_SWITCHED = 0,
        MODE_SWITCHED = 1,
        NEW_PROFILE = 2,
        MODULE_ACTUATION = 3,
        HUD_RESET = 4,
        PLUGIN_CONNECTION = 5,
    };

    static HeadsUpDisplay* _instance;
    // The one display; the first call creates it. Never null.
    static HeadsUpDisplay* getInstance(QObject* parent = nullptr);

    explicit HeadsUpDisplay(QObject* parent = nullptr);
    ~HeadsUpDisplay() override;

    void show(HeadsUpDisplay::EventType type, const QString& text);
};
