/*
 * Listens on a loopback port, serves one client at a time and hands its messages to the event
 * handler. Start runs on the connection's own thread and takes one step per pass: Initialize
 * prepares the address, Connect opens the listener and takes a client, and TryRead reads one
 * frame, a length byte followed by that many bytes. A client counts as known once its first
 * message has a prefix the event handler knows. mStopRequested ends the loops, and Disconnect then
 * closes the listener too. A connection built on a given socket has no thread and is driven
 * through ReadUntilClosed.
 */
#include "QuorvelSocketConnection.h"

#include "FieldNumbers.h"
#include "PeerOwner.h"
#include "QuorvelControlSurface.h"
#include "QuorvelEventHandler.h"
#include "QuorvelLogger.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

void report(const char* text)
{
    QuorvelLogger::Log(text, true);
}

void reportErrno(const char* text, int error)
{
    QuorvelLogger::Log(text + FieldNumbers::Text(static_cast<int32_t>(error)), true);
}

// The host may start other programs; none of them may inherit our sockets.
int openStreamSocket()
{
#ifdef SOCK_CLOEXEC
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
#else
    const int fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (fd >= 0)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
#endif
}

int acceptClient(int listenSocket)
{
#ifdef __linux__
    return ::accept4(listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
#else
    const int fd = ::accept(listenSocket, nullptr, nullptr);
    if (fd >= 0)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
#endif
}

// Null on threads that are not serving a connection, for which StopRequestedOnThisThread answers
// false.
thread_local const std::atomic<bool>* tStopFlag = nullptr;

// Publishes a connection's stop flag to the handlers running on the current thread.
class StopFlagScope
{
public:
    // Scopes do not nest: the destructor sets null, not the flag that was there before.
    explicit StopFlagScope(const std::atomic<bool>* flag) { tStopFlag = flag; }
    ~StopFlagScope() { tStopFlag = nullptr; }
};

const char kNotOurs[] = "Client dropped: its first message is not ours";

// The receive timeout shows up as EAGAIN or EWOULDBLOCK, so a client that is merely quiet must
// count as a retry and not as a failure.
bool isTransient(int error)
{
    return error == EINTR || error == EAGAIN || error == EWOULDBLOCK || error == ETIMEDOUT;
}

} // namespace

QuorvelSocketConnection::QuorvelSocketConnection(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite)
    : QuorvelSocketConnection(surface, stringSuite, Limits())
{
}

