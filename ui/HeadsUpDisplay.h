#pragma once

#include "shell/UserNotices.h"

#include <QObject>
#include <QString>

class HeadsUpDisplayDialog;
class QIcon;
class QLabel;

// The small black window that tells the user for a moment what has just happened: a profile or mode
// switch, a new profile, the action of a module, a plug-in's connection, or where the display now is.
// It shows the application's (or the profile's own) icon, a bold title and one line of text.
class HeadsUpDisplay : public QObject
{
    Q_OBJECT

public:
    // What happened (UserNotices::PROFILE_SWITCHED ...); each kind has its own title and display time.
    using EventType = UserNotices::HeadsUpKind;

    // A fixed underlying type, so that a number that names no duration is still a value of it.
    enum Duration : int {
        SHORT_DISPLAY = 0,
        LONG_DISPLAY = 1,
    };

    // Settings key of the preference that turns the display off.
    static const QString SHOW_HUD_KEY;
    // Widest text, in pixels, shown before it is cut with an ellipsis.
    static const int TEXT_WIDTH = 200;

    static HeadsUpDisplay* _instance;
    // The one display; the first call (and the first after the clean-up deleted it) creates it.
    static HeadsUpDisplay* getInstance(QObject* parent = nullptr);

    explicit HeadsUpDisplay(QObject* parent = nullptr);
    ~HeadsUpDisplay() override;

    void initializeDisplay();
    void show(HeadsUpDisplay::EventType type, const QString& text);
    void show(const QString& title, const QString& text, Duration duration);
    static bool isEnabled();
    void setHeadsUpDisplayIcon(const QIcon& icon);
    // Moves the display just below the middle of the main window and shows where it is.
    void resetHUDGeometry();

    // The title and display time of a kind of event.
    static QString titleFor(EventType type);
    static Duration durationFor(EventType type);
    // Milliseconds that a duration stands for; 0 for one without an entry.
    static int milliseconds(Duration duration);

    HeadsUpDisplayDialog* displayDialog() const { return dialog; }
    const QLabel* titleLabel() const { return title; }
    const QLabel* textLabel() const { return text; }
    const QLabel* iconLabel() const { return icon; }

private:
    // The display is shown for every module actuation, up to a hundred times a second: what did not
    // change since the last time is not measured, read or drawn again.
    void showText(const QString& title, const QString& text, Duration duration);

    HeadsUpDisplayDialog* dialog = nullptr;
    QLabel* title = nullptr;
    QLabel* text = nullptr;
    QLabel* icon = nullptr;
    QString lastText;
    QString lastElidedText;
    qint64 lastIconKey = 0;
};
