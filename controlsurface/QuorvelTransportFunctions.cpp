/*
 * Turns the fields of one transport message into calls on the host's transport suite. ProcessEvent
 * reads the kind from field 1, which picks the button, dial or slider table, and the name from
 * field 0, which picks the handler in it. A handler asks the surface for the transport reference
 * and suite afresh each time and does nothing when either is absent. Only the slider's shuttle
 * keeps state between messages: its last speed and time, held under one lock and measured with a
 * clock that SetClock can replace.
 */
#include "QuorvelTransportFunctions.h"

#include "FieldNumbers.h"
#include "QuorvelCommandFunctions.h"
#include "QuorvelControlSurface.h"
#include "QuorvelLogger.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>

namespace QuorvelTransportFunctions {
namespace {

using FieldNumbers::FieldIs;
typedef ADOBESDK_ControlSurfaceHostTransportSuite1 TransportSuite;
typedef ADOBESDK_ControlSurfaceHostTransport TransportRef;
// Suite entries are function pointers held in a struct, so a pointer to member of this type lets a
// table name an entry before the host has lent a suite.
typedef ADOBESDK_Result (*TransportCall)(TransportRef*);

constexpr size_t kDialFieldCount = 4;   // name, kind, value, press flag
constexpr size_t kSliderFieldCount = 3; // name, kind, position

std::time_t systemClock()
{
    return std::time(nullptr);
}

// Atomic because SetClock may replace the pointer while a connection's thread reads it. It must be
// ready before shuttlelastset, whose initialiser already calls now().
std::atomic<Clock> sClock{&systemClock};

std::time_t now()
{
    return sClock.load()();
}

// The shuttle state is shared by every connection of the process.
std::mutex sShuttleLock;
// Time of the last slider position outside the centre zone, or 0 after a stop in that zone. It
// starts at load time, so a message within that same second counts as a change from speed 0.
std::time_t shuttlelastset = now();
// Signed number of shuttle steps last asked for, from -6 to 6. The centre stop leaves it alone,
// because the zero time stored there makes the next move start from a stop and overwrite it.
int16_t shuttlelastspeed = 0;

// Runs `body` with the host's transport when the host lent it.
template <typename Body>
void withTransport(QuorvelControlSurface* surface, Body&& body)
{
    TransportRef* ref = surface ? surface->GetHostTransportRef() : nullptr;
    const TransportSuite* suite = surface ? surface->GetHostTransportSuite() : nullptr;
    if (ref && suite)
        body(ref, suite);
}

Handler button(TransportCall TransportSuite::*call)
{
    // The entry is fetched from the suite at each press, not when the table is built. Neither the
    // message's fields nor the host's result is looked at.
    return [call](const std::vector<std::string>&, QuorvelControlSurface* surface, ADOBESDK_StringSuite1*) {
        withTransport(surface, [call](TransportRef* ref, const TransportSuite* suite) { (suite->*call)(ref); });
    };
}

// A state the host reports; false unless the host answered. So when the query fails, Play, Stop and a
// pressed Shuttle dial carry out the press (play, stop, play): asking the host to do what it already
// does is harmless, while a press swallowed by a failed query is lost to the user.
bool hostState(TransportRef* ref, const TransportSuite* suite,
               ADOBESDK_Result (*TransportSuite::*query)(TransportRef*, bool*))
{
    bool state = false;
    if ((suite->*query)(ref, &state) != kADOBESDK_NoError)
        return false;
    return state;
}

// Runs `action` unless the host says it is already in that state.
Handler unlessAlready(ADOBESDK_Result (*TransportSuite::*query)(TransportRef*, bool*), TransportCall TransportSuite::*action)
{
    return [query, action](const std::vector<std::string>&, QuorvelControlSurface* surface, ADOBESDK_StringSuite1*) {
        withTransport(surface, [&](TransportRef* ref, const TransportSuite* suite) {
            if (!hostState(ref, suite, query))
                (suite->*action)(ref);
        });
    };
}

// A dial's turn direction: below 0 backwards; 0, above and not-a-number forwards. False when field 2
// holds no number.
bool turnsBack(const std::vector<std::string>& fields, bool& back)
{
    double turn = 0.0;
    if (!FieldNumbers::DoubleField(fields, 2, turn))
        return false;
    back = turn < 0.0;
    return true;
}

void gotoDial(const std::vector<std::string>& fields, QuorvelControlSurface* surface, ADOBESDK_StringSuite1*)
{
    if (fields.size() < kDialFieldCount)
        return;
    withTransport(surface, [&](TransportRef* ref, const TransportSuite* suite) {
        bool back = false;
        // A press wins over the turn. Otherwise one message makes one jump, whatever the size of
        // the turn.
        if (FieldIs(fields, 3, "1"))
            suite->GotoStart(ref);
        else if (turnsBack(fields, back))
            back ? suite->GotoPrevious(ref) : suite->GotoNext(ref);
    });
}

void shuttleDial(const std::vector<std::string>& fields, QuorvelControlSurface* surface, ADOBESDK_StringSuite1*)
{
    if (fields.size() < kDialFieldCount)
        return;
    withTransport(surface, [&](TransportRef* ref, const TransportSuite* suite) {
        bool back = false;
        if (FieldIs(fields, 3, "1")) {
            if (hostState(ref, suite, &TransportSuite::GetPlayState))
                suite->ShuttleStop(ref);
            else
                suite->Play(ref);
        } else if (turnsBack(fields, back)) {
            back ? suite->ShuttleLeft(ref) : suite->ShuttleRight(ref);
        }
    });
}

// factor × t × t with the sign of t, as a 32-bit integer; false when it does not fit. The range of t is
// checked before anything is multiplied: a product that wrapped would jog far, and the wrong way.
bool jogAmount(int32_t t, int32_t factor, float& amount)
{
    const int64_t size = t < 0 ? -int64_t(t) : int64_t(t);
    // The factor must be above 0, as it divides here. With factor 25 the limit is 2147483647 / 25
    // = 85899345, so a t of 9268 (squared 85895824) still fits and 9269 is refused; with factor 1
    // the last accepted size is 46340.
    const int64_t limit = std::numeric_limits<int32_t>::max() / factor; // t × t may not exceed it
    if (size != 0 && size > limit / size)
        return false;
    // For t = -4 and factor 25 the magnitude is 25 × 4 × 4 = 400 and the amount -400.
    const int64_t magnitude = factor * size * size;
    amount = static_cast<float>(t < 0 ? -magnitude : magnitude);
    return true;
}

constexpr float kJogScale = 100.0f;

void jogDial(const std::vector<std::string>& fields, QuorvelControlSurface* surface, ADOBESDK_StringSuite1*)
{
    // A press multiplies the jog by 25: a turn of 3 jogs by 9, or by 225 when pressed. A turn that
    // cannot be read or is too large to square drops the message.
    int32_t t = 0;
    float amount = 0.0f;
    if (fields.size() < kDialFieldCount || !FieldNumbers::IntField(fields, 2, t)
        || !jogAmount(t, FieldIs(fields, 3, "1") ? 25 : 1, amount))
        return;
    withTransport(surface, [&](TransportRef* ref, const TransportSuite* suite) { suite->Jog(ref, 0, amount, kJogScale); });
}

// The keyframe dials jog like the jog dial, and a press without a turn adds or removes a keyframe.
Handler keyframeDial(const char* addRemoveCommand)
{
    return [addRemoveCommand](const std::vector<std::string>& fields, QuorvelControlSurface* surface,
                              ADOBESDK_StringSuite1* stringSuite) {
        ADOBESDK_ControlSurfaceHostCommand* commandRef = surface ? surface->GetHostCommandRef() : nullptr;
        ADOBESDK_ControlSurfaceHostCommandSuite1* commandSuite = surface ? surface->GetHostCommandSuite() : nullptr;
        double turn = 0.0;
        // The range is tested before the cast below, because converting a double that does not fit
        // into a 32-bit integer is undefined in C++.
        if (!commandRef || !commandSuite || fields.size() < kDialFieldCount
            || !FieldNumbers::DoubleField(fields, 2, turn) || !std::isfinite(turn)
            || std::fabs(turn) >= double(std::numeric_limits<int32_t>::max()))
            return;
        // A pressed turn of 0.6 becomes 0 and adds or removes a keyframe, while a pressed 1.6
        // becomes 1 and jogs by 1.
        const int32_t t = static_cast<int32_t>(turn); // towards zero
        float amount = 0.0f;
        withTransport(surface, [&](TransportRef* ref, const TransportSuite* suite) {
            if (FieldIs(fields, 3, "1") && t == 0)
                QuorvelCommandFunctions::ProcessPress(commandRef, commandSuite, stringSuite, "addRemoveKeyframe",
                                                      "global", addRemoveCommand);
            else if (jogAmount(t, 1, amount))
                suite->Jog(ref, 0, amount, kJogScale);
        });
    };
}

void shuttleSlider(const std::vector<std::string>& fields, QuorvelControlSurface* surface, ADOBESDK_StringSuite1*)
{
    int32_t position = 0;
    if (fields.size() < kSliderFieldCount || !FieldNumbers::IntField(fields, 2, position) || position < 0
        || position > 255)
        return;
    withTransport(surface, [&](TransportRef* ref, const TransportSuite* suite) {
        const int16_t d = static_cast<int16_t>(position - 128);
        const int direction = d >= 0 ? 1 : -1;
        const int16_t m = static_cast<int16_t>(std::abs(d));
        const std::time_t current = now();

        int count = 0;
        int turn = 1;
        {
            // The last speed and time are read and updated under one lock, so messages of two
            // connections cannot both work out a change from the same old speed. The steps
            // themselves are sent after it is released.
            std::lock_guard<std::mutex> lock(sShuttleLock);
            // Positions 105 to 151 are the centre zone. The zero time makes the next position
            // outside it look long overdue, so that one climbs from a stop and not from the old
            // speed.
            if (m <= 23) {
                shuttlelastset = 0;
                suite->ShuttleStop(ref);
                return;
            }
            // A distance of 24 to 43 from the centre gives 1 step, 44 to 63 gives 2, and so on up
            // to 6 from 124. Position 200 is 72 away: 48 / 20 + 1 = 3.
            const int16_t step = static_cast<int16_t>((m - 24) / 20 + 1);
            const int16_t speed = static_cast<int16_t>(direction * step);
            // The clock counts whole seconds, so a pause under 1 means the same clock second, or a
            // clock that was set back.
            const double pause = std::difftime(current, shuttlelastset);
            if (pause < 1.0) {
                // Only the difference is sent: from speed 2 to -1 the change is -3, hence three
                // ShuttleLeft calls. An unchanged speed sends nothing but still renews the time.
                const int16_t change = static_cast<int16_t>(speed - shuttlelastspeed);
                shuttlelastspeed = speed;
                count = std::abs(change);
                turn = change >= 0 ? 1 : -1;
            } else {
                shuttlelastspeed = speed;
                // After a longer pause the remembered speed is not relied on: position 60 gives a
                // stop and then three ShuttleLeft calls.
                suite->ShuttleStop(ref);
                count = step;
                turn = direction;
            }
            shuttlelastset = current;
        }
        for (int i = 0; i < count; ++i)
            turn < 0 ? suite->ShuttleLeft(ref) : suite->ShuttleRight(ref);
    });
}

} // namespace

const std::map<std::string, Handler> buttonCommands = {
    {"Pause", button(&TransportSuite::Pause)},
    {"BeginForward", button(&TransportSuite::BeginForward)},
    {"EndForward", button(&TransportSuite::EndForward)},
    {"BeginRewind", button(&TransportSuite::BeginRewind)},
    {"EndRewind", button(&TransportSuite::EndRewind)},
    {"GotoStart", button(&TransportSuite::GotoStart)},
    {"GotoNext", button(&TransportSuite::GotoNext)},
    {"GotoPrevious", button(&TransportSuite::GotoPrevious)},
    {"ToggleCycle", button(&TransportSuite::ToggleCycle)},
    {"ShuttleLeft", button(&TransportSuite::ShuttleLeft)},
    {"ShuttleRight", button(&TransportSuite::ShuttleRight)},
    {"ShuttleStop", button(&TransportSuite::ShuttleStop)},
    {"Play", unlessAlready(&TransportSuite::GetPlayState, &TransportSuite::Play)},
    {"Stop", unlessAlready(&TransportSuite::GetStopState, &TransportSuite::Stop)},
};

// A name may stand in more than one table, as Shuttle does for the dial and the slider, because
// the kind is resolved before the name.
const std::map<std::string, Handler> dialCommands = {
    {"Goto", gotoDial},
    {"Shuttle", shuttleDial},
    {"JogDial", jogDial},
    {"JogDialAudioKeyframe", keyframeDial("cmd.clip.keyframe.addremoveaudio")},
    {"JogDialVideoKeyframe", keyframeDial("cmd.clip.keyframe.addremovevideo")},
};

const std::map<std::string, Handler> sliderCommands = {
    {"Shuttle", shuttleSlider},
};

void ProcessEvent(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite, std::vector<std::string>& fields)
{
    const std::string name = fields.empty() ? std::string() : fields[0];
    QuorvelLogger::Log("Transport: " + name, true);
    int32_t kind = -1;
    if (!FieldNumbers::IntField(fields, 1, kind))
        return;
    const std::map<std::string, Handler>* table = nullptr;
    switch (kind) {
    case 0: table = &buttonCommands; break;
    case 1: table = &dialCommands; break;
    case 2: table = &sliderCommands; break;
    default: return;
    }
    const auto found = table->find(name);
    if (found == table->end()) {
        QuorvelLogger::Log("Transport message not recognized: " + name, true);
        return;
    }
    found->second(fields, surface, stringSuite);
}

void SetClock(Clock clock)
{
    // A null clock brings the system clock back. The stored shuttle time stays, so the next slider
    // message measures its pause across two clocks.
    sClock.store(clock ? clock : &systemClock);
}

} // namespace QuorvelTransportFunctions
