/*
 * Each thread shares an atomic flag with its list entry and sets it as its last step. start()
 * first joins the threads whose flag is set; joinAll() waits for the rest.
 */
#include "servicelink/JoinedThreads.h"

#include <algorithm>

JoinedThreads::~JoinedThreads()
{
    joinAll();
}

void JoinedThreads::start(std::function<void()> work)
{
    joinEnded();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([work = std::move(work), ended]() mutable {
        work();
        // What the work held goes before the thread counts as ended.
        work = nullptr;
        ended->store(true, std::memory_order_release);
    });
    m_threads.push_back(Running{std::move(thread), std::move(ended)});
}

void JoinedThreads::joinAll()
{
    for (Running& running : m_threads)
        running.thread.join();
    m_threads.clear();
}

void JoinedThreads::joinEnded()
{
    const auto ended = std::stable_partition(m_threads.begin(), m_threads.end(), [](const Running& running) {
        return !running.ended->load(std::memory_order_acquire);
    });
    // Erasing a thread that is still joinable would call std::terminate; these have only their
    // exit left, so the wait is short.
    for (auto it = ended; it != m_threads.end(); ++it)
        it->thread.join();
    m_threads.erase(ended, m_threads.end());
}
