// Fuzz target: one input is the byte stream a client sends to the plug-in's listener, after a first byte
// that picks the host kind. It runs through the real framing, the dispatcher and every handler against
// the fake host's recording suites. Anything the sanitizers catch, and any suite or host text left
// unbalanced, is a finding.
#include "FakeHost.h"
#include "QuorvelControlSurface.h"
#include "QuorvelSocketConnection.h"

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A Unix stream buffers far more than this, so the whole input is written before it is read.
constexpr size_t kMaxInput = 64 * 1024;

FakeHost& fakeHost()
{
    static FakeHost* host = new FakeHost();
    return *host;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > kMaxInput)
        return 0;
    FakeHost& host = fakeHost();
    host.WithState([](FakeHost::State& state) { state = FakeHost::State(); });

    const unsigned int hostIdentifier = data[0] % 3;
    QuorvelControlSurface surface(hostIdentifier, host.BasicSuite(), host.StringSuite());
    surface.SetControlSurfaceHost(host.Host());
    surface.SetChannelCount(8);

    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        std::abort();
    size_t written = 1;
    while (written < size) {
        const ssize_t n = ::write(sockets[0], data + written, size - written);
        if (n <= 0)
            std::abort();
        written += size_t(n);
    }
    ::close(sockets[0]);
    {
        QuorvelSocketConnection connection(&surface, host.StringSuite(), sockets[1]);
        connection.ReadUntilClosed();
    }
    surface.SetControlSurfaceHost(nullptr);

    const std::string problems = host.LedgerProblems();
    if (!problems.empty()) {
        std::fprintf(stderr, "ledger out of balance:\n%s", problems.c_str());
        std::abort();
    }
    host.ClearCalls();
    return 0;
}
