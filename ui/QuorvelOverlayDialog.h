#pragma once

#include <QDialog>
#include <QPoint>

class QPropertyAnimation;

// A small frameless window of fixed size that fades out over 300 ms and can be dragged anywhere
// with the mouse.
class QuorvelOverlayDialog : public QDialog
{
    Q_OBJECT

public:
    QuorvelOverlayDialog(Qt::WindowFlags flags, int width, int height);
    ~QuorvelOverlayDialog() override;

    // Shows the window at full opacity; a fade under way is stopped.
    void showDialog();
    // Fades the window out, then hides it.
    void hideDialog();
    void restoreDefaultState();

    // The largest pixel ratio among the screens, never below 1.
    static double getPixelRatio();

    static const int FADE_MILLISECONDS = 300;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    QPoint dragStartPosition;
    QPropertyAnimation* fadeAnimation;
};
