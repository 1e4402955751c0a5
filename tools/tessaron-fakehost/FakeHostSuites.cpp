/*
 * Holds the function tables through which the plug-in calls the fake host, and decides which table
 * answers a suite name and version. A plug-in starts at BasicSuite: AcquireSuite asks OfferedSuite
 * for a table, and the getters of the host suite then hand out the references that go with the
 * other suites. The functions here have no context of their own, so they find the running FakeHost
 * through its current instance, record the call there and report misuse to its ledger. The host's
 * options withhold suites or make calls fail.
 */
#include "FakeHostSuites.h"

#include <charconv>
#include <cstring>

namespace FakeHostSuites {

// Only the addresses count: each object has its own, so checkRef can tell one family's reference
// from another's.
char sHostObject, sTransportObject, sCommandObject, sMixerObject, sMarkerObject, sLumetriObject;

std::string num(int64_t value)
{
    // The longest value takes 20 characters, a sign and 19 digits. to_chars writes no terminator;
    // its ptr marks the end of the text.
    char buffer[24];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string num(int32_t value)
{
    return num(int64_t(value));
}

std::string num(float value)
{
    // Without a precision, to_chars gives the shortest text that reads back as the same float, so
    // 0.1f becomes 0.1.
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string flag(bool value)
{
    return value ? "true" : "false";
}

FakeHost& host()
{
    // Needs a current FakeHost, as the pointer is dereferenced unchecked; trapSlot therefore asks
    // for the instance itself.
    return *FakeHost::Current();
}

std::string textOf(const ADOBESDK_String* text)
{
    if (!text || !text->opaque)
        return "<null>";
    // Must come before the cast below, because the string behind a freed text can no longer be
    // read.
    if (!host().TextAlive(text->opaque)) {
        host().LedgerProblem("a host text was used after it was freed");
        return "<freed>";
    }
    return *static_cast<const std::string*>(text->opaque);
}

// Every slot of a host suite that a plug-in has no business calling ends up here.
void trapSlot()
{
    FakeHost* h = FakeHost::Current();
    if (!h)
        return;
    h->Record("trap", -1, "reserved", {});
    h->LedgerProblem("a reserved suite slot was called");
}

} // namespace FakeHostSuites

using namespace FakeHostSuites;

namespace {

std::string utf16ToUtf8(const ADOBESDK_UTF16Char* text)
{
    std::string out;
    for (size_t i = 0; text && text[i]; ++i) {
        uint32_t c = text[i];
        // Looking one unit ahead stays inside the text, since the current unit is not the
        // terminator. The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, and the extra
        // increment skips its second half.
        if (c >= 0xD800 && c < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Four, six and six bits: 0x20AC becomes E2 82 AC.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            // Three bits, then three times six: 0x1F600 becomes F0 9F 98 80.
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// ---- basic suite, suites suite, string suite

ADOBESDK_Result basicAcquire(const char* name, int32_t version, const void** suite)
{
    FakeHost& h = host();
    // Recorded before any check, so refused requests show up in the calls too.
    h.Record("basic", 0, "AcquireSuite", {name ? name : "<null>", num(version)});
    const void* offered = name ? h.OfferedSuite(name, version) : nullptr;
    if (!offered || !suite)
        return FakeHost::kFailure;
    *suite = offered;
    // Entered only once the table has been handed over: a refused request leaves nothing to
    // release.
    h.LedgerAcquire(name, version);
    return kOk;
}

ADOBESDK_Result basicRelease(const char* name, int32_t version)
{
    FakeHost& h = host();
    h.Record("basic", 1, "ReleaseSuite", {name ? name : "<null>", num(version)});
    return h.LedgerRelease(name ? name : "", version);
}

ADOBESDK_Result suitesNewList(void*, void*, SPSuiteList** out)
{
    FakeHost& h = host();
    h.Record("suites", 0, "NewSuiteList", {});
    if (h.options().suiteListFails || !out)
        return FakeHost::kFailure;
    *out = h.NewList();
    return kOk;
}

ADOBESDK_Result suitesFreeList(SPSuiteList* list)
{
    FakeHost& h = host();
    h.Record("suites", 1, "FreeSuiteList", {});
    if (!h.FreeList(list))
        h.LedgerProblem("a suite list was freed that the host did not make");
    return kOk;
}

ADOBESDK_Result suitesAdd(SPSuiteList* list, void*, const char* name, int32_t apiVersion, int32_t internalVersion,
                          const void* functions, SPSuiteRef* token)
{
    FakeHost& h = host();
    h.Record("suites", 2, "AddSuite", {name ? name : "<null>", num(apiVersion), num(internalVersion)});
    if (!name || !functions)
        return kADOBESDK_BadParameter;
    // The plug-in gets no reference to the added suite, only a defined null.
    if (token)
        *token = nullptr;
    // The internal version is recorded above but does not reach the list.
    return h.AddListSuite(list, name, apiVersion, functions);
}

ADOBESDK_Result stringDispose(ADOBESDK_String* text)
{
    FakeHost& h = host();
    // The content is copied into the record before FreeText ends the text's life, and only if the
    // text is still alive.
    h.Record("string", 0, "DisposeString", {text && text->opaque && h.TextAlive(text->opaque)
                                                 ? *static_cast<std::string*>(text->opaque) : "<invalid>"});
    if (!text || !h.FreeText(text->opaque)) {
        h.LedgerProblem("a host text was freed that is not alive");
        return kADOBESDK_BadParameter;
    }
    // A later use through this same struct then shows as a null text in textOf, not as a freed
    // one.
    text->opaque = nullptr;
    return kOk;
}

ADOBESDK_Result stringFromUtf8(const ADOBESDK_UTF8Char* utf8, ADOBESDK_String* out)
{
    FakeHost& h = host();
    const std::string text = utf8 ? reinterpret_cast<const char*>(utf8) : "";
    h.Record("string", 1, "AllocateFromUTF8", {text});
    if (!utf8 || !out || h.Fails("AllocateFromUTF8"))
        return FakeHost::kFailure;
    // From here on the plug-in holds the text and has to give it back through DisposeString.
    out->opaque = h.NewText(text);
    return kOk;
}

ADOBESDK_Result stringToUtf8(const ADOBESDK_String* text, ADOBESDK_UTF8Char* buffer, uint32_t* ioLength)
{
    FakeHost& h = host();
    const std::string value = textOf(text);
    // ioLength works both ways: the buffer's size on entry, recorded here, and the copied length
    // without the terminator on return.
    h.Record("string", 2, "CopyToUTF8String", {value, ioLength ? num(int64_t(*ioLength)) : "<null>"});
    if (!text || !text->opaque || !buffer || !ioLength || *ioLength == 0 || h.Fails("CopyToUTF8String"))
        return FakeHost::kFailure;
    // One byte is kept for the terminator; the zero size refused above would wrap around here.
    // With "hello" and a size of 4, "hel" is copied, 3 is returned in ioLength and the call still
    // succeeds.
    const size_t count = std::min<size_t>(value.size(), *ioLength - 1);
    std::memcpy(buffer, value.data(), count);
    buffer[count] = 0;
    *ioLength = uint32_t(count);
    return kOk;
}

ADOBESDK_Result stringFromUtf16(const ADOBESDK_UTF16Char* utf16, ADOBESDK_String* out)
{
    FakeHost& h = host();
    // Host texts are kept as UTF-8 whichever call made them, so textOf can read both kinds alike.
    const std::string text = utf16ToUtf8(utf16);
    h.Record("string", 3, "AllocateFromUTF16", {text});
    if (!utf16 || !out)
        return FakeHost::kFailure;
    out->opaque = h.NewText(text);
    return kOk;
}

// ---- the host suite and its references

template <typename Ref>
ADOBESDK_Result handOut(ADOBESDK_ControlSurfaceHost* hostObject, Ref** out, const char* family, int position,
                        const char* function, void* object)
{
    FakeHost& h = host();
    h.Record("host", position, function, {});
    // A wrong host reference is only reported; the call goes on and can still succeed.
    checkRef(hostObject, &sHostObject, "host");
    if (!out || h.options().failingReferences.count(family))
        return FakeHost::kFailure;
    *out = reinterpret_cast<Ref*>(object);
    return kOk;
}

ADOBESDK_ControlSurfaceHostSuite2 makeHostSuite()
{
    // The lambdas capture nothing, so they convert to the plain function pointers of the table.
    // The number each passes on is the position recorded with the call.
    ADOBESDK_ControlSurfaceHostSuite2 s;
    s.GetCommandRef = [](ADOBESDK_ControlSurfaceHost* o, ADOBESDK_ControlSurfaceHostCommand** out) {
        return handOut(o, out, "command", 0, "GetCommandRef", &sCommandObject);
    };
    s.GetMarkerRef = [](ADOBESDK_ControlSurfaceHost* o, ADOBESDK_ControlSurfaceHostMarker** out) {
        return handOut(o, out, "marker", 1, "GetMarkerRef", &sMarkerObject);
    };
    s.GetMixerRef = [](ADOBESDK_ControlSurfaceHost* o, ADOBESDK_ControlSurfaceHostMixer** out) {
        return handOut(o, out, "mixer", 2, "GetMixerRef", &sMixerObject);
    };
    s.GetTransportRef = [](ADOBESDK_ControlSurfaceHost* o, ADOBESDK_ControlSurfaceHostTransport** out) {
        return handOut(o, out, "transport", 3, "GetTransportRef", &sTransportObject);
    };
    s.GetLumetriRef = [](ADOBESDK_ControlSurfaceHost* o, ADOBESDK_ControlSurfaceHostLumetri** out) {
        return handOut(o, out, "lumetri", 4, "GetLumetriRef", &sLumetriObject);
    };
    return s;
}

const SPBasicSuite sBasicSuite = {basicAcquire, basicRelease};
const SPSuitesSuite sSuitesSuite = {suitesNewList, suitesFreeList, suitesAdd};
ADOBESDK_StringSuite1 sStringSuite = {stringDispose, stringFromUtf8, stringToUtf8, stringFromUtf16};
// Has to stay above sHostSuite1, which copies its entries: objects in one source file are
// initialised in the order they are defined. Version 1 has no getter for the Lumetri reference.
const ADOBESDK_ControlSurfaceHostSuite2 sHostSuite2 = makeHostSuite();
const ADOBESDK_ControlSurfaceHostSuite1 sHostSuite1 = {sHostSuite2.GetCommandRef, sHostSuite2.GetMarkerRef,
                                                       sHostSuite2.GetMixerRef, sHostSuite2.GetTransportRef};
const ADOBESDK_ControlSurfaceHostTransportSuite1 sTransportSuite = makeTransportSuite();
const ADOBESDK_ControlSurfaceHostCommandSuite1 sCommandSuite = makeCommandSuite();
const ADOBESDK_ControlSurfaceHostMixerSuite1 sMixerSuite = makeMixerSuite();
// The marker reference can be fetched, but calling this suite's slot is reported as a problem.
const ADOBESDK_ControlSurfaceHostMarkerSuite1 sMarkerSuite = {&trapSlot};
const ADOBESDK_ControlSurfaceHostLumetriSuite1 sLumetriSuite = makeLumetriSuite();

} // namespace

SPBasicSuite* FakeHost::BasicSuite()
{
    // The cast only fits the return type; the table itself is const and must not be written
    // through this pointer.
    return const_cast<SPBasicSuite*>(&sBasicSuite);
}

ADOBESDK_StringSuite1* FakeHost::StringSuite()
{
    return &sStringSuite;
}

ADOBESDK_ControlSurfaceHost* FakeHost::Host()
{
    return reinterpret_cast<ADOBESDK_ControlSurfaceHost*>(&sHostObject);
}

const void* FakeHost::OfferedSuite(const std::string& name, int32_t version) const
{
    const auto family = [&](const char* suiteName, const char* familyName, const void* suite) -> const void* {
        // The editing suites exist in version 1 only, and an option can withhold each by its
        // family name.
        if (name != suiteName || version != 1 || mOptions.withheldSuites.count(familyName))
            return nullptr;
        return suite;
    };
    if (name == "ADOBESDK StringSuite")
        return mOptions.offerStringSuite && version == 1 ? &sStringSuite : nullptr;
    if (name == "SP Suites Suite")
        return mOptions.offerSuitesSuite && version == 2 ? &sSuitesSuite : nullptr;
    if (name == kADOBESDK_ControlSurfaceHostSuite) {
        // The option is the highest version on offer: 2 gives both tables, 1 only the older one, 0
        // neither.
        if (version == 2 && mOptions.hostSuiteVersion >= 2)
            return &sHostSuite2;
        if (version == 1 && mOptions.hostSuiteVersion >= 1)
            return &sHostSuite1;
        return nullptr;
    }
    for (const void* suite : {family(kADOBESDK_ControlSurfaceHostTransportSuite, "transport", &sTransportSuite),
                              family(kADOBESDK_ControlSurfaceHostCommandSuite, "command", &sCommandSuite),
                              family(kADOBESDK_ControlSurfaceHostMixerSuite, "mixer", &sMixerSuite),
                              family(kADOBESDK_ControlSurfaceHostMarkerSuite, "marker", &sMarkerSuite),
                              family(kADOBESDK_ControlSurfaceHostLumetriSuite, "lumetri", &sLumetriSuite)}) {
        if (suite)
            return suite;
    }
    return nullptr;
}
