// Tessaron over loopback: how many frames per second the plug-in's listener takes from one client and
// hands to the host, and how long one frame takes from the client's send to the host's suite call.
// The plug-in is loaded from its library by the fake host, exactly as the tests drive it.
//   usage: tessaron-bench [frames, default 200000] [latency samples, default 20000]
// It needs the port 52100 free (run it inside `unshare -n` when other tests may hold it).
#include "FakeHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

typedef std::chrono::steady_clock Clock;

// Spinning keeps the latency figure honest; a long run is polled gently so that the poll does not
// compete with the listener for the host's record.
bool waitForCalls(const FakeHost& host, size_t count, Clock::time_point deadline, bool spin = true)
{
    while (host.CallCount() < count) {
        if (Clock::now() > deadline)
            return false;
        if (!spin)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const size_t frames = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200000;
    const size_t samples = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 20000;
    if (frames == 0 || samples == 0) {
        std::fprintf(stderr, "usage: tessaron-bench [frames] [latency samples]\n");
        return 2;
    }

    FakeHost host;
    std::string error;
    if (!host.Open(TESSARON_LIBRARY, &error)) {
        std::fprintf(stderr, "tessaron-bench: %s\n", error.c_str());
        return 1;
    }
    const int client = FakeHost::ConnectClient(52100, 5000);
    if (client < 0) {
        std::fprintf(stderr, "tessaron-bench: the plug-in does not listen on 52100\n");
        return 1;
    }
    // The first message also waits out the listener's accept poll.
    host.ClearCalls();
    FakeHost::SendFrame(client, "T//Pause//0");
    if (!waitForCalls(host, 1, Clock::now() + std::chrono::seconds(5))) {
        std::fprintf(stderr, "tessaron-bench: no message arrived\n");
        return 1;
    }

    // Throughput: every frame is a transport button that makes one host call.
    std::string stream;
    const std::string frame = FakeHost::Frame("T//Pause//0");
    for (size_t i = 0; i < frames; ++i)
        stream += frame;
    host.ClearCalls();
    const Clock::time_point start = Clock::now();
    std::thread sender([&] { FakeHost::SendBytes(client, stream); });
    const bool complete = waitForCalls(host, frames, start + std::chrono::seconds(60), false);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sender.join();
    if (!complete) {
        std::fprintf(stderr, "tessaron-bench: only %zu of %zu frames arrived\n", host.CallCount(), frames);
        return 1;
    }

    // Latency: one frame at a time, from the send to the host's call.
    std::vector<double> micros;
    micros.reserve(samples);
    for (size_t i = 0; i < samples; ++i) {
        host.ClearCalls();
        const Clock::time_point sent = Clock::now();
        FakeHost::SendBytes(client, frame);
        if (!waitForCalls(host, 1, sent + std::chrono::seconds(5))) {
            std::fprintf(stderr, "tessaron-bench: a frame did not arrive\n");
            return 1;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
    }
    std::sort(micros.begin(), micros.end());
    const auto percentile = [&micros](double p) { return micros[std::min(micros.size() - 1, size_t(p * micros.size()))]; };

    ::close(client);
    host.Close();
    std::printf("frames: %zu in %.3f s = %.0f frames/s\n", frames, seconds, double(frames) / seconds);
    std::printf("latency over %zu frames: p50 %.1f us, p99 %.1f us, max %.1f us\n", samples, percentile(0.50),
                percentile(0.99), micros.back());
    const std::string problems = host.LedgerProblems();
    if (!problems.empty()) {
        std::fprintf(stderr, "tessaron-bench: ledger out of balance:\n%s", problems.c_str());
        return 1;
    }
    return 0;
}
