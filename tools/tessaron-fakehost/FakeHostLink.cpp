/*
 * Plays the client's side of the TCP link to the plug-in on the loopback address. ConnectClient
 * and PortClosed share connectOnce, a single attempt that reports its errno: the first repeats it
 * until a deadline, the second reads the error to tell a refused port from other failures. The
 * caller owns the descriptor ConnectClient returns and passes it to SendFrame, which builds the
 * frame and has SendBytes write it whole.
 */
#include "FakeHost.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

uint16_t FakeHost::PortFor(uint32_t hostIdentifier)
{
    return hostIdentifier == kADOBESDK_HostPremierePro ? 52100 : 52101;
}

namespace {
int connectOnce(uint16_t port, int& error)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
        // Saved before close, which may set errno itself.
        error = errno;
        ::close(fd);
        return -1;
    }
    // While nothing listens, the kernel may pick the very port as our own and connect the socket to
    // itself; that socket would then hold the port against the plug-in. Treat it as refused.
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 && local.sin_port == address.sin_port) {
        error = ECONNREFUSED;
        ::close(fd);
        return -1;
    }
    // Small frames leave at once instead of waiting to be merged with later ones.
    const int noDelay = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    return fd;
}
} // namespace

int FakeHost::ConnectClient(uint16_t port, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int error = 0;
        const int fd = connectOnce(port, error);
        // The deadline is read only after an attempt, so a timeout of 0 still tries once; the last
        // failure returns -1.
        if (fd >= 0 || std::chrono::steady_clock::now() >= deadline)
            return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool FakeHost::SendBytes(int socket, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return; SIGPIPE would end the process.
        // One send may take only part of the bytes, hence the loop.
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

std::string FakeHost::Frame(const std::string& text)
{
    return std::string(1, char(static_cast<unsigned char>(text.size()))) + text;
}

bool FakeHost::SendFrame(int socket, const std::string& text)
{
    // The length must fit the single byte Frame puts in front: 256 would be cut to 0 there.
    return text.size() <= 255 && SendBytes(socket, Frame(text));
}

bool FakeHost::PortClosed(uint16_t port)
{
    int error = 0;
    const int fd = connectOnce(port, error);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return error == ECONNREFUSED;
}
