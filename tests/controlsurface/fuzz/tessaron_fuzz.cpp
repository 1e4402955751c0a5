// Fuzz target: one input is a setup byte followed by the byte stream a client sends to the plug-in's
// listener. The stream runs through the real framing, the dispatcher and every handler against the fake
// host's recording suites. Findings: anything the sanitizers catch, any suite or host text left
// unbalanced, and any number the fake host is called with that no correct plug-in would send (not
// finite, or an integer out of its range), which the oracle below checks on every host call.
//
// Setup byte:
//   bits 0-1  host identifier: 0 the sound editor, 1 the video editor, 2 and 3 unknown hosts
//   bit  2    the client comes through a real loopback listener and its accept path (peer check
//             included) instead of a connected socket pair
//   bit  3    the host's queries fail      bit 4  the host's actions fail
//   bit  5    the host's string suite fails
//   bits 6-7  the numbers the host answers: as they are, not a number, +infinity, or -FLT_MAX
#include "FakeHost.h"
#include "QuorvelControlSurface.h"
#include "QuorvelSocketConnection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A Unix stream buffers far more than this, so the whole input is written before it is read.
constexpr size_t kMaxInput = 64 * 1024;
// Loopback TCP buffers are smaller; longer inputs take the socket pair.
constexpr size_t kMaxTcpInput = 16 * 1024;
constexpr uint32_t kChannelCount = 8;

const std::set<std::string> kQueries = {"GetPlayState", "GetStopState", "GetParameter", "GetParameterValue",
                                        "GetMenu", "GetMenuValue", "GetComponentParameter", "GetChannelIDAtIndex",
                                        "GetMasterChannelID", "GetSelectedChannelID", "GetChannelState",
                                        "GetAutomationMode", "GetMixerControlMode"};
const std::set<std::string> kActions = {"Play", "Stop", "Jog", "ShuttleStop", "ExecuteCommand", "SetSection",
                                        "ChangeParameterValue", "ResetParameter", "StepMenuValue",
                                        "SetComponentParameter", "SpinComponentParameter", "SetChannelVolume",
                                        "SetChannelState", "SetAutomationMode", "SetMixerControlMode", "SelectChannel"};
const std::set<std::string> kStringCalls = {"AllocateFromUTF8", "CopyToUTF8String"};

FakeHost& fakeHost()
{
    static FakeHost* host = new FakeHost();
    return *host;
}

[[noreturn]] void finding(const FakeHost::Call& call, const char* what)
{
    std::fprintf(stderr, "oracle: %s in %s\n", what, FakeHost::CallToJson(call).c_str());
    std::abort();
}

