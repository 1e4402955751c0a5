#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// A scripted run of the stand-in service, read from a JSON-lines file: one JSON object per line
// (blank lines are skipped), each optionally waiting "delay" milliseconds after the step before it
// and then doing exactly one of:
//   {"update": {...}}    send this update message to the application as it is
//   {"actuate": {...}}   a module is actuated: send this animation record as "animationUpdate" and a
//                        "ModuleActuation" notification naming the active profile's assignment
//   {"device": {...}}    send this device-state message as a UDP datagram to the subscribed port
//   {"exit": code}       end the service with this exit code
//   {"crash": true}      end the service abnormally
//   {"burst": {"count": N, "update": {...}, "interval": ms, "answer": true}}
//                        send the update N times back to back (with "interval", one copy every so
//                        many milliseconds), every "%n" in its text replaced by the copy's number (1
//                        to N), and every text "%N" by the number itself (no quotes); the next step
//                        follows the last copy; with "answer", then a link loss and a link return,
//                        whose request for the layout shows that the application has handled
//                        everything before it (each layout request answers the oldest burst not
//                        answered yet, so a burst that leaves before the application has answered
//                        the one before is still answered in its turn). Times go to the report file
//                        (FABRANE_SERVICE_SIM_REPORT).
//                        With "actuate" (an array of animation records) in place of "update", copy k
//                        is the actuation of record k modulo their number, and the copies keep to
//                        their times ("interval" after the burst's start times k), whatever a step
//                        costs; "burst-begun" goes to the report as the first one leaves.
//   {"await": "topic"}  wait until the application has asked for this topic ("get") and has been
//                        answered, which may have happened before; the next step's delay counts
//                        from then
//   {"big": {"bytes": N, "valid": true}}
//                        one message of N bytes: an unknown topic holding a text, or (valid false) a
//                        JSON array that never ends
//   {"probe": {"count": N, "interval": ms, "device": [{...}, ...]}}
//                        N device-state datagrams, one every "interval" milliseconds, datagram k being
//                        entry k modulo their number; for each, the report gets "probe <k> <sent>
//                        <flip>": when the datagram was sent and when the first flip command after it
//                        arrived, in nanoseconds of the monotonic clock (0 when none came before the
//                        next datagram); "probe-done" after the last
class ServiceScript
{
public:
    enum Kind { UPDATE, ACTUATE, DEVICE, EXIT, CRASH, BURST, BIG, AWAIT, PROBE };

    struct Step
    {
        int delayMs = 0;
        Kind kind = UPDATE;
        QJsonObject payload;
        int exitCode = 0;
    };

    // Reads the whole file; on the first bad line nothing is kept and `error` names the line.
    bool load(const QString& path, QString* error);
    bool parse(const QByteArray& contents, QString* error);

    const QList<Step>& steps() const { return m_steps; }

private:
    QList<Step> m_steps;
};
