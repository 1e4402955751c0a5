/*
 * Plays the host for a plug-in library: it loads the library, obtains its function table from the
 * entry point and drives start-up, instance and connection in that order. Open() runs the chain,
 * and Close() undoes the steps that were reached, in reverse, going by the flags and pointers each
 * step leaves behind. Suites are looked up under one mutex and the host's state is kept under
 * another.
 */
#include "FakeHost.h"

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>

namespace {

std::atomic<FakeHost*> sCurrent{nullptr};

} // namespace

FakeHost::FakeHost()
    : FakeHost(Options())
{
}

FakeHost::FakeHost(Options options)
    : mOptions(std::move(options))
    , mHostThread(std::this_thread::get_id())
{
    // The exchange succeeds only while no host is registered, so a new one can be made once the
    // previous one is destroyed.
    FakeHost* expected = nullptr;
    if (!sCurrent.compare_exchange_strong(expected, this))
        std::abort(); // two fake hosts at once would share the suites' process-wide pointer
}

FakeHost::~FakeHost()
{
    // The plug-in is taken down first, while the texts and Current() are still valid for code it
    // runs on the way out.
    Close();
    for (ADOBESDK_String& text : mOwnTexts)
        FreeText(text.opaque);
    sCurrent = nullptr;
}

FakeHost* FakeHost::Current()
{
    return sCurrent.load();
}

bool FakeHost::Load(const std::string& libraryPath, std::string* error)
{
    // RTLD_NOW makes unresolved symbols fail here and not at a later call. Any library loaded
    // earlier must be closed first, as its handle is overwritten.
    mLibrary = ::dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!mLibrary) {
        if (error)
            *error = ::dlerror();
        return false;
    }
    mEntryPoint = reinterpret_cast<ADOBESDK_EntryPointFunc>(::dlsym(mLibrary, ADOBESDK_ENTRY_POINT_NAME));
    if (!mEntryPoint) {
        if (error)
            *error = "the library exports no " ADOBESDK_ENTRY_POINT_NAME;
        ::dlclose(mLibrary);
        mLibrary = nullptr;
        return false;
    }
    return true;
}

ADOBESDK_Result FakeHost::CallEntryPoint(bool withBasicSuite)
{
    if (!mEntryPoint)
        return kFailure;
    // Fills mPluginFuncs, on which the later steps depend; while a slot is null, its step returns
    // kFailure.
    return mEntryPoint(withBasicSuite ? BasicSuite() : nullptr, nullptr, nullptr, mOptions.hostIdentifier,
                       &mPluginFuncs);
}

ADOBESDK_Result FakeHost::Startup()
{
    if (!mPluginFuncs.Startup)
        return kFailure;
    // Set before the call, so Close() runs Shutdown() even after a start-up that failed.
    mStarted = true;
    return mPluginFuncs.Startup();
}

ADOBESDK_Result FakeHost::Shutdown()
{
    if (!mStarted || !mPluginFuncs.Shutdown)
        return kFailure;
    mStarted = false;
    return mPluginFuncs.Shutdown();
}

ADOBESDK_Result FakeHost::CreateInstance()
{
    if (!mPluginFuncs.CreatePluginInstance)
        return kFailure;
    return mPluginFuncs.CreatePluginInstance(&mInstance);
}

ADOBESDK_Result FakeHost::DeleteInstance()
{
    if (!mPluginFuncs.DeletePluginInstance)
        return kFailure;
    const ADOBESDK_Result result = mPluginFuncs.DeletePluginInstance(mInstance);
    // Forgotten whatever the result, so Close() neither deletes the instance twice nor disconnects
    // a deleted one.
    mInstance = nullptr;
    mConnected = false;
    return result;
}

const ADOBESDK_ControlSurfacePluginSuite1* FakeHost::PluginSuite() const
{
    return static_cast<const ADOBESDK_ControlSurfacePluginSuite1*>(
        PluginListSuite(kADOBESDK_ControlSurfacePluginSuite, 1));
}

ADOBESDK_Result FakeHost::Connect()
{
    const ADOBESDK_ControlSurfacePluginSuite1* suite = PluginSuite();
    if (!suite)
        return kFailure;
    const ADOBESDK_Result result = suite->Connect(mInstance, Host(), &mSurfaceRef);
    mConnected = result == kADOBESDK_NoError;
    return result;
}

