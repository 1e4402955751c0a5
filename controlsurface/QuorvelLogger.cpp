/*
 * Hands each report to the observer, loaded once so that test and call use the same one; without
 * an observer it is dropped.
 */
#include "QuorvelLogger.h"

#include <atomic>

namespace {
std::atomic<QuorvelLogger::Observer> sObserver{nullptr};
}

void QuorvelLogger::Log(std::string text, bool flag)
{
    if (Observer observer = sObserver.load(std::memory_order_acquire))
        observer(text, flag);
}

void QuorvelLogger::SetObserver(Observer observer)
{
    sObserver.store(observer, std::memory_order_release);
}
