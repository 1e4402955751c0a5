#include "platform/ConnectionProbe.h"

#include <cstddef>

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace ConnectionProbe {

bool isEstablished(qintptr descriptor)
{
    if (descriptor < 0)
        return false;
    // A socket whose connection is still under way, or failed, has no peer yet.
    sockaddr_storage peer{};
    socklen_t length = sizeof(peer);
    return ::getpeername(static_cast<int>(descriptor), reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

qint64 unreadBytes(qintptr descriptor)
{
    if (descriptor < 0)
        return 0;
    int waiting = 0;
    if (::ioctl(static_cast<int>(descriptor), FIONREAD, &waiting) != 0 || waiting < 0)
        return 0;
    return waiting;
}

qint64 bytesReceived(qintptr descriptor)
{
    if (descriptor < 0)
        return -1;
    tcp_info info{};
    socklen_t length = sizeof(info);
    if (::getsockopt(static_cast<int>(descriptor), IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return -1;
    // Kernels before 4.1 give a shorter record without the count.
    if (length < offsetof(tcp_info, tcpi_bytes_received) + sizeof(info.tcpi_bytes_received))
        return -1;
    return static_cast<qint64>(info.tcpi_bytes_received);
}

} // namespace ConnectionProbe
