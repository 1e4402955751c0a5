#pragma once

#include <QObject>

// The times at which the views draw their frames, for the benchmark of the running application
// (tools/bench/bench_runningapp): when the environment variable FABRANE_FRAME_STAMPS names a file at
// start-up, every paint of a Quick page appends one line to it, the monotonic clock in nanoseconds
// (CLOCK_MONOTONIC, the clock the stand-in service stamps its messages with). The page has rendered its
// scene by then; what remains of the frame is the copy to the window. Without the variable nothing is
// installed.
class FrameStamps : public QObject
{
public:
    static constexpr const char* VARIABLE = "FABRANE_FRAME_STAMPS";

    static void installFromEnvironment();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FrameStamps(int descriptor);

    int m_descriptor;
};
