#pragma once

#include <node_object_wrap.h>
#include <v8.h>

#include <memory>

class OlvanetSBWrap;

// The class the service's scripts create: getAppStatus() tells whether the photo editor runs,
// writeCommand(property, action, values) sends it one property change or command. Each instance owns
// its own link to the editor and is deleted when the engine collects its script object.
class OlvanetAddon : public node::ObjectWrap
{
public:
    // Most values one writeCommand call takes; longer arrays are refused with a RangeError.
    static constexpr uint32_t MAX_COMMAND_VALUES = 64;

    // Builds the class and publishes it on the module's exports as "OlvanetAddon".
    static void Init(v8::Local<v8::Object> exports);

private:
    OlvanetAddon();
    ~OlvanetAddon() override;

    static void New(const v8::FunctionCallbackInfo<v8::Value>& args);
    static void GetAppStatus(const v8::FunctionCallbackInfo<v8::Value>& args);
    static void WriteCommand(const v8::FunctionCallbackInfo<v8::Value>& args);

    static void throwTypeError(v8::Isolate* isolate, const char* message);
    static void throwRangeError(v8::Isolate* isolate, const char* message);

    // The class function, for calls without new.
    static v8::Persistent<v8::Function> constructor;

    std::unique_ptr<OlvanetSBWrap> wrappedInstance;
};
