// Our own description of the editing hosts' control-surface plug-in interface.
//
// The hosts reach a control-surface plug-in only through plain function tables ("suites") that are
// handed out by name and version. This header declares those tables as Tessaron uses them and as our
// fake host (tools/tessaron-fakehost) supplies them. It is written from what the plug-in calls and what
// it relies on; it is no copy of any host's own headers. Where the plug-in does not care about a type,
// the choice made here is documented next to it:
//
// - Result codes are 32-bit signed integers: 0 is success, any other value an error code that is passed
//   on unchanged. Two codes have fixed values (four characters read as one big-endian number).
// - Host texts (ADOBESDK_String) are one opaque, host-owned pointer wrapped in a struct; a text that was
//   never filled holds null. The host makes them (string suite positions 1 and 3) and frees them
//   (position 0).
// - Channel identifiers of the host mixer are 32-bit unsigned; 0 means "no channel".
// - The host, its transport, command, mixer, marker and colour-panel references are opaque pointers to
//   the host's own types.
// - Every suite's functions are listed in table order: the plug-in names a host function by its
//   position in the table. Slots that the plug-in never calls are declared as `reservedN` and take
//   nothing; a host fills them with whatever it offers there.
// - All functions use the platform's C calling convention.
#pragma once

#include <cstdint>

