/*
 * Keeps the record of calls and the balance of what the plug-in acquired, was given and gave back.
 * Each suite function reports through Record, which stores the call, wakes waiting tests and then
 * tells the observer. Suite holds, host texts and suite lists are tracked by key or address, and
 * LedgerProblems turns what is left over into text. All of this shares the ledger mutex, while the
 * failure switches sit under the separate state mutex.
 */
#include "FakeHostSuites.h"

#include <chrono>

using FakeHostSuites::kOk;
using FakeHostSuites::num;

namespace {

std::string jsonEscape(const std::string& text)
{
    std::string out;
    // The unsigned type matters: bytes of 0x80 and above would be negative as signed char and be
    // taken for control characters. As it is, UTF-8 text passes through unchanged.
    for (const unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += char(c);
            }
        }
    }
    return out;
}

} // namespace

// Takes the state mutex, so a caller must not already hold it.
bool FakeHost::Fails(const char* function) const
{
    std::lock_guard<std::mutex> lock(mStateMutex);
    return mState.failingFunctions.count(function) != 0;
}

ADOBESDK_Result FakeHost::Record(const char* suite, int position, const char* function, std::vector<std::string> args)
{
    Call call;
    call.suite = suite;
    call.position = position;
    call.function = function;
    call.args = std::move(args);
    call.thread = std::this_thread::get_id();
    call.onHostThread = call.thread == mHostThread;
    std::function<void(const Call&)> observer;
    {
        std::lock_guard<std::mutex> lock(mLedgerMutex);
        mCalls.push_back(call);
        // The observer is copied under the lock and called after it is released, so it may itself
        // use Calls or other methods that take the ledger mutex. It runs on the thread that made
        // the call and delays that call until it returns.
        observer = mObserver;
    }
    mCallsChanged.notify_all();
    if (observer)
        observer(call);
    return kOk;
}

std::vector<FakeHost::Call> FakeHost::Calls() const
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    return mCalls;
}

std::vector<FakeHost::Call> FakeHost::Calls(const std::string& suite) const
{
    std::vector<Call> calls;
    // Calls() returns a copy, so moving entries out of it leaves the record intact.
    for (Call& call : Calls()) {
        if (call.suite == suite)
            calls.push_back(std::move(call));
    }
    return calls;
}

size_t FakeHost::CallCount() const
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    return mCalls.size();
}

// Empties only the record; holds, live texts and noted problems stay in the ledger.
void FakeHost::ClearCalls()
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    mCalls.clear();
}

bool FakeHost::WaitFor(const std::function<bool(const std::vector<Call>&)>& done, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mLedgerMutex);
    // The condition is tested before the first wait, so calls already recorded count, and once
    // more at the timeout. It runs with the ledger mutex held, so it must look only at the calls
    // it is given and not call methods such as CallCount.
    return mCallsChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done(mCalls); });
}

// A call that copied the old observer just before the change may still run it afterwards.
void FakeHost::SetCallObserver(std::function<void(const Call&)> observer)
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    mObserver = std::move(observer);
}

void FakeHost::LedgerAcquire(const std::string& name, int32_t version)
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    ++mHeld[{name, version}];
    // This total never goes down: two acquisitions and one release leave 1 held and 2 acquired.
    ++mAcquired[{name, version}];
}

ADOBESDK_Result FakeHost::LedgerRelease(const std::string& name, int32_t version)
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    int& held = mHeld[{name, version}];
    // A surplus release is noted and refused, so the count never drops below zero and cannot hide
    // a later leak.
    if (held <= 0) {
        mProblems.push_back("released without holding: " + name + " version " + num(version));
        return kFailure;
    }
    --held;
    return kOk;
}

void FakeHost::LedgerProblem(const std::string& problem)
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    mProblems.push_back(problem);
}

// The opaque pointer is really a std::string on the heap, owned by the ledger until FreeText
// deletes it.
void* FakeHost::NewText(const std::string& utf8)
{
    auto* text = new std::string(utf8);
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    mLiveTexts.insert(text);
    return text;
}

bool FakeHost::FreeText(void* text)
{
    {
        std::lock_guard<std::mutex> lock(mLedgerMutex);
        // Erasing the address decides who may delete, so a second free of the same text, or a
        // foreign pointer, returns false without being touched.
        if (!text || !mLiveTexts.erase(text))
            return false;
    }
    delete static_cast<std::string*>(text);
    return true;
}

bool FakeHost::TextAlive(const void* text) const
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    // Only the address is compared, so asking about a text already freed is fine.
    return mLiveTexts.count(const_cast<void*>(text)) != 0;
}

SPSuiteList* FakeHost::NewList()
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    // The single char merely provides a unique address to serve as the list's handle; the contents
    // live in mLists. FreeList must delete it as a char again.
    auto* list = reinterpret_cast<SPSuiteList*>(new char(0));
    mLists[list];
    return list;
}

bool FakeHost::FreeList(SPSuiteList* list)
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    if (!mLists.erase(list))
        return false;
    delete reinterpret_cast<char*>(list);
    return true;
}

ADOBESDK_Result FakeHost::AddListSuite(SPSuiteList* list, const char* name, int32_t version, const void* functions)
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    const auto found = mLists.find(list);
    if (found == mLists.end()) {
        mProblems.push_back(std::string("a suite was added to a list the host did not make: ") + name);
        return kADOBESDK_BadParameter;
    }
    // Adding the same name and version again replaces the earlier pointer.
    found->second[{name, version}] = functions;
    return kOk;
}

std::string FakeHost::LedgerProblems() const
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    std::string problems;
    for (const auto& held : mHeld) {
        if (held.second != 0)
            problems += "still held " + num(held.second) + " times: " + held.first.first + " version "
                + num(held.first.second) + "\n";
    }
    // Texts the fake host made for its own calls are not the plug-in's leaks, so those still alive
    // are subtracted: 5 live texts, 2 of them its own, report 3 never freed.
    const size_t ownLive = std::count_if(mOwnTexts.begin(), mOwnTexts.end(),
                                         [this](const ADOBESDK_String& t) { return mLiveTexts.count(t.opaque) != 0; });
    if (mLiveTexts.size() > ownLive)
        problems += num(int64_t(mLiveTexts.size() - ownLive)) + " host texts never freed\n";
    for (const std::string& problem : mProblems)
        problems += problem + "\n";
    return problems;
}

int FakeHost::HeldCount(const std::string& name, int32_t version) const
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    // Uses find because the map is const here; a suite never acquired counts as 0.
    const auto found = mHeld.find({name, version});
    return found == mHeld.end() ? 0 : found->second;
}

int FakeHost::AcquireCount(const std::string& name, int32_t version) const
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    const auto found = mAcquired.find({name, version});
    return found == mAcquired.end() ? 0 : found->second;
}

int FakeHost::LiveTextCount() const
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    // Unlike LedgerProblems, this includes the fake host's own texts.
    return int(mLiveTexts.size());
}

std::string FakeHost::CallToJson(const Call& call)
{
    // Arguments are written as JSON strings even when they hold numbers, so an index of 3 appears
    // as "3", while position is a bare number.
    std::string json = "{\"suite\":\"" + jsonEscape(call.suite) + "\",\"position\":" + num(int64_t(call.position))
        + ",\"function\":\"" + jsonEscape(call.function) + "\",\"args\":[";
    for (size_t i = 0; i < call.args.size(); ++i)
        json += (i ? ",\"" : "\"") + jsonEscape(call.args[i]) + "\"";
    json += std::string("],\"thread\":\"") + (call.onHostThread ? "host" : "plug-in") + "\"}";
    return json;
}