ADOBESDK_Result FakeHost::Disconnect()
{
    const ADOBESDK_ControlSurfacePluginSuite1* suite = PluginSuite();
    if (!suite)
        return kFailure;
    // Cleared before the call, so a failed disconnect is not repeated and SetChannelCount()
    // refuses from now on.
    mConnected = false;
    mSurfaceRef = nullptr;
    return suite->Disconnect(mInstance);
}

// A failure after loading leaves the finished steps in place, for Close() or the destructor to
// undo.
bool FakeHost::Open(const std::string& libraryPath, std::string* error)
{
    const auto fail = [error](const std::string& what) {
        if (error)
            *error = what;
        return false;
    };
    if (!Load(libraryPath, error))
        return false;
    if (CallEntryPoint() != kADOBESDK_NoError)
        return fail("the entry point failed");
    if (Startup() != kADOBESDK_NoError)
        return fail("start-up failed");
    // Success without an instance counts as failure too, as Connect() would pass on a null
    // pointer.
    if (CreateInstance() != kADOBESDK_NoError || !mInstance)
        return fail("no plug-in instance");
    if (Connect() != kADOBESDK_NoError)
        return fail("connecting failed");
    return true;
}

void FakeHost::Close()
{
    if (mConnected)
        Disconnect();
    if (mInstance)
        DeleteInstance();
    if (mStarted)
        Shutdown();
    // Unloaded last, because the functions called above lie in the library. Clearing the table
    // makes later calls return kFailure and not jump into unmapped code.
    if (mLibrary) {
        ::dlclose(mLibrary);
        mLibrary = nullptr;
        mEntryPoint = nullptr;
        mPluginFuncs = ADOBESDK_ControlSurfacePluginFuncs{};
    }
}

// Name and version must both match exactly; the first list that has the pair wins.
const void* FakeHost::PluginListSuite(const std::string& name, int32_t version) const
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    for (const auto& list : mLists) {
        const auto found = list.second.find({name, version});
        if (found != list.second.end())
            return found->second;
    }
    return nullptr;
}

int FakeHost::PluginListSuiteCount() const
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    int count = 0;
    // A suite present in two lists counts twice.
    for (const auto& list : mLists)
        count += int(list.second.size());
    return count;
}

ADOBESDK_Result FakeHost::SetChannelCount(uint32_t count)
{
    const auto* surfaceSuite = static_cast<const ADOBESDK_ControlSurfaceSuite1*>(
        PluginListSuite(kADOBESDK_ControlSurfaceSuite, 1));
    const auto* mixerSuite = static_cast<const ADOBESDK_ControlSurfaceMixerSuite1*>(
        PluginListSuite(kADOBESDK_ControlSurfaceMixerSuite, 1));
    if (!surfaceSuite || !mixerSuite || !mSurfaceRef)
        return kFailure;
    ADOBESDK_ControlSurfaceMixer* mixer = nullptr;
    const ADOBESDK_Result result = surfaceSuite->GetMixerRef(mSurfaceRef, &mixer);
    if (result != kADOBESDK_NoError)
        return result;
    return mixerSuite->SetChannelCount(mixer, count);
}

ADOBESDK_String FakeHost::MakeText(const std::string& utf8)
{
    ADOBESDK_String text{NewText(utf8)};
    // Remembered so that the destructor can free it.
    mOwnTexts.push_back(text);
    return text;
}

std::string FakeHost::TextOf(const ADOBESDK_String& text) const
{
    std::lock_guard<std::mutex> lock(mLedgerMutex);
    // The pointer is read only if it is among the live texts, so a freed or null one gives an
    // empty string.
    return text.opaque && mLiveTexts.count(text.opaque) ? *static_cast<const std::string*>(text.opaque) : std::string();
}

void FakeHost::WithState(const std::function<void(State&)>& change)
{
    std::lock_guard<std::mutex> lock(mStateMutex);
    // Runs with the mutex held, so `change` must not call WithState() or StateCopy().
    change(mState);
}

FakeHost::State FakeHost::StateCopy() const
{
    std::lock_guard<std::mutex> lock(mStateMutex);
    return mState;
}