bool isNumber(const std::string& text, double& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// Integer arguments and the ranges a correct plug-in keeps them in: argument position, lowest, highest.
struct Range {
    const char* function;
    size_t argument;
    double lowest;
    double highest;
};
const Range kRanges[] = {
    {"Jog", 0, 0, 0},
    // The jog amount is computed in 32-bit integers.
    {"Jog", 1, -2147483648.0, 2147483648.0},
    {"Jog", 2, 100, 100},
    {"GetParameter", 0, 0, 65},
    {"GetMenu", 0, 0, 15},
    {"SetSection", 0, 0, 6},
    {"StepMenuValue", 1, 1, 1},
    {"GetChannelIDAtIndex", 0, 0, 2147483647.0},
    {"SetAutomationMode", 1, 0, 4},
    {"GetComponentParameter", 1, 0, 1},
    {"GetComponentParameter", 2, 0, 0},
    {"SetComponentParameter", 1, 0, 1},
    {"SetComponentParameter", 2, 0, 0},
    {"SpinComponentParameter", 1, 0, 1},
    {"SpinComponentParameter", 2, 0, 0},
};

// Channel identifiers are the ones the fake host hands out: 1 to 8 and the master's 1000.
bool isChannelArgument(const FakeHost::Call& call)
{
    return call.suite == "mixer" && !call.args.empty()
        && (call.function == "SetChannelState" || call.function == "GetChannelState" || call.function == "SelectChannel"
            || call.function == "SetChannelVolume" || call.function.find("ComponentParameter") != std::string::npos
            || call.function.find("AutomationMode") != std::string::npos);
}

void checkCall(const FakeHost::Call& call)
{
    // Only these suites take numbers; the others take names and host texts, which may read "inf".
    if (call.suite != "transport" && call.suite != "mixer" && call.suite != "lumetri")
        return;
    for (const std::string& argument : call.args) {
        if (argument == "inf" || argument == "-inf" || argument == "nan" || argument == "-nan")
            finding(call, "a number that is not finite");
    }
    for (const Range& range : kRanges) {
        double value = 0;
        if (call.function != range.function || range.argument >= call.args.size())
            continue;
        if (!isNumber(call.args[range.argument], value) || value != std::trunc(value) || value < range.lowest
            || value > range.highest)
            finding(call, "an integer out of its range");
    }
    double channel = 0;
    if (isChannelArgument(call)
        && (!isNumber(call.args[0], channel) || !((channel >= 1 && channel <= kChannelCount) || channel == 1000)))
        finding(call, "a channel the host never named");
}

// A listening loopback socket on a port of the system's choosing, kept for the whole run.
int loopbackListener(uint16_t& port)
{
    static int listener = -1;
    static uint16_t listenerPort = 0;
    if (listener < 0) {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(listener, 1) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        listenerPort = ntohs(address.sin_port);
    }
    port = listenerPort;
    return listener;
}

// libFuzzer's own timers interrupt system calls now and then; an interrupted call is no finding.
bool writeAll(int socket, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(socket, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            std::perror("fuzz: send");
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// An interrupted connect goes on by itself: wait until it is done and take its outcome.
bool connectTo(int socket, const sockaddr_in& address)
{
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return true;
    int error = errno;
    if (error == EINTR) {
        pollfd done{socket, POLLOUT, 0};
        int ready = 0;
        while ((ready = ::poll(&done, 1, -1)) < 0 && errno == EINTR) {
        }
        socklen_t length = sizeof error;
        if (ready < 0 || ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        if (error == 0)
            return true;
    }
    errno = error;
    std::perror("fuzz: connect");
    return false;
}

// On a busy machine the kernel may finish the handshake after connect has returned: the listener is
// asked only once the client waits in its queue.
bool waitForClient(int listener)
{
    pollfd waiting{listener, POLLIN, 0};
    int ready = 0;
    while ((ready = ::poll(&waiting, 1, 10000)) < 0 && errno == EINTR) {
    }
    if (ready <= 0)
        std::fprintf(stderr, "fuzz: the client never reached the listener\n");
    return ready > 0;
}

void setUpHost(FakeHost& host, uint8_t setup)
{
    host.WithState([setup](FakeHost::State& state) {
        state = FakeHost::State();
        if (setup & 0x08)
            state.failingFunctions.insert(kQueries.begin(), kQueries.end());
        if (setup & 0x10)
            state.failingFunctions.insert(kActions.begin(), kActions.end());
        if (setup & 0x20)
            state.failingFunctions.insert(kStringCalls.begin(), kStringCalls.end());
        switch (setup >> 6) {
        case 1: state.oddAnswer = std::nanf(""); break;
        case 2: state.oddAnswer = INFINITY; break;
        case 3: state.oddAnswer = -FLT_MAX; break;
        default: break;
        }
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > kMaxInput)
        return 0;
    const uint8_t setup = data[0];
    FakeHost& host = fakeHost();
    setUpHost(host, setup);
    host.SetCallObserver(checkCall);

    QuorvelControlSurface surface(setup & 0x03, host.BasicSuite(), host.StringSuite());
    surface.SetControlSurfaceHost(host.Host());
    surface.SetChannelCount(kChannelCount);

    if ((setup & 0x04) && size - 1 <= kMaxTcpInput) {
        uint16_t port = 0;
        const int listener = loopbackListener(port);
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (client < 0 || !connectTo(client, address) || !writeAll(client, data + 1, size - 1)
            || !waitForClient(listener))
            std::abort();
        QuorvelSocketConnection connection(&surface, host.StringSuite(), -1);
        // The client is still open while it is accepted, so that its owner can be looked up. It then
        // goes with a reset: the listener reads what was sent and then meets the error, and no socket
        // is left waiting in time-wait, where thousands would make every later peer lookup slow.
        const bool accepted = connection.AcceptFrom(listener);
        const linger reset{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(client);
        if (!accepted) {
            std::fprintf(stderr, "the listener refused a client of this user\n");
            std::abort();
        }
        connection.ReadUntilClosed();
    } else {
        int sockets[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0 || !writeAll(sockets[0], data + 1, size - 1))
            std::abort();
        ::close(sockets[0]);
        QuorvelSocketConnection connection(&surface, host.StringSuite(), sockets[1]);
        connection.ReadUntilClosed();
    }
    surface.SetControlSurfaceHost(nullptr);
    host.SetCallObserver(nullptr);

    const std::string problems = host.LedgerProblems();
    if (!problems.empty()) {
        std::fprintf(stderr, "ledger out of balance:\n%s", problems.c_str());
        std::abort();
    }
    host.ClearCalls();
    return 0;
}
