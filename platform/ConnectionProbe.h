#pragma once

#include <QtGlobal>

// What the kernel knows of a TCP connection that its owner, busy elsewhere, may not have looked at
// yet: whether the peer has accepted it, and what arrived (all of it, and what waits to be read).
namespace ConnectionProbe {

// Whether the connection of socket `descriptor` is made: the peer accepted it.
bool isEstablished(qintptr descriptor);

// The number of bytes that arrived on socket `descriptor` and wait to be read; 0 when unknown.
qint64 unreadBytes(qintptr descriptor);

// The number of bytes that arrived on socket `descriptor` since the connection was made, read or
// not; -1 when unknown.
qint64 bytesReceived(qintptr descriptor);

} // namespace ConnectionProbe
