/*
 * Limits repeated lines by counting them in windows that the admit() calls themselves open, with
 * no timer behind them.
 */
#include "shell/LogThrottle.h"

#include <QString>

LogThrottle::LogThrottle(int linesPerWindow, qint64 windowMs)
    : m_linesPerWindow(linesPerWindow)
    , m_windowMs(windowMs)
{
}

bool LogThrottle::admit()
{
    // Only the window's line count restarts here; m_suppressed carries over until suppressedNote()
    // reports it.
    if (!m_window.isValid() || m_window.elapsed() >= m_windowMs) {
        m_window.start();
        m_linesInWindow = 0;
    }
    if (m_linesInWindow >= m_linesPerWindow) {
        ++m_suppressed;
        return false;
    }
    ++m_linesInWindow;
    return true;
}

QString LogThrottle::suppressedNote()
{
    if (m_suppressed == 0)
        return QString();
    const QString note = QStringLiteral(" (%1 similar lines not logged)").arg(m_suppressed);
    m_suppressed = 0;
    return note;
}
