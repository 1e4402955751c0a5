#pragma once

#include <QElapsedTimer>

// Keeps a repeated log line from flooding the log: within each window the first lines pass, later
// ones are only counted, and the next line that passes reports how many were left out.
//     if (throttle.admit())
//         Logger::getStream() << Logger::WARNING << "..." << throttle.suppressedNote() << Qt::endl;
class LogThrottle
{
public:
    explicit LogThrottle(int linesPerWindow = 10, qint64 windowMs = 1000);

    // Whether this occurrence is to be written.
    bool admit();
    // " (N similar lines not logged)" for the lines left out before the one just admitted, else empty;
    // the count starts again.
    QString suppressedNote();
    // Lines left out and not yet reported.
    int suppressed() const { return m_suppressed; }

private:
    const int m_linesPerWindow;
    const qint64 m_windowMs;
    QElapsedTimer m_window;
    int m_linesInWindow = 0;
    int m_suppressed = 0;
};
