#include "PeerOwner.h"

#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace PeerOwner {
namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool parseHex(const char* text, size_t length, uint32_t& value)
{
    if (length == 0 || length > 8)
        return false;
    value = 0;
    for (size_t i = 0; i < length; ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0)
            return false;
        value = (value << 4) | uint32_t(digit);
    }
    return true;
}

bool parseDecimal(const std::string& text, uint32_t& value)
{
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t parsed = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        parsed = parsed * 10 + uint64_t(c - '0');
    }
    if (parsed > UINT32_MAX)
        return false;
    value = uint32_t(parsed);
    return true;
}

// "0100007F:CD94" (IPv4) or "0000000000000000FFFF00000100007F:CD94" (IPv4-mapped IPv6). The kernel
// prints each 32-bit word of the address as it lies in memory, so the IPv4 word compares equal to
// the address in network byte order read as a native integer.
bool parseEndpoint(const std::string& text, Endpoint& endpoint)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    size_t start = 0;
    if (colon == 32) {
        uint32_t words[3];
        for (int i = 0; i < 3; ++i)
            if (!parseHex(text.data() + 8 * i, 8, words[i]))
                return false;
        in6_addr mapped{};
        mapped.s6_addr[10] = 0xff;
        mapped.s6_addr[11] = 0xff;
        uint32_t prefix[3];
        std::memcpy(prefix, mapped.s6_addr, sizeof prefix);
        if (words[0] != prefix[0] || words[1] != prefix[1] || words[2] != prefix[2])
            return false;
        start = 24;
    } else if (colon != 8) {
        return false;
    }
    uint32_t port = 0;
    if (!parseHex(text.data() + start, 8, endpoint.address) || !parseHex(text.data() + colon + 1, text.size() - colon - 1, port)
        || port > 0xffff)
        return false;
    endpoint.port = uint16_t(port);
    return true;
}

// The blank-separated columns of one row, at most `wanted` of them.
size_t columns(const std::string& line, std::string* out, size_t wanted)
{
    size_t count = 0;
    size_t i = 0;
    while (count < wanted) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        const size_t begin = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        out[count++] = line.substr(begin, i - begin);
    }
    return count;
}

bool same(const Endpoint& a, const Endpoint& b)
{
    return a.address == b.address && a.port == b.port;
}

#ifdef __linux__
// The whole table; it grows with the sockets of the machine, so it is read up to a generous bound.
bool readTable(const char* path, std::string& text)
{
    constexpr size_t kMaxTableSize = 64u << 20;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[16384];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < kMaxTableSize)
        text.append(buffer, size_t(n));
    ::close(fd);
    return n == 0;
}

bool endpointOf(int socket, bool peer, Endpoint& endpoint)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    const int result = peer ? ::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length)
                            : ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    if (result != 0 || address.sin_family != AF_INET)
        return false;
    endpoint.address = address.sin_addr.s_addr;
    endpoint.port = ntohs(address.sin_port);
    return true;
}
#endif

} // namespace

bool FindOwner(const std::string& table, const Endpoint& socketLocal, const Endpoint& socketRemote, uint32_t& uid)
{
    // sl, local address, remote address, state, queues, timer, retransmits, uid, timeout, inode
    constexpr size_t kUid = 7;
    constexpr size_t kInode = 9;
    std::string column[kInode + 1];
    size_t begin = 0;
    while (begin < table.size()) {
        size_t end = table.find('\n', begin);
        if (end == std::string::npos)
            end = table.size();
        const std::string line = table.substr(begin, end - begin);
        begin = end + 1;
        Endpoint local;
        Endpoint remote;
        uint32_t owner = 0;
        uint32_t inode = 0;
        if (columns(line, column, kInode + 1) != kInode + 1 || !parseEndpoint(column[1], local)
            || !parseEndpoint(column[2], remote) || !same(local, socketLocal) || !same(remote, socketRemote)
            || !parseDecimal(column[kUid], owner) || !parseDecimal(column[kInode], inode) || inode == 0)
            continue;
        uid = owner;
        return true;
    }
    return false;
}

bool PeerIsThisUser(int connectedSocket)
{
#ifdef __linux__
    Endpoint ours;
    Endpoint theirs;
    if (!endpointOf(connectedSocket, false, ours) || !endpointOf(connectedSocket, true, theirs))
        return false;
    // The peer's own socket: its local address is our remote one and the other way round.
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::string table;
        uint32_t owner = 0;
        if (readTable(path, table) && FindOwner(table, theirs, ours, owner))
            return owner == uint32_t(::geteuid());
    }
    return false;
#else
    (void)connectedSocket;
    return true;
#endif
}

} // namespace PeerOwner
