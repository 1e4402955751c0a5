#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

// Counts the paints of one widget, for tests that a change repaints only what it should.
struct PaintCount : QObject
{
    explicit PaintCount(const QWidget* widget) { const_cast<QWidget*>(widget)->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
    int count = 0;
};