QuorvelSocketConnection::QuorvelSocketConnection(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite,
                                                 Limits limits)
    : mControlSurface(surface)
    , mEventHandler(new QuorvelEventHandler(surface, stringSuite))
    , mLengthBuffer(new unsigned char[1]())
    , mMessageBuffer(new unsigned char[kMaxMessageLength]())
    , mAddress(new sockaddr_in())
    , mLimits(limits)
    , mReadAhead(new unsigned char[kReadAheadSize])
{
#ifdef __linux__
    if (::pipe2(mWakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        mWakePipe[0] = mWakePipe[1] = -1;
#else
    if (::pipe(mWakePipe) == 0) {
        for (int fd : mWakePipe) {
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
        }
    } else {
        mWakePipe[0] = mWakePipe[1] = -1;
    }
#endif
    // Started last, once the buffers and the wake pipe that the thread uses are in place.
    mThread = std::thread(&QuorvelSocketConnection::Start, this);
}

// Starts no thread: the caller runs ReadUntilClosed. The object owns the given socket and closes
// it; with a negative one it starts unconnected, and AcceptFrom can supply a client.
QuorvelSocketConnection::QuorvelSocketConnection(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite,
                                                 int connectedSocket)
    : mControlSurface(surface)
    , mInitialized(true)
    , mConnected(connectedSocket >= 0)
    , mSleepIntervalMs(0)
    , mEventHandler(new QuorvelEventHandler(surface, stringSuite))
    , mLengthBuffer(new unsigned char[1]())
    , mMessageBuffer(new unsigned char[kMaxMessageLength]())
    , mAddress(new sockaddr_in())
    , mClientSocket(connectedSocket)
    , mLastFrameTime(std::chrono::steady_clock::now())
    , mReadAhead(new unsigned char[kReadAheadSize])
{
}

QuorvelSocketConnection::~QuorvelSocketConnection()
{
    // Set before the wake byte is written, so that the thread, once woken, finds the flag up. The
    // byte ends Sleep but not a recv, which returns by its own receive timeout.
    mStopRequested = true;
    if (mWakePipe[1] >= 0) {
        const char wake = 1;
        (void)!::write(mWakePipe[1], &wake, 1);
    }
    if (mThread.joinable()) {
        mThread.join();
        report("Thread joined");
    } else {
        Disconnect(true);
    }
    // Closed after the join, because the thread polls the read end until it stops.
    for (int fd : mWakePipe)
        if (fd >= 0)
            ::close(fd);
}

uint16_t QuorvelSocketConnection::PortForHost(unsigned int hostIdentifier)
{
    return hostIdentifier == kADOBESDK_HostPremierePro ? kPremiereProPort : kOtherHostPort;
}

bool QuorvelSocketConnection::StopRequestedOnThisThread()
{
    return tStopFlag && tStopFlag->load();
}

void QuorvelSocketConnection::ReadUntilClosed()
{
    const StopFlagScope stopFlag(&mStopRequested);
    while (mConnected && !mStopRequested)
        TryRead();
}

// For a connection without its own thread and with no client. The listening socket stays the
// caller's: it is neither stored nor closed here.
bool QuorvelSocketConnection::AcceptFrom(int listeningSocket)
{
    if (mConnected || mThread.joinable())
        return false;
    return AcceptClient(listeningSocket);
}

void QuorvelSocketConnection::Start()
{
    // An exception leaving this thread would end the host, so the thread catches everything and
    // still closes its sockets.
    const StopFlagScope stopFlag(&mStopRequested);
    try {
        while (!mStopRequested) {
            if (!mInitialized)
                Initialize();
            else if (!mConnected)
                Connect();
            else
                TryRead();
            // The interval is 0 while a client is served, so frames are read without a pause, and
            // 1000 after a disconnect.
            if (mSleepIntervalMs > 0)
                Sleep();
        }
    } catch (...) {
        report("Listener stopped by an error");
    }
    // Must come before Disconnect, which closes the listener and the waiting client only when a
    // stop is requested; after an exception the flag may still be down.
    mStopRequested = true;
    Disconnect(true);
}

// Waits for the interval but ends early on the destructor's wake byte or, while no client is
// served, on a new connection. The byte is left in the pipe, as it is written once, at the end.
void QuorvelSocketConnection::Sleep()
{
    if (mStopRequested)
        return;
    pollfd waits[2]{};
    nfds_t count = 0;
    if (mWakePipe[0] >= 0)
        waits[count++] = pollfd{mWakePipe[0], POLLIN, 0};
    if (mListenSocket >= 0 && !mConnected)
        waits[count++] = pollfd{mListenSocket, POLLIN, 0};
    if (count == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(mSleepIntervalMs));
        return;
    }
    ::poll(waits, count, mSleepIntervalMs);
}

bool QuorvelSocketConnection::Initialize()
{
    report("Initializing");
    mListenSocket = -1;
    mClientSocket = -1;
    std::memset(mAddress.get(), 0, sizeof(sockaddr_in));
    mAddress->sin_family = AF_INET;
    mAddress->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    mAddress->sin_port = htons(PortForHost(mControlSurface ? mControlSurface->GetControlSurfaceHostID() : 0));
    mInitialized = true;
    report("Initialized");
    return true;
}

bool QuorvelSocketConnection::Connect()
{
    report("Trying to connect");
    if (!mInitialized || mConnected)
        return false;

    // The listener is opened once and kept from client to client; a failed step closes the new
    // socket again, and the next pass starts over.
    if (mListenSocket == -1) {
        const int fd = openStreamSocket();
        if (fd < 0) {
            report("Socket failed");
            return false;
        }
        const auto fail = [fd](const char* text, bool withErrno) {
            const int error = errno;
            if (withErrno)
                reportErrno(text, error);
            else
                report(text);
            ::close(fd);
            return false;
        };
        const int flags = ::fcntl(fd, F_GETFL, 0);
        if (flags < 0)
            return fail("Failed to get flags", false);
        // Without this, accept would block while no client is there, and the thread would not see
        // a stop request.
        if (::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
            return fail("Server file descriptor error: ", true);
        // A host that restarts quickly finds the port in TIME_WAIT; on loopback this only lets us bind
        // again, it never lets a second listener share the port.
        const int reuse = 1;
        if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) < 0)
            return fail("Reuse address failed: ", true);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(mAddress.get()), sizeof(sockaddr_in)) < 0)
            return fail("Bind failed: ", true);
        if (::listen(fd, 1) < 0)
            return fail("Listen failed", true);
        mListenSocket = fd;
    }

    // The client that made a quiet known one go is served next, ahead of the backlog.
    if (mWaitingSocket >= 0) {
        // The member is cleared before the handover so that one descriptor is not held, and later
        // closed, twice.
        const int client = mWaitingSocket;
        mWaitingSocket = -1;
        UseClient(client);
        return true;
    }
    return AcceptClient(mListenSocket);
}

