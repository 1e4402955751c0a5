/*
 * On Linux, finds out which user owns the other end of a local TCP connection and compares that
 * user with this process's effective one. PeerIsThisUser reads both addresses off the connected
 * socket and asks the kernel over netlink through AskKernel; only when that gives no usable answer
 * does it search the kernel's TCP tables, row by row, through FindOwnerIn. An Endpoint holds its
 * address in network byte order and its port in host byte order, whichever source filled it, so
 * that two of them can be compared directly.
 */
#include "PeerOwner.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#endif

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

// Up to eight digits fit the 32 bits, so the shift never drops one: "CD94" gives 52628. A bad
// digit leaves value half built, so it counts only after true.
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

// Ten digits reach at most 9999999999, which the 64-bit sum holds, so the range test afterwards is
// exact: "4294967295" passes and "4294967296" does not.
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
    // 32 digits before the colon are four words. The first three must be the mapped prefix, and
    // the IPv4 address is the fourth, at offset 24.
    if (colon == 32) {
        uint32_t words[3];
        for (int i = 0; i < 3; ++i)
            if (!parseHex(text.data() + 8 * i, 8, words[i]))
                return false;
        // Building the prefix as bytes and copying it into words gives the byte order of the
        // table's words on any machine: on a little-endian one the third word is FFFF0000.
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
    // parseHex takes up to eight digits, so the port needs its own limit. The address may already
    // be written when the port is refused.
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
// Fails for a socket whose address family is not AF_INET, an IPv6 socket with a mapped IPv4
// address included.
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

namespace {

// Whether one row of a table is the live socket with these addresses; its owner in `uid`.
bool MatchRow(const std::string& line, const Endpoint& socketLocal, const Endpoint& socketRemote, uint32_t& uid)
{
    // sl, local address, remote address, state, queues, timer, retransmits, uid, timeout, inode
    constexpr size_t kUid = 7;
    constexpr size_t kInode = 9;
    std::string column[kInode + 1];
    Endpoint local;
    Endpoint remote;
    uint32_t owner = 0;
    uint32_t inode = 0;
    // The column count is tested first because the later tests read those columns. The table's
    // heading row drops out here as well, since its second column holds no colon. Inode 0 marks a
    // row with no open socket behind it, whose uid says nothing about an owner.
    if (columns(line, column, kInode + 1) != kInode + 1 || !parseEndpoint(column[1], local)
        || !parseEndpoint(column[2], remote) || !same(local, socketLocal) || !same(remote, socketRemote)
        || !parseDecimal(column[kUid], owner) || !parseDecimal(column[kInode], inode) || inode == 0)
        return false;
    uid = owner;
    return true;
}

} // namespace

bool FindOwner(const std::string& table, const Endpoint& socketLocal, const Endpoint& socketRemote, uint32_t& uid)
{
    size_t begin = 0;
    while (begin < table.size()) {
        size_t end = table.find('\n', begin);
        if (end == std::string::npos)
            end = table.size();
        if (MatchRow(table.substr(begin, end - begin), socketLocal, socketRemote, uid))
            return true;
        begin = end + 1;
    }
    return false;
}

// Streams the table instead of loading it whole. The row being built outlives each read, so one
// split across two reads is still joined. The descriptor stays open for the caller to close, and a
// read error other than EINTR ends the search with false.
bool FindOwnerIn(int fd, const Endpoint& socketLocal, const Endpoint& socketRemote, uint32_t& uid)
{
    // A row of the kernel's is some 150 bytes; a longer one is no row and is passed over whole.
    constexpr size_t kMaxRowSize = 512;
    std::string line;
    bool overlong = false;
    char buffer[16384];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                if (line.size() < kMaxRowSize)
                    line.push_back(buffer[i]);
                else
                    overlong = true;
                continue;
            }
            if (!overlong && MatchRow(line, socketLocal, socketRemote, uid))
                return true;
            line.clear();
            overlong = false;
        }
    }
    // The last row may come without a newline; an empty remainder has no columns and does not
    // match.
    return !overlong && MatchRow(line, socketLocal, socketRemote, uid);
}

// Writes uid and inode only with Found. NotFound means the kernel answered that there is no such
// live socket, while Unavailable means no usable answer, which lets the caller try another source.
Answer AskKernel(const Endpoint& socketLocal, const Endpoint& socketRemote, uint32_t& uid, uint64_t& inode)
{
#ifdef __linux__
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.header.nlmsg_seq = 1;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0u;
    // An IPv6 socket connected to an IPv4 address is found by its IPv4 addresses as well.
    message.request.id.idiag_src[0] = socketLocal.address;
    message.request.id.idiag_sport = htons(socketLocal.port);
    message.request.id.idiag_dst[0] = socketRemote.address;
    message.request.id.idiag_dport = htons(socketRemote.port);
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return Answer::Unavailable;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    // The answer about one socket is made while the kernel takes the request: it is read without waiting.
    alignas(nlmsghdr) char answer[1024];
    ssize_t size = -1;
    if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel)
        == ssize_t(sizeof message))
        size = ::recv(fd, answer, sizeof answer, MSG_DONTWAIT);
    ::close(fd);
    const nlmsghdr* header = reinterpret_cast<const nlmsghdr*>(answer);
    // The first test catches size still at -1 after a failed send or receive; its cast keeps the
    // comparison signed, where an unsigned one would take -1 for a huge size.
    if (size < ssize_t(sizeof(nlmsghdr)) || !NLMSG_OK(header, size))
        return Answer::Unavailable;
    if (header->nlmsg_type == NLMSG_ERROR) {
        if (header->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr)))
            return Answer::Unavailable;
        const nlmsgerr* error = static_cast<const nlmsgerr*>(NLMSG_DATA(header));
        return error->error == -ENOENT ? Answer::NotFound : Answer::Unavailable;
    }
    if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY || header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
        return Answer::Unavailable;
    const inet_diag_msg* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
    // A socket in time-wait has left its owner behind.
    if (found->idiag_inode == 0)
        return Answer::NotFound;
    uid = found->idiag_uid;
    inode = found->idiag_inode;
    return Answer::Found;
#else
    (void)socketLocal;
    (void)socketRemote;
    (void)uid;
    (void)inode;
    return Answer::Unavailable;
#endif
}

bool PeerIsThisUser(int connectedSocket)
{
#ifdef __linux__
    Endpoint ours;
    Endpoint theirs;
    if (!endpointOf(connectedSocket, false, ours) || !endpointOf(connectedSocket, true, theirs))
        return false;
    // The peer's own socket: its local address is our remote one and the other way round.
    uint32_t owner = 0;
    uint64_t inode = 0;
    // If our port is 5000 and the peer's 52628, the socket sought has local port 52628 and remote
    // port 5000.
    const Answer answer = AskKernel(theirs, ours, owner, inode);
    // NotFound is final and refuses the peer; the tables are searched only after Unavailable.
    if (answer != Answer::Unavailable)
        return answer == Answer::Found && owner == uint32_t(::geteuid());
    // The peer may hold an IPv6 socket with mapped addresses, which is listed in the second table.
    // A table that cannot be opened is passed over.
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        const bool found = FindOwnerIn(fd, theirs, ours, owner);
        ::close(fd);
        if (found)
            return owner == uint32_t(::geteuid());
    }
    return false;
#else
    (void)connectedSocket;
    return true;
#endif
}

} // namespace PeerOwner
