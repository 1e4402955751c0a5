/*
 * Declares the C++ side of six control-surface suites, none of whose classes holds data of its
 * own. Setup goes through the static RegisterSuite methods, which need no object; after that, host
 * calls arrive at objects whose addresses were given out as references. ControlSurfaceBase is the
 * starting point, since its Get...Ref operations give out the references for the other five. An
 * object must outlive the host's use of its reference, because the tables hold no ownership and
 * cannot detect a deleted object.
 */
#pragma once

#include "ControlSurfaceHostInterface.h"

// Base classes of a control surface, one per control-surface suite. A plug-in's control surface derives
// from them and overrides what it answers; every operation it leaves alone answers "!IMP". Each base
// owns its suite's function table: the host calls a suite function with the reference the plug-in
// handed out, and the table forwards the call to the virtual operation of the object behind it.
namespace adobesdk {

class ControlSurfaceBase
{
public:
    // Virtual, so deleting a surface through a base pointer also runs the derived destructor.
    virtual ~ControlSurfaceBase();
    virtual ADOBESDK_Result GetConfigIdentifier(ADOBESDK_String* identifier) const;
    // This operation and both GetConfigIdentifier overloads are const. An override has to repeat
    // the const, or it declares a new function and the host keeps getting the default; writing
    // override lets the compiler catch that.
    virtual ADOBESDK_Result GetControlSurfaceFlags(unsigned int* flags) const;
    virtual ADOBESDK_Result GetTransportRef(ADOBESDK_ControlSurfaceTransport** out);
    virtual ADOBESDK_Result GetMixerRef(ADOBESDK_ControlSurfaceMixer** out);
    virtual ADOBESDK_Result GetMarkerRef(ADOBESDK_ControlSurfaceMarker** out);
    virtual ADOBESDK_Result GetCommandRef(ADOBESDK_ControlSurfaceCommand** out);
    virtual ADOBESDK_Result GetLumetriRef(ADOBESDK_ControlSurfaceLumetri** out);
    virtual ADOBESDK_Result Update();
    // Overriding just one of the two overloads hides the other when called on the derived type.
    // Calls through ControlSurfaceBase, as the function table makes them, still find both.
    virtual ADOBESDK_Result GetConfigIdentifier(unsigned short** identifier, unsigned int* length) const;
    virtual ADOBESDK_Result SetPlayState(bool state);
    virtual ADOBESDK_Result SetStopState(bool state);
    virtual ADOBESDK_Result SetRecordState(bool state);
    virtual ADOBESDK_Result SetForwardState(bool state);
    virtual ADOBESDK_Result SetRewindState(bool state);
    virtual ADOBESDK_Result SetTimeDisplay(unsigned int format, const ADOBESDK_String* text);
    virtual ADOBESDK_Result GetMaxChannelStripCount(unsigned int* count);
    virtual ADOBESDK_Result SetChannelCount(unsigned int count);
    virtual ADOBESDK_Result ModeChanged(unsigned int mode);
    virtual ADOBESDK_Result ParameterValueChanged(const ADOBESDK_String* name, float value);
    virtual ADOBESDK_Result MenuValueChanged(const ADOBESDK_String* name, const ADOBESDK_String* value);
    virtual ADOBESDK_Result AllChanged();

    // Each base has a static method of this name, so a class deriving from several must qualify
    // the call, as in ControlSurfaceBase::RegisterSuite, or the name is ambiguous.
    static ADOBESDK_Result RegisterSuite(SPSuitesSuite* suites, SPSuiteList* list, int32_t version);
};

// Some operations here have the same signature as ones in ControlSurfaceBase. In a class that
// derives from both, a single SetPlayState(bool) overrides the two together; in separate objects,
// the host's transport calls reach only the one derived from this class.
class ControlSurfaceTransportBase
{
public:
    virtual ~ControlSurfaceTransportBase();
    virtual ADOBESDK_Result SetStopState(bool state);
    virtual ADOBESDK_Result SetPlayState(bool state);
    virtual ADOBESDK_Result SetRecordState(bool state);
    virtual ADOBESDK_Result SetRewindState(bool state);
    virtual ADOBESDK_Result SetForwardState(bool state);
    virtual ADOBESDK_Result SetCycleState(bool state);
    virtual ADOBESDK_Result SetPauseState(bool state);
    virtual ADOBESDK_Result SetTimeDisplay(unsigned int format, const ADOBESDK_String* text);