bool QuorvelSocketConnection::AcceptClient(int listeningSocket)
{
    const int client = TakeClient(listeningSocket);
    if (client < 0)
        return false;
    UseClient(client);
    return true;
}

// Returns a blocking socket that the caller then owns, or -1 with any accepted client closed.
int QuorvelSocketConnection::TakeClient(int listeningSocket)
{
    const int client = acceptClient(listeningSocket);
    if (client < 0) {
        report("Accept failed");
        return -1;
    }
    // Any local program can connect to a loopback port; only this user's may drive the host.
    if (!PeerOwner::PeerIsThisUser(client)) {
        report("Client refused: it belongs to another user");
        ::close(client);
        return -1;
    }
    const int flags = ::fcntl(client, F_GETFL, 0);
    if (flags < 0) {
        report("Failed to get flags");
        ::close(client);
        return -1;
    }
    // On some systems an accepted socket inherits the listener's non-blocking mode. The reads rely
    // on blocking until the receive timeout; otherwise the loop would spin on EAGAIN.
    if (::fcntl(client, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        reportErrno("Client file descriptor error: ", errno);
        ::close(client);
        return -1;
    }
    return client;
}

void QuorvelSocketConnection::UseClient(int client)
{
    mClientSocket = client;
    // The receive timeout is also how often a quiet client's idle time is looked at.
    const int timeoutMs = std::max(1, std::min(1000, mLimits.idleLimitMs));
    // An idle limit of 5000 gives 1 second and 0 microseconds, one of 250 gives 0 seconds and
    // 250000 microseconds. At least 1 millisecond is used because a zero timeout means waiting
    // without end.
    timeval timeout{};
    timeout.tv_sec = timeoutMs / 1000;
    timeout.tv_usec = (timeoutMs % 1000) * 1000;
    ::setsockopt(mClientSocket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    mConnected = true;
    mClientKnown = false;
    mLastFrameTime = std::chrono::steady_clock::now();
    mSleepIntervalMs = 0;
    report("Connected");
}

QuorvelSocketConnection::Received QuorvelSocketConnection::Receive(unsigned char* buffer, int count, int& received)
{
    if (mReadAheadStart == mReadAheadEnd) {
        const ssize_t n = ::recv(mClientSocket, mReadAhead.get(), kReadAheadSize, 0);
        if (n > 0) {
            mReadAheadStart = 0;
            mReadAheadEnd = static_cast<int>(n);
        } else {
            return ReceiveFailed(n);
        }
    }
    // With count 10, received 4 and 20 bytes on hand, 6 are taken and 14 stay for the next frame.
    // `received` belongs to the caller, so a retry continues where the last piece ended.
    const int taken = std::min(count - received, mReadAheadEnd - mReadAheadStart);
    std::memcpy(buffer + received, mReadAhead.get() + mReadAheadStart, static_cast<size_t>(taken));
    mReadAheadStart += taken;
    received += taken;
    return Received::Bytes;
}

QuorvelSocketConnection::Received QuorvelSocketConnection::ReceiveFailed(ssize_t n)
{
    if (n == 0)
        return Received::Closed;
    const int error = errno;
    if (isTransient(error))
        return Received::Retry;
    reportErrno("recv failed: ", error);
    return Received::Failed;
}

// Reads one frame, in as many pieces as it arrives. mPendingLength must be 0 again on each way
// out, or the next call would skip the length byte and take the start of a new frame for the rest
// of an old one.
bool QuorvelSocketConnection::TryRead()
{
    report("Try read");

    if (mPendingLength == 0) {
        int received = 0;
        while (received < 1 && !mStopRequested && mConnected) {
            const Received result = Receive(mLengthBuffer.get(), 1, received);
            switch (result) {
            case Received::Bytes:
            case Received::Retry:
                if (IdleTooLong(result == Received::Retry)) {
                    Disconnect(true);
                    return false;
                }
                break;
            case Received::Closed:
                Disconnect(false);
                return false;
            case Received::Failed:
                Disconnect(true);
                return false;
            }
        }
        if (received < 1)
            return true;
        // The length byte is unsigned: every value above the buffer's size is too long.
        mPendingLength = mLengthBuffer[0];
    }

    // Checked before any byte of the body is read, since the length is also the bound for writing
    // into mMessageBuffer.
    if (mPendingLength > kMaxMessageLength) {
        report("Message is too long!");
        Disconnect(false);
        mPendingLength = 0;
        return true;
    }
    if (mPendingLength == 0) {
        // The service's first frame is always a message of ours; an empty one is a stranger's too.
        if (!mClientKnown)
            return RefuseStranger();
        return true;
    }
    if (mStopRequested) {
        mPendingLength = 0;
        return true;
    }

    int received = 0;
    while (received < mPendingLength) {
        if (!mConnected) {
            mPendingLength = 0;
            return true;
        }
        const Received result = Receive(mMessageBuffer.get(), mPendingLength, received);
        switch (result) {
        case Received::Bytes:
        case Received::Retry:
            // Checked between pieces too, so an unknown client that sends its message byte by byte
            // still runs into the idle limit.
            if (IdleTooLong(result == Received::Retry)) {
                mPendingLength = 0;
                Disconnect(true);
                return false;
            }
            break;
        case Received::Closed:
            mPendingLength = 0;
            Disconnect(false);
            return false;
        case Received::Failed:
            mPendingLength = 0;
            Disconnect(true);
            return false;
        }
        if (mStopRequested) {
            mPendingLength = 0;
            return true;
        }
    }

    // mPendingLength is cleared afterwards, because Deliver takes the message's size from it.
    Deliver();
    mPendingLength = 0;
    return true;
}

// `silent` is true when the last receive brought nothing. For a known client that has just sent
// bytes, the waiting client is not even looked at.
bool QuorvelSocketConnection::IdleTooLong(bool silent)
{
    // Measured from the last delivered message, or from the connect, and not from the last byte.
    const auto idle = std::chrono::steady_clock::now() - mLastFrameTime;
    if (idle < std::chrono::milliseconds(mLimits.idleLimitMs))
        return false;
    if (!mClientKnown) {
        report("Client dropped: no message in time");
        return true;
    }
    // A known client is the service, which may well be quiet while nobody touches the hardware; it
    // makes room only for a client that waits and has shown itself to be the service too, so that
    // any program that merely connects and waits cannot drop it.
    if (!silent || !KnownClientWaits())
        return false;
    report("Client dropped: quiet while another client waits");
    return true;
}

// Runs between two receives from the current client, so it must not block: poll has a zero timeout
// and recv uses MSG_DONTWAIT. A connection without a listener has no waiting client, and its known
// client is not dropped for silence.
bool QuorvelSocketConnection::KnownClientWaits()
{
    if (mWaitingSocket < 0) {
        if (mListenSocket < 0)
            return false;
        pollfd waiting{};
        waiting.fd = mListenSocket;
        waiting.events = POLLIN;
        if (::poll(&waiting, 1, 0) <= 0 || !(waiting.revents & POLLIN))
            return false;
        mWaitingSocket = TakeClient(mListenSocket);
        if (mWaitingSocket < 0)
            return false;
        mWaitingSince = std::chrono::steady_clock::now();
    }

    // Its first frame is looked at without taking it: when it is ours, the client is served from
    // that very frame on.
    unsigned char first[1 + kMaxMessageLength];
    const ssize_t n = ::recv(mWaitingSocket, first, sizeof first, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0 || (n < 0 && !isTransient(errno))) {
        DropWaitingClient("Waiting client gone");
        return false;
    }
    if (n > 0 && (first[0] == 0 || first[0] > kMaxMessageLength)) {
        DropWaitingClient(kNotOurs);
        return false;
    }
    // A length byte of 5 needs 6 bytes in all; with 3 so far the answer is no for now, and the
    // next call peeks again.
    if (n > 0 && n >= 1 + first[0]) {
        if (QuorvelEventHandler::HasKnownPrefix(reinterpret_cast<const char*>(first + 1), first[0]))
            return true;
        DropWaitingClient(kNotOurs);
        return false;
    }
    // This limit runs from the moment the client was taken, so one that stays mute frees the place
    // for the next in the backlog.
    if (std::chrono::steady_clock::now() - mWaitingSince >= std::chrono::milliseconds(mLimits.idleLimitMs))
        DropWaitingClient("Client dropped: no message in time");
    return false;
}

bool QuorvelSocketConnection::RefuseStranger()
{
    report(kNotOurs);
    Disconnect(true);
    return false;
}

void QuorvelSocketConnection::DropWaitingClient(const char* reason)
{
    if (mWaitingSocket < 0)
        return;
    report(reason);
    ::shutdown(mWaitingSocket, SHUT_RDWR);
    ::close(mWaitingSocket);
    mWaitingSocket = -1;
}

void QuorvelSocketConnection::Deliver()
{
    // Only the first message of a client is checked for its prefix; later ones go straight to the
    // event handler.
    if (!mClientKnown) {
        if (!QuorvelEventHandler::HasKnownPrefix(reinterpret_cast<const char*>(mMessageBuffer.get()),
                                                 static_cast<size_t>(mPendingLength))) {
            RefuseStranger();
            return;
        }
        mClientKnown = true;
    }
    // Set before the message is handled, so a message that ends in an exception still counts as
    // activity.
    mLastFrameTime = std::chrono::steady_clock::now();
    try {
        mEventHandler->ProcessMessage(
            std::string(reinterpret_cast<const char*>(mMessageBuffer.get()), static_cast<size_t>(mPendingLength)));
    } catch (...) {
        // One message that cannot be handled must not end the listener, nor the host with it.
        report("Message dropped after an error");
    }
}

bool QuorvelSocketConnection::Disconnect(bool shutdownFirst)
{
    report("Trying to disconnect");
    // While no stop is requested the listener stays open, so the next client can connect.
    if (mStopRequested && mListenSocket != -1) {
        ::close(mListenSocket);
        mListenSocket = -1;
    }
    if (mStopRequested)
        DropWaitingClient("Waiting client dropped");
    if (mClientSocket == -1)
        return false;
    // What was read ahead belongs to the client that goes.
    mReadAheadStart = mReadAheadEnd = 0;
    if (mConnected && shutdownFirst && ::shutdown(mClientSocket, SHUT_RDWR) < 0)
        reportErrno("Shutdown failed: ", errno);
    ::close(mClientSocket);
    mClientSocket = -1;
    mConnected = false;
    // Start pauses up to a second before the next Connect; Sleep ends sooner if a client is
    // already queued on the listener.
    mSleepIntervalMs = 1000;
    report("Disconnected");
    return true;
}