extern "C" {

typedef int32_t ADOBESDK_Result;

enum : ADOBESDK_Result {
    kADOBESDK_NoError = 0,
    kADOBESDK_NotImplemented = 0x21494D50, // "!IMP"
    kADOBESDK_BadParameter = 0x5061726D,   // "Parm"
};

typedef void (*ADOBESDK_ReservedSlot)(void);

// ---------------------------------------------------------------------------------------------------
// Texts and suite plumbing

struct ADOBESDK_String {
    void* opaque; // host-owned; null when the text was never filled
};

typedef uint16_t ADOBESDK_UTF16Char;
typedef uint8_t ADOBESDK_UTF8Char;

struct ADOBESDK_StringSuite1 {
    // 0: frees a text the host made.
    ADOBESDK_Result (*DisposeString)(ADOBESDK_String* text);
    // 1: makes a host text from NUL-terminated UTF-8.
    ADOBESDK_Result (*AllocateFromUTF8)(const ADOBESDK_UTF8Char* utf8, ADOBESDK_String* out);
    // 2: copies a text into a byte buffer as NUL-terminated UTF-8; ioLength holds the capacity on entry
    //    and the bytes written (without the NUL) on return.
    ADOBESDK_Result (*CopyToUTF8String)(const ADOBESDK_String* text, ADOBESDK_UTF8Char* buffer,
                                        uint32_t* ioLength);
    // 3: makes a host text from NUL-terminated UTF-16.
    ADOBESDK_Result (*AllocateFromUTF16)(const ADOBESDK_UTF16Char* utf16, ADOBESDK_String* out);
};

struct SPBasicSuite {
    // 0: acquires a suite by name and version; fills *suite on success.
    ADOBESDK_Result (*AcquireSuite)(const char* name, int32_t version, const void** suite);
    // 1: releases one acquisition made with the same name and version.
    ADOBESDK_Result (*ReleaseSuite)(const char* name, int32_t version);
};

struct SPSuiteList;                         // a list of suites the plug-in offers; host-owned
typedef struct SPSuiteToken* SPSuiteRef;    // the host's handle of one added suite

struct SPSuitesSuite {
    // 0: makes a new, empty suite list. The first two arguments are always 0.
    ADOBESDK_Result (*NewSuiteList)(void* reservedA, void* reservedB, SPSuiteList** out);
    // 1: frees a suite list.
    ADOBESDK_Result (*FreeSuiteList)(SPSuiteList* list);
    // 2: adds a suite to a list so that the host can acquire it by name and version. The second
    //    argument (the owning plug-in) is always 0.
    ADOBESDK_Result (*AddSuite)(SPSuiteList* list, void* owner, const char* name, int32_t apiVersion,
                                int32_t internalVersion, const void* functions, SPSuiteRef* token);
};

// ---------------------------------------------------------------------------------------------------
// The plug-in's side: entry point, plug-in functions and the plug-in suite

struct ADOBESDK_ControlSurfacePlugin; // a plug-in instance, opaque to the host
struct ADOBESDK_ControlSurfaceHost;   // the host's side of one connection, opaque to the plug-in
struct ADOBESDK_ControlSurface;       // the references the plug-in hands to the host
struct ADOBESDK_ControlSurfaceTransport;
struct ADOBESDK_ControlSurfaceCommand;
struct ADOBESDK_ControlSurfaceMixer;
struct ADOBESDK_ControlSurfaceMarker;
struct ADOBESDK_ControlSurfaceLumetri;

struct ADOBESDK_ControlSurfacePluginFuncs {
    ADOBESDK_Result (*Startup)(void);
    ADOBESDK_Result (*Shutdown)(void);
    ADOBESDK_Result (*CreatePluginInstance)(ADOBESDK_ControlSurfacePlugin** out);
    ADOBESDK_Result (*DeletePluginInstance)(ADOBESDK_ControlSurfacePlugin* plugin);
    ADOBESDK_Result (*GetSuiteList)(SPSuiteList** out);
};

// The one export of a plug-in library. The second and third arguments belong to the host (its own
// plug-in reference and a reserved pointer); the plug-in does not read them.
typedef ADOBESDK_Result (*ADOBESDK_EntryPointFunc)(SPBasicSuite* basicSuite, void* hostReserved,
                                                   void* hostPlugin, uint32_t hostIdentifier,
                                                   ADOBESDK_ControlSurfacePluginFuncs* out);
#define ADOBESDK_ENTRY_POINT_NAME "EntryPoint"

// Host identifiers handed to the entry point.
enum : uint32_t {
    kADOBESDK_HostAudition = 0,
    kADOBESDK_HostPremierePro = 1,
};

#define kADOBESDK_ControlSurfacePluginSuite "ADOBESDK ControlSurfacePlugin Suite"
struct ADOBESDK_ControlSurfacePluginSuite1 {
    ADOBESDK_Result (*Connect)(ADOBESDK_ControlSurfacePlugin* plugin, ADOBESDK_ControlSurfaceHost* host,
                               ADOBESDK_ControlSurface** out);
    ADOBESDK_Result (*Disconnect)(ADOBESDK_ControlSurfacePlugin* plugin);
    ADOBESDK_Result (*GetPluginID)(ADOBESDK_ControlSurfacePlugin* plugin, ADOBESDK_String* out);
    ADOBESDK_Result (*GetPluginDisplayString)(ADOBESDK_ControlSurfacePlugin* plugin, ADOBESDK_String* out);
    ADOBESDK_Result (*GetPluginSettings)(ADOBESDK_ControlSurfacePlugin* plugin, ADOBESDK_String* out);
    ADOBESDK_Result (*SetPluginSettings)(ADOBESDK_ControlSurfacePlugin* plugin, const ADOBESDK_String* in);
    ADOBESDK_Result (*HasConfigurationDialog)(ADOBESDK_ControlSurfacePlugin* plugin, unsigned char* out);
    ADOBESDK_Result (*RunConfigurationDialog)(ADOBESDK_ControlSurfacePlugin* plugin, void* parentWindow,
                                              unsigned char* changed);
    ADOBESDK_Result (*Suspend)(ADOBESDK_ControlSurfacePlugin* plugin);
    ADOBESDK_Result (*Resume)(ADOBESDK_ControlSurfacePlugin* plugin);
};

// ---------------------------------------------------------------------------------------------------
// The control-surface suites the plug-in registers. The first argument of every function is the
// reference the plug-in handed out for that suite.

#define kADOBESDK_ControlSurfaceSuite "ADOBESDK ControlSurface Suite"
struct ADOBESDK_ControlSurfaceSuite1 {
    ADOBESDK_Result (*GetConfigIdentifier)(ADOBESDK_ControlSurface* ref, ADOBESDK_String* out);
    ADOBESDK_Result (*GetControlSurfaceFlags)(ADOBESDK_ControlSurface* ref, uint32_t* flags);
    ADOBESDK_Result (*GetTransportRef)(ADOBESDK_ControlSurface* ref, ADOBESDK_ControlSurfaceTransport** out);
    ADOBESDK_Result (*GetMixerRef)(ADOBESDK_ControlSurface* ref, ADOBESDK_ControlSurfaceMixer** out);
    ADOBESDK_Result (*GetMarkerRef)(ADOBESDK_ControlSurface* ref, ADOBESDK_ControlSurfaceMarker** out);
    ADOBESDK_Result (*GetCommandRef)(ADOBESDK_ControlSurface* ref, ADOBESDK_ControlSurfaceCommand** out);
    ADOBESDK_Result (*GetLumetriRef)(ADOBESDK_ControlSurface* ref, ADOBESDK_ControlSurfaceLumetri** out);
    ADOBESDK_Result (*Update)(ADOBESDK_ControlSurface* ref);
};
// Version 2 of the control-surface suite has the same functions.
typedef ADOBESDK_ControlSurfaceSuite1 ADOBESDK_ControlSurfaceSuite2;

#define kADOBESDK_ControlSurfaceTransportSuite "ADOBESDK ControlSurface Transport Suite"
struct ADOBESDK_ControlSurfaceTransportSuite1 {
    ADOBESDK_Result (*SetStopState)(ADOBESDK_ControlSurfaceTransport* ref, bool state);
    ADOBESDK_Result (*SetPlayState)(ADOBESDK_ControlSurfaceTransport* ref, bool state);
    ADOBESDK_Result (*SetRecordState)(ADOBESDK_ControlSurfaceTransport* ref, bool state);
    ADOBESDK_Result (*SetRewindState)(ADOBESDK_ControlSurfaceTransport* ref, bool state);
    ADOBESDK_Result (*SetForwardState)(ADOBESDK_ControlSurfaceTransport* ref, bool state);
    ADOBESDK_Result (*SetCycleState)(ADOBESDK_ControlSurfaceTransport* ref, bool state);
    ADOBESDK_Result (*SetPauseState)(ADOBESDK_ControlSurfaceTransport* ref, bool state);
    ADOBESDK_Result (*SetTimeDisplay)(ADOBESDK_ControlSurfaceTransport* ref, uint32_t format,
                                      const ADOBESDK_String* text);
};

#define kADOBESDK_ControlSurfaceCommandSuite "ADOBESDK ControlSurface Command Suite"
struct ADOBESDK_ControlSurfaceCommandSuite1 {
    ADOBESDK_Result (*GetUserButtonCount)(ADOBESDK_ControlSurfaceCommand* ref, uint32_t* count);
    ADOBESDK_Result (*GetUserButtonIDAtIndex)(ADOBESDK_ControlSurfaceCommand* ref, uint32_t index,
                                              ADOBESDK_String* id);
    ADOBESDK_Result (*GetUserButtonDisplayName)(ADOBESDK_ControlSurfaceCommand* ref, const ADOBESDK_String* id,
                                                ADOBESDK_String* name);
    ADOBESDK_Result (*SetUserButtonCommandID)(ADOBESDK_ControlSurfaceCommand* ref, const ADOBESDK_String* id,
                                              const ADOBESDK_String* command);
    ADOBESDK_Result (*GetUserButtonCommandID)(ADOBESDK_ControlSurfaceCommand* ref, const ADOBESDK_String* id,
                                              ADOBESDK_String* command);
};

typedef uint32_t ADOBESDK_ChannelID;

#define kADOBESDK_ControlSurfaceMixerSuite "ADOBESDK ControlSurface Mixer Suite"
struct ADOBESDK_ControlSurfaceMixerSuite1 {
    ADOBESDK_Result (*GetMaxChannelStripCount)(ADOBESDK_ControlSurfaceMixer* ref, uint32_t* count);
    ADOBESDK_Result (*ChannelConfigChanged)(ADOBESDK_ControlSurfaceMixer* ref, ADOBESDK_ChannelID channel);
    ADOBESDK_Result (*SelectionChanged)(ADOBESDK_ControlSurfaceMixer* ref);
    ADOBESDK_Result (*SetChannelState)(ADOBESDK_ControlSurfaceMixer* ref, ADOBESDK_ChannelID channel,
                                       int32_t stateKind, bool state);
    ADOBESDK_Result (*SetAutomationMode)(ADOBESDK_ControlSurfaceMixer* ref, ADOBESDK_ChannelID channel,
                                         int32_t mode);
    ADOBESDK_Result (*SetChannelOffset)(ADOBESDK_ControlSurfaceMixer* ref, uint32_t offset);
    ADOBESDK_Result (*SetChannelCount)(ADOBESDK_ControlSurfaceMixer* ref, uint32_t count);
    ADOBESDK_Result (*SetRudeSoloState)(ADOBESDK_ControlSurfaceMixer* ref, bool state);
    ADOBESDK_Result (*SetComponentBypass)(ADOBESDK_ControlSurfaceMixer* ref, ADOBESDK_ChannelID channel,
                                          int32_t component, bool bypassed);
    ADOBESDK_Result (*SetComponentParameter)(ADOBESDK_ControlSurfaceMixer* ref, ADOBESDK_ChannelID channel,
                                             int32_t component, int32_t parameter, float value);
};

#define kADOBESDK_ControlSurfaceMarkerSuite "ADOBESDK ControlSurface Marker Suite"
struct ADOBESDK_ControlSurfaceMarkerSuite1 {
    ADOBESDK_Result (*MarkerChanged)(ADOBESDK_ControlSurfaceMarker* ref, uint32_t marker);
    ADOBESDK_Result (*RebuildMarkers)(ADOBESDK_ControlSurfaceMarker* ref);
};

#define kADOBESDK_ControlSurfaceLumetriSuite "ADOBESDK ControlSurface Lumetri Suite"
struct ADOBESDK_ControlSurfaceLumetriSuite1 {
    ADOBESDK_Result (*ModeChanged)(ADOBESDK_ControlSurfaceLumetri* ref, uint32_t mode);
    ADOBESDK_Result (*ParameterValueChanged)(ADOBESDK_ControlSurfaceLumetri* ref, const ADOBESDK_String* name,
                                             float value);
    ADOBESDK_Result (*MenuValueChanged)(ADOBESDK_ControlSurfaceLumetri* ref, const ADOBESDK_String* name,
                                        const ADOBESDK_String* value);
    ADOBESDK_Result (*AllChanged)(ADOBESDK_ControlSurfaceLumetri* ref);
};

// ---------------------------------------------------------------------------------------------------
// The host's suites. The first argument of every function is the reference the host suite handed out
// for this connection.

struct ADOBESDK_ControlSurfaceHostTransport;
struct ADOBESDK_ControlSurfaceHostCommand;
struct ADOBESDK_ControlSurfaceHostMixer;
struct ADOBESDK_ControlSurfaceHostMarker;
struct ADOBESDK_ControlSurfaceHostLumetri;

#define kADOBESDK_ControlSurfaceHostSuite "ADOBESDK ControlSurfaceHost Suite"
struct ADOBESDK_ControlSurfaceHostSuite1 {
    ADOBESDK_Result (*GetCommandRef)(ADOBESDK_ControlSurfaceHost* host, ADOBESDK_ControlSurfaceHostCommand** out);
    ADOBESDK_Result (*GetMarkerRef)(ADOBESDK_ControlSurfaceHost* host, ADOBESDK_ControlSurfaceHostMarker** out);
    ADOBESDK_Result (*GetMixerRef)(ADOBESDK_ControlSurfaceHost* host, ADOBESDK_ControlSurfaceHostMixer** out);
    ADOBESDK_Result (*GetTransportRef)(ADOBESDK_ControlSurfaceHost* host,
                                       ADOBESDK_ControlSurfaceHostTransport** out);
};
// Version 2 adds the colour-panel reference at the end.
struct ADOBESDK_ControlSurfaceHostSuite2 {
    ADOBESDK_Result (*GetCommandRef)(ADOBESDK_ControlSurfaceHost* host, ADOBESDK_ControlSurfaceHostCommand** out);
    ADOBESDK_Result (*GetMarkerRef)(ADOBESDK_ControlSurfaceHost* host, ADOBESDK_ControlSurfaceHostMarker** out);
    ADOBESDK_Result (*GetMixerRef)(ADOBESDK_ControlSurfaceHost* host, ADOBESDK_ControlSurfaceHostMixer** out);
    ADOBESDK_Result (*GetTransportRef)(ADOBESDK_ControlSurfaceHost* host,
                                       ADOBESDK_ControlSurfaceHostTransport** out);
    ADOBESDK_Result (*GetLumetriRef)(ADOBESDK_ControlSurfaceHost* host, ADOBESDK_ControlSurfaceHostLumetri** out);
};

#define kADOBESDK_ControlSurfaceHostTransportSuite "ADOBESDK ControlSurfaceHost Transport Suite"
struct ADOBESDK_ControlSurfaceHostTransportSuite1 {
    typedef ADOBESDK_ControlSurfaceHostTransport Ref;
    ADOBESDK_Result (*BeginRewind)(Ref* ref);                 // 0
    ADOBESDK_Result (*EndRewind)(Ref* ref);                   // 1
    ADOBESDK_Result (*BeginForward)(Ref* ref);                // 2
    ADOBESDK_Result (*EndForward)(Ref* ref);                  // 3
    ADOBESDK_Result (*Stop)(Ref* ref);                        // 4
    ADOBESDK_Result (*Play)(Ref* ref);                        // 5
    ADOBESDK_ReservedSlot reserved6;                          // 6
    ADOBESDK_Result (*Pause)(Ref* ref);                       // 7
    ADOBESDK_Result (*ToggleCycle)(Ref* ref);                 // 8
    ADOBESDK_Result (*GotoPrevious)(Ref* ref);                // 9
    ADOBESDK_Result (*GotoNext)(Ref* ref);                    // 10
    ADOBESDK_Result (*GotoStart)(Ref* ref);                   // 11
    ADOBESDK_Result (*ShuttleLeft)(Ref* ref);                 // 12
    ADOBESDK_Result (*ShuttleStop)(Ref* ref);                 // 13
    ADOBESDK_Result (*ShuttleRight)(Ref* ref);                // 14
    // 15: moves the play head by amount / scale; the mode is always 0.
    ADOBESDK_Result (*Jog)(Ref* ref, int32_t mode, float amount, float scale);
    ADOBESDK_ReservedSlot reserved16;                         // 16
    ADOBESDK_ReservedSlot reserved17;                         // 17
    ADOBESDK_Result (*GetStopState)(Ref* ref, bool* stopped); // 18
    ADOBESDK_Result (*GetPlayState)(Ref* ref, bool* playing); // 19
};

#define kADOBESDK_ControlSurfaceHostCommandSuite "ADOBESDK ControlSurfaceHost Command Suite"
struct ADOBESDK_ControlSurfaceHostCommandSuite1 {
    ADOBESDK_ReservedSlot reserved0;
    ADOBESDK_ReservedSlot reserved1;
    ADOBESDK_ReservedSlot reserved2;
    // 3: runs the host command `command` in `context`.
    ADOBESDK_Result (*ExecuteCommand)(ADOBESDK_ControlSurfaceHostCommand* ref, const ADOBESDK_String* context,
                                      const ADOBESDK_String* command);
};

#define kADOBESDK_ControlSurfaceHostMixerSuite "ADOBESDK ControlSurfaceHost Mixer Suite"
struct ADOBESDK_ControlSurfaceHostMixerSuite1 {
    typedef ADOBESDK_ControlSurfaceHostMixer Ref;
    typedef ADOBESDK_ChannelID ID;
    ADOBESDK_Result (*SetMixerControlMode)(Ref* ref, bool clipMixer);                             // 0
    ADOBESDK_Result (*GetMixerControlMode)(Ref* ref, bool* clipMixer);                            // 1
    ADOBESDK_ReservedSlot reserved2;                                                              // 2
    ADOBESDK_Result (*GetChannelIDAtIndex)(Ref* ref, int32_t index, ID* out);                     // 3
    ADOBESDK_ReservedSlot reserved4;                                                              // 4
    ADOBESDK_Result (*GetMasterChannelID)(Ref* ref, ID* out);                                     // 5
    ADOBESDK_Result (*SetChannelState)(Ref* ref, ID channel, int32_t stateKind, bool state);      // 6
    ADOBESDK_Result (*GetChannelState)(Ref* ref, ID channel, int32_t stateKind, bool* state);     // 7
    ADOBESDK_ReservedSlot reserved8;                                                              // 8
    ADOBESDK_Result (*SelectChannel)(Ref* ref, ID channel);                                       // 9
    ADOBESDK_Result (*GetSelectedChannelID)(Ref* ref, ID* out);                                   // 10
    ADOBESDK_Result (*SelectNextChannel)(Ref* ref);                                               // 11
    ADOBESDK_Result (*SelectPreviousChannel)(Ref* ref);                                           // 12
    ADOBESDK_ReservedSlot reserved13;                                                             // 13
    ADOBESDK_Result (*SetChannelVolume)(Ref* ref, ID channel, float volume);                      // 14
    ADOBESDK_ReservedSlot reserved15[12];                                                         // 15-26
    // Components: 0 the volume (parameter 0 a fraction), 1 the pan (parameter 0, 0.0 to 1.0).
    ADOBESDK_Result (*SetComponentParameter)(Ref* ref, ID channel, int32_t component, int32_t parameter,
                                             float value);                                        // 27
    ADOBESDK_Result (*GetComponentParameter)(Ref* ref, ID channel, int32_t component, int32_t parameter,
                                             float* value);                                       // 28
    ADOBESDK_ReservedSlot reserved29[2];                                                          // 29-30
    ADOBESDK_Result (*SpinComponentParameter)(Ref* ref, ID channel, int32_t component, int32_t parameter,
                                              float amount);                                      // 31
    ADOBESDK_ReservedSlot reserved32[2];                                                          // 32-33
    ADOBESDK_Result (*SetAutomationMode)(Ref* ref, ID channel, int32_t mode);                     // 34
    ADOBESDK_Result (*GetAutomationMode)(Ref* ref, ID channel, int32_t* mode);                    // 35
};

#define kADOBESDK_ControlSurfaceHostMarkerSuite "ADOBESDK ControlSurfaceHost Marker Suite"
// The plug-in holds the marker suite but calls none of its functions.
struct ADOBESDK_ControlSurfaceHostMarkerSuite1 {
    ADOBESDK_ReservedSlot reserved0;
};

#define kADOBESDK_ControlSurfaceHostLumetriSuite "ADOBESDK ControlSurfaceHost Lumetri Suite"
struct ADOBESDK_ControlSurfaceHostLumetriSuite1 {
    typedef ADOBESDK_ControlSurfaceHostLumetri Ref;
    ADOBESDK_ReservedSlot reserved0;                                                              // 0
    ADOBESDK_Result (*GetParameter)(Ref* ref, int32_t index, ADOBESDK_String* id, ADOBESDK_String* label,
                                    float* minimum, float* maximum);                              // 1
    ADOBESDK_Result (*GetParameterValue)(Ref* ref, const ADOBESDK_String* id, float* value);      // 2
    ADOBESDK_Result (*ChangeParameterValue)(Ref* ref, const ADOBESDK_String* id, float change,
                                            float* value);                                        // 3
    ADOBESDK_Result (*ResetParameter)(Ref* ref, const ADOBESDK_String* id, float* value);         // 4
    ADOBESDK_ReservedSlot reserved5;                                                              // 5
    ADOBESDK_Result (*GetMenu)(Ref* ref, int32_t index, ADOBESDK_String* id, ADOBESDK_String* label); // 6
    ADOBESDK_Result (*GetMenuValue)(Ref* ref, const ADOBESDK_String* id, ADOBESDK_String* value);  // 7
    ADOBESDK_Result (*StepMenuValue)(Ref* ref, const ADOBESDK_String* id, int32_t steps,
                                     ADOBESDK_String* value);                                     // 8
    ADOBESDK_ReservedSlot reserved9;                                                              // 9
    // 10: tells the host which panel section the following action belongs to; the out value is the
    //     host's own and is not read.
    ADOBESDK_Result (*SetSection)(Ref* ref, uint32_t section, int32_t* out);                      // 10
};

} // extern "C"
