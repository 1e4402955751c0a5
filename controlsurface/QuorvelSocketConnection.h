#pragma once

#include "ControlSurfaceHostInterface.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <sys/types.h>
#include <thread>

struct sockaddr_in;
class QuorvelControlSurface;
class QuorvelEventHandler;

// The local TCP listener of one connected plug-in instance. Its own thread listens on 127.0.0.1 at the
// port of the host, accepts one client at a time and hands every framed message to the dispatcher on
// that same thread. Nothing is ever sent back.
class QuorvelSocketConnection
{
public:
    static constexpr uint16_t kPremiereProPort = 52100;
    static constexpr uint16_t kOtherHostPort = 52101;
    static constexpr int kMaxMessageLength = 100;
    static constexpr int kDefaultIdleLimitMs = 30000;

    // A client that completes no frame for this long is dropped: always before its first frame, and
    // afterwards when another client waits for the one slot (see TryRead).
    struct Limits {
        int idleLimitMs = kDefaultIdleLimitMs;
    };

    QuorvelSocketConnection(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite);
    QuorvelSocketConnection(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite, Limits limits);
    // Reads the frames of a stream that the caller already holds, on the caller's thread, until the
    // peer closes it or it is dropped; no listener and no thread. Replays of recorded byte streams use it.
    QuorvelSocketConnection(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite, int connectedSocket);
    ~QuorvelSocketConnection();

    QuorvelSocketConnection(const QuorvelSocketConnection&) = delete;
    QuorvelSocketConnection& operator=(const QuorvelSocketConnection&) = delete;

    static uint16_t PortForHost(unsigned int hostIdentifier);

    // For a connection made on an existing stream: reads frames until the stream is gone.
    void ReadUntilClosed();
    // For a connection made without a stream (connectedSocket -1): accepts the client waiting on the
    // caller's listening socket exactly as the listener does, checks included; the socket stays the
    // caller's. False when no client was taken.
    bool AcceptFrom(int listeningSocket);

    // Whether the connection whose thread is calling has been asked to stop; handlers that run a host
    // call many times look at it between calls so that a disconnect never waits for them.
    static bool StopRequestedOnThisThread();

private:
    void Start();
    bool Initialize();
    bool Connect();
    bool TryRead();
    bool Disconnect(bool shutdownFirst);
    bool AcceptClient(int listeningSocket);
    // Accepts a client of the listening socket with the owner check; -1 when none was taken.
    int TakeClient(int listeningSocket);
    void UseClient(int client);
    // Whether the client has been quiet for too long (and goes); checked whenever a receive times out.
    bool IdleTooLong(bool silent);
    // Whether a client waits whose first frame, already sent, is one of ours: only such a client
    // makes a quiet known client go. It is taken from the backlog and held until then.
    bool KnownClientWaits();
    void DropWaitingClient(const char* reason);
    // Closes the client whose first frame is not one of ours; false, for TryRead to return.
    bool RefuseStranger();

    enum class Received { Bytes, Retry, Closed, Failed };
    Received Receive(unsigned char* buffer, int count, int& received);
    Received ReceiveFailed(ssize_t result);
    void Deliver();
    void Sleep();

    QuorvelControlSurface* mControlSurface;
    bool mInitialized = false;
    bool mConnected = false;
    std::atomic<bool> mStopRequested{false};
    std::thread mThread;
    int32_t mSleepIntervalMs = 1000;
    std::unique_ptr<QuorvelEventHandler> mEventHandler;
    int32_t mPendingLength = 0;
    std::unique_ptr<unsigned char[]> mLengthBuffer;
    std::unique_ptr<unsigned char[]> mMessageBuffer;
    std::unique_ptr<sockaddr_in> mAddress;
    int mListenSocket = -1;
    int mClientSocket = -1;
    // A client accepted while a known one was served, not yet read from, and when it came.
    int mWaitingSocket = -1;
    std::chrono::steady_clock::time_point mWaitingSince;

    // Every connection of the service begins with a message of ours, so a client whose first text has
    // no known prefix (a web page's request, a port scanner) is a stranger and goes before its next
    // bytes are read.
    bool mClientKnown = false;
    Limits mLimits;
    std::chrono::steady_clock::time_point mLastFrameTime;

    // Bytes received ahead of the frame being read: one receive call can bring many frames, which
    // saves a system call per frame when the service sends quickly.
    static constexpr int kReadAheadSize = 4096;
    std::unique_ptr<unsigned char[]> mReadAhead;
    int mReadAheadStart = 0;
    int mReadAheadEnd = 0;

    // The idle sleep waits on the listening socket as well, so a client is accepted as soon as it
    // connects, while its socket is certainly still there to be checked; the destructor ends the
    // sleep at once through the pipe.
    int mWakePipe[2] = {-1, -1};
};
