#pragma once

#include "ui/QuorvelOverlayDialog.h"

#include <QSize>

class QTimer;

// The heads-up display's window: an overlay that hides itself after a while, waits while the user
// holds it, and comes back where the user last dragged it.
class HeadsUpDisplayDialog : public QuorvelOverlayDialog
{
    Q_OBJECT

public:
    HeadsUpDisplayDialog(Qt::WindowFlags flags, int width, int height);
    // Stores the window's place for the next run.
    ~HeadsUpDisplayDialog() override;

    // Stores the window's place for the next run, when it moved since it was last stored.
    void storeGeometry();

    // Shows the window at full opacity and hides it after the given time.
    void showDialog(int milliseconds);
    // Moves the window to its default place on the primary screen.
    void handleFailedRestoreDefaultGeometry();

    // The default top-left corner of a window of the given size on a screen of the given size:
    // centred, near the bottom.
    static QPoint defaultPosition(const QSize& screen, const QSize& window);

    static const QString GEOMETRY_KEY;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    QTimer* hideTimer;
};
