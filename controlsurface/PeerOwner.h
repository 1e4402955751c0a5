#pragma once

#include <cstdint>
#include <string>

// Who owns the other end of a loopback TCP connection. TCP has no peer credentials, but on Linux the
// kernel tells the owner of any socket: asked for the one socket by its addresses (NETLINK_SOCK_DIAG),
// at a cost that does not grow with the sockets of the machine, or else in its socket tables
// (/proc/net/tcp and /proc/net/tcp6), where the peer's socket is the row whose local address is the
// peer's and whose remote address is ours.
namespace PeerOwner {

// An IPv4 endpoint as the socket calls give it: address in network byte order, port in host order.
struct Endpoint {
    uint32_t address = 0;
    uint16_t port = 0;
};

// Looks the socket with local address `socketLocal` and remote address `socketRemote` up in the text of
// a kernel socket table (either form; IPv4-mapped IPv6 rows match their IPv4 address). True with its
// owner's uid when a live socket (one with an inode) is listed; a row of a socket already gone (time-wait,
// inode 0) shows no owner and is never a match.
bool FindOwner(const std::string& table, const Endpoint& socketLocal, const Endpoint& socketRemote, uint32_t& uid);
// The same for a table read from `fd` to its end, a piece at a time, however long it is (another user
// can open hundreds of thousands of sockets).
bool FindOwnerIn(int fd, const Endpoint& socketLocal, const Endpoint& socketRemote, uint32_t& uid);

// The kernel's answer about the one TCP socket with local address `socketLocal` and remote address
// `socketRemote`: its owner's uid and its inode when found (a socket already gone, with no inode,
// counts as not found); Unavailable where the kernel cannot be asked so.
enum class Answer { Found, NotFound, Unavailable };
Answer AskKernel(const Endpoint& socketLocal, const Endpoint& socketRemote, uint32_t& uid, uint64_t& inode);

// True when the process may trust the peer of the accepted loopback socket: on Linux, when the peer's
// socket belongs to this process's user; where the tables do not exist, always.
bool PeerIsThisUser(int connectedSocket);

} // namespace PeerOwner
