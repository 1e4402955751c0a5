#pragma once

#include "ControlSurfaceHostInterface.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// An editing host as far as a control-surface plug-in can tell: it loads the plug-in library, hands it
// recording suites, keeps a ledger of every suite acquisition and host text, and plays the service's
// side of the local TCP link. Only one fake host exists per process at a time (the suites' C functions
// find it through a process-wide pointer).
class FakeHost
{
public:
    // The code a fake host function returns when a test asks it to fail ('Fail').
    static constexpr ADOBESDK_Result kFailure = 0x4661696C;

    struct Options {
        uint32_t hostIdentifier = kADOBESDK_HostPremierePro;
        // 2 offers the host suite in versions 2 and 1, 1 only in version 1, 0 not at all.
        int hostSuiteVersion = 2;
        bool offerStringSuite = true;
        bool offerSuitesSuite = true;
        bool suiteListFails = false;
        // Host suites left out, by family: "transport", "command", "mixer", "marker", "lumetri".
        std::set<std::string> withheldSuites;
        // Families whose reference call fails.
        std::set<std::string> failingReferences;
    };

    struct Call {
        std::string suite;    // "basic", "suites", "string", "host", "transport", "command", "mixer",
                              // "marker", "lumetri", or "trap" for a slot no plug-in should call
        int position = -1;    // the function's place in its suite's table
        std::string function;
        std::vector<std::string> args; // numbers in their shortest exact form, host texts as their text
        std::thread::id thread;
        bool onHostThread = false;
    };

    struct LumetriParameter {
        float value = 0.0f;
        float minimum = -100.0f;
        float maximum = 100.0f;
        float defaultValue = 0.0f;
    };
    struct LumetriMenu {
        std::vector<std::string> values{"Off", "On"};
        size_t current = 0;
    };

    // What the host answers. Change it through WithState while a listener may be calling.
    struct State {
        bool playing = false;
        bool stopped = true;
        std::vector<ADOBESDK_ChannelID> channels{1, 2, 3, 4, 5, 6, 7, 8}; // by index
        ADOBESDK_ChannelID master = 1000;
        ADOBESDK_ChannelID selected = 0;
        bool clipMixer = false;
        std::map<std::tuple<ADOBESDK_ChannelID, int32_t, int32_t>, float> componentParameters; // default 0.5
        std::map<std::pair<ADOBESDK_ChannelID, int32_t>, bool> channelStates;
        std::map<ADOBESDK_ChannelID, int32_t> automationModes;
        std::map<int32_t, LumetriParameter> lumetriParameters; // any index the host is asked for exists
        std::map<int32_t, LumetriMenu> lumetriMenus;
        std::set<std::string> failingFunctions; // by function name, e.g. "ExecuteCommand"
        int commandDelayMs = 0;                  // how long each host command takes to run
        // When set, every number the host answers (parameter ranges and values, component values) is
        // this one instead, e.g. not a number or an infinity, as a misbehaving host might answer.
        std::optional<float> oddAnswer;
    };

    FakeHost();
    explicit FakeHost(Options options);
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    // The suites and host object that a host hands out.
    SPBasicSuite* BasicSuite();
    ADOBESDK_StringSuite1* StringSuite();
    ADOBESDK_ControlSurfaceHost* Host();
    const Options& options() const { return mOptions; }

    // Driving a plug-in library.
    bool Load(const std::string& libraryPath, std::string* error = nullptr);
    ADOBESDK_Result CallEntryPoint(bool withBasicSuite = true);
    const ADOBESDK_ControlSurfacePluginFuncs& PluginFuncs() const { return mPluginFuncs; }
    ADOBESDK_Result Startup();
    ADOBESDK_Result Shutdown();
    ADOBESDK_Result CreateInstance();
    ADOBESDK_Result DeleteInstance();
    ADOBESDK_ControlSurfacePlugin* Instance() const { return mInstance; }
    const ADOBESDK_ControlSurfacePluginSuite1* PluginSuite() const;
    ADOBESDK_Result Connect();
    ADOBESDK_Result Disconnect();
    ADOBESDK_ControlSurface* SurfaceRef() const { return mSurfaceRef; }
    // Load, entry point, start-up, one instance and its connection; false with `error` on the first failure.
    bool Open(const std::string& libraryPath, std::string* error = nullptr);
    // Disconnect, delete, shut down and unload, as far as they were reached.
    void Close();

