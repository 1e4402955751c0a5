#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

// Where the module settings window goes: a frame of `frameSize` beside the main window (right, else
// left) when it fits on a screen there, else centred on the main window; a position the user left
// it at is kept but pulled onto the screens. The result always lies within the available area of one
// screen (the area without menu bars, docks and panels), so the title bar can be grabbed.
class ModuleSettingsPlacement
{
public:
    // `mainFrame` is the main window's frame (null when it is not shown), `stored` the remembered
    // frame position when `hasStored`, `screens` the screens' available areas.
    static QPoint framePosition(const QRect& mainFrame, const QSize& frameSize, bool hasStored, const QPoint& stored,
                                const QVector<QRect>& screens);

    // The same placement for a window that remembers and is given its client position (the position
    // of its contents, below the title bar): `clientSize` and `storedClient` are the contents', and
    // `frameMargins` what the window manager adds around them. The margins only decide what fits on a
    // screen, so a position stored this way comes back where it was whether the margins are known at
    // the time or not yet (a window manager tells them only once the window is up).
    static QPoint clientPosition(const QRect& mainFrame, const QSize& clientSize, const QMargins& frameMargins,
                                 bool hasStored, const QPoint& storedClient, const QVector<QRect>& screens);

private:
    // The rectangle moved into `area` as far as it fits; its top-left corner stays inside.
    static QPoint clampedInto(const QRect& rect, const QRect& area);
    // The screen sharing the most area with `rect`, else the one nearest to its centre.
    static QRect screenFor(const QRect& rect, const QVector<QRect>& screens);
};
