// tessaron-fakehost <library> <host kind>
//
// Loads a control-surface plug-in the way an editing host does, connects one instance and prints every
// suite call the plug-in makes as one JSON line on standard output, until it is stopped (Ctrl+C or
// SIGTERM). Any TCP client can then drive the plug-in on 127.0.0.1 (port 52100 for Premiere Pro, 52101
// for any other host) with frames of one length byte and that many bytes of message text.
#include "FakeHost.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <pthread.h>
#include <string>

namespace {

bool parseHostKind(const std::string& text, uint32_t& identifier)
{
    if (text == "premiere" || text == "premierepro") {
        identifier = kADOBESDK_HostPremierePro;
        return true;
    }
    if (text == "audition") {
        identifier = kADOBESDK_HostAudition;
        return true;
    }
    if (text == "unknown") {
        identifier = 2;
        return true;
    }
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value > 0xFFFFFFFFul)
        return false;
    identifier = static_cast<uint32_t>(value);
    return true;
}

int usage()
{
    std::cerr << "usage: tessaron-fakehost <library> <host kind>\n"
                 "  host kind: premiere, audition, unknown, or the host identifier as a number\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return usage();
    FakeHost::Options options;
    if (!parseHostKind(argv[2], options.hostIdentifier))
        return usage();

    // Every thread, the plug-in's listener included, inherits this mask; only sigwait below takes the signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    FakeHost host(options);
    std::mutex outputMutex;
    host.SetCallObserver([&outputMutex](const FakeHost::Call& call) {
        const std::string line = FakeHost::CallToJson(call) + "\n";
        std::lock_guard<std::mutex> lock(outputMutex);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    });

    std::string error;
    if (!host.Open(argv[1], &error)) {
        std::cerr << "tessaron-fakehost: " << error << "\n";
        host.Close();
        return 1;
    }
    host.SetChannelCount(static_cast<uint32_t>(host.StateCopy().channels.size()));
    std::cerr << "tessaron-fakehost: plug-in connected; it listens on 127.0.0.1:"
              << FakeHost::PortFor(options.hostIdentifier) << "; stop with Ctrl+C\n";

    int signal = 0;
    sigwait(&stopSignals, &signal);

    host.Close();
    const std::string problems = host.LedgerProblems();
    if (!problems.empty()) {
        std::cerr << "tessaron-fakehost: the ledger is out of balance:\n" << problems;
        return 1;
    }
    std::cerr << "tessaron-fakehost: stopped; every suite and host text was released\n";
    return 0;
}