    // A suite the plug-in added to its suite list, or null.
    const void* PluginListSuite(const std::string& name, int32_t version) const;
    int PluginListSuiteCount() const;
    // Tells the plug-in's mixer how many channels the host has (through the plug-in's own suite).
    ADOBESDK_Result SetChannelCount(uint32_t count);

    // Host texts for calling the plug-in; the fake host frees them itself.
    ADOBESDK_String MakeText(const std::string& utf8);
    std::string TextOf(const ADOBESDK_String& text) const;

    void WithState(const std::function<void(State&)>& change);
    State StateCopy() const;

    // The record of calls and the ledger.
    std::vector<Call> Calls() const;
    std::vector<Call> Calls(const std::string& suite) const;
    size_t CallCount() const;
    void ClearCalls();
    // Waits, at most timeoutMs, until `done` holds for the calls so far.
    bool WaitFor(const std::function<bool(const std::vector<Call>&)>& done, int timeoutMs) const;
    void SetCallObserver(std::function<void(const Call&)> observer);
    // Empty when every acquisition was released, every host text freed and no trap was hit;
    // otherwise what is out of balance, one item a line.
    std::string LedgerProblems() const;
    int HeldCount(const std::string& name, int32_t version) const;
    int AcquireCount(const std::string& name, int32_t version) const;
    int LiveTextCount() const;

    // The service's side of the TCP link.
    static uint16_t PortFor(uint32_t hostIdentifier);
    static int ConnectClient(uint16_t port, int timeoutMs);
    static bool SendBytes(int socket, const std::string& bytes);
    static bool SendFrame(int socket, const std::string& text);
    static std::string Frame(const std::string& text);
    // True when nothing accepts connections on the port any more.
    static bool PortClosed(uint16_t port);

    static std::string CallToJson(const Call& call);

    // The implementations of the suites' C functions reach the fake host through these.
    static FakeHost* Current();
    ADOBESDK_Result Record(const char* suite, int position, const char* function, std::vector<std::string> args);
    bool Fails(const char* function) const;
    std::mutex& StateMutex() const { return mStateMutex; }
    State& UnlockedState() { return mState; }
    void LedgerAcquire(const std::string& name, int32_t version);
    ADOBESDK_Result LedgerRelease(const std::string& name, int32_t version);
    void LedgerProblem(const std::string& problem);
    void* NewText(const std::string& utf8);
    bool FreeText(void* text);
    bool TextAlive(const void* text) const;
    const void* OfferedSuite(const std::string& name, int32_t version) const;
    ADOBESDK_Result AddListSuite(SPSuiteList* list, const char* name, int32_t version, const void* functions);
    SPSuiteList* NewList();
    bool FreeList(SPSuiteList* list);

private:
    Options mOptions;
    std::thread::id mHostThread;
    void* mLibrary = nullptr;
    ADOBESDK_EntryPointFunc mEntryPoint = nullptr;
    ADOBESDK_ControlSurfacePluginFuncs mPluginFuncs{};
    bool mStarted = false;
    ADOBESDK_ControlSurfacePlugin* mInstance = nullptr;
    ADOBESDK_ControlSurface* mSurfaceRef = nullptr;
    bool mConnected = false;

    mutable std::mutex mStateMutex;
    State mState;

    mutable std::mutex mLedgerMutex;
    mutable std::condition_variable mCallsChanged;
    std::vector<Call> mCalls;
    std::function<void(const Call&)> mObserver;
    std::map<std::pair<std::string, int32_t>, int> mHeld;
    std::map<std::pair<std::string, int32_t>, int> mAcquired;
    std::set<void*> mLiveTexts;
    std::vector<std::string> mProblems;
    std::map<SPSuiteList*, std::map<std::pair<std::string, int32_t>, const void*>> mLists;
    std::vector<ADOBESDK_String> mOwnTexts;
};