    static ADOBESDK_Result RegisterSuite(SPSuitesSuite* suites, SPSuiteList* list, int32_t version);
};

// Const marks the direction of a text: a const ADOBESDK_String is input from the host, a plain one
// is for the override to fill.
class ControlSurfaceCommandBase
{
public:
    virtual ~ControlSurfaceCommandBase();
    virtual ADOBESDK_Result GetUserButtonCount(unsigned int* count);
    virtual ADOBESDK_Result GetUserButtonIDAtIndex(unsigned int index, ADOBESDK_String* id);
    virtual ADOBESDK_Result GetUserButtonDisplayName(const ADOBESDK_String* id, ADOBESDK_String* name);
    virtual ADOBESDK_Result SetUserButtonCommandID(const ADOBESDK_String* id, const ADOBESDK_String* command);
    virtual ADOBESDK_Result GetUserButtonCommandID(const ADOBESDK_String* id, ADOBESDK_String* command);

    static ADOBESDK_Result RegisterSuite(SPSuitesSuite* suites, SPSuiteList* list, int32_t version);
};

// Channels are named by the host's identifiers, not by strip positions; offset and count are plain
// numbers that arrive in separate calls, so an override has to remember one while handling the
// other.
class ControlSurfaceMixerBase
{
public:
    virtual ~ControlSurfaceMixerBase();
    virtual ADOBESDK_Result GetMaxChannelStripCount(unsigned int* count);
    virtual ADOBESDK_Result ChannelConfigChanged(ADOBESDK_ChannelID channel);
    virtual ADOBESDK_Result SelectionChanged();
    virtual ADOBESDK_Result SetChannelState(ADOBESDK_ChannelID channel, int stateKind, bool state);
    virtual ADOBESDK_Result SetAutomationMode(ADOBESDK_ChannelID channel, int mode);
    virtual ADOBESDK_Result SetChannelOffset(unsigned int offset);
    virtual ADOBESDK_Result SetChannelCount(unsigned int count);
    virtual ADOBESDK_Result SetRudeSoloState(bool state);
    virtual ADOBESDK_Result SetComponentBypass(ADOBESDK_ChannelID channel, int component, bool bypassed);
    virtual ADOBESDK_Result SetComponentParameter(ADOBESDK_ChannelID channel, int component, int parameter,
                                                  float value);

    static ADOBESDK_Result RegisterSuite(SPSuitesSuite* suites, SPSuiteList* list, int32_t version);
};

class ControlSurfaceMarkerBase
{
public:
    virtual ~ControlSurfaceMarkerBase();
    virtual ADOBESDK_Result MarkerChanged(unsigned int marker);
    virtual ADOBESDK_Result RebuildMarkers();

    static ADOBESDK_Result RegisterSuite(SPSuitesSuite* suites, SPSuiteList* list, int32_t version);
};

// The operations carry notices from the host to the surface. Names and menu values come as host
// texts, which an override has to convert before it can compare them with its own strings.
class ControlSurfaceLumetriBase
{
public:
    virtual ~ControlSurfaceLumetriBase();
    virtual ADOBESDK_Result ModeChanged(unsigned int mode);
    virtual ADOBESDK_Result ParameterValueChanged(const ADOBESDK_String* name, float value);
    virtual ADOBESDK_Result MenuValueChanged(const ADOBESDK_String* name, const ADOBESDK_String* value);
    virtual ADOBESDK_Result AllChanged();

    static ADOBESDK_Result RegisterSuite(SPSuitesSuite* suites, SPSuiteList* list, int32_t version);
};

} // namespace adobesdk
