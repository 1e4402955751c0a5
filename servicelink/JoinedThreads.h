#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// Threads that never outlive their owner: each one is joined once it has ended, and every one at the
// latest when the owner goes, so that nothing it reads (its owner's members, the program's static
// tables) is destroyed while it runs. Whatever a thread runs must end in a bounded time. Used from
// one thread, the owner's.
class JoinedThreads
{
public:
    JoinedThreads() = default;
    JoinedThreads(const JoinedThreads&) = delete;
    JoinedThreads& operator=(const JoinedThreads&) = delete;
    ~JoinedThreads();

    void start(std::function<void()> work);
    // Waits for every thread started here.
    void joinAll();

private:
    struct Running
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    // Joins the threads that have ended, so that a long run keeps none of them.
    void joinEnded();

    std::vector<Running> m_threads;
};
