#pragma once

#include "ControlSurfaceHostInterface.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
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

    QuorvelSocketConnection(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite);
    // Reads the frames of a stream that the caller already holds, on the caller's thread, until the
    // peer closes it or it is dropped; no listener and no thread. Replays of recorded byte streams use it.
    QuorvelSocketConnection(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite, int connectedSocket);
    ~QuorvelSocketConnection();

    QuorvelSocketConnection(const QuorvelSocketConnection&) = delete;
    QuorvelSocketConnection& operator=(const QuorvelSocketConnection&) = delete;

    static uint16_t PortForHost(unsigned int hostIdentifier);

    // For a connection made on an existing stream: reads frames until the stream is gone.
    void ReadUntilClosed();

    // Whether the connection whose thread is calling has been asked to stop; handlers that run a host
    // call many times look at it between calls so that a disconnect never waits for them.
    static bool StopRequestedOnThisThread();

private:
    void Start();
    bool Initialize();
    bool Connect();
    bool TryRead();
    bool Disconnect(bool shutdownFirst);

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

    // Bytes received ahead of the frame being read: one receive call can bring many frames, which
    // saves a system call per frame when the service sends quickly.
    static constexpr int kReadAheadSize = 4096;
    std::unique_ptr<unsigned char[]> mReadAhead;
    int mReadAheadStart = 0;
    int mReadAheadEnd = 0;

    // Lets the destructor end the listener's idle sleep at once instead of waiting it out.
    std::mutex mSleepMutex;
    std::condition_variable mSleepCondition;
};
