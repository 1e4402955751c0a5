#include "platform/ConnectionProbe.h"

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

} // namespace ConnectionProbe
