#include "OlvanetAddon.h"

#include "OlvanetSBWrap.h"

#include <new>
#include <string>
#include <vector>

using v8::Array;
using v8::Context;
using v8::Function;
using v8::FunctionCallback;
using v8::FunctionCallbackInfo;
using v8::FunctionTemplate;
using v8::Isolate;
using v8::Local;
using v8::Number;
using v8::Object;
using v8::Persistent;
using v8::Signature;
using v8::String;
using v8::Value;

Persistent<Function> OlvanetAddon::constructor;

namespace {

void addMethod(Isolate* isolate, Local<FunctionTemplate> classTemplate, const char* name, FunctionCallback callback)
{
    // The signature makes the engine refuse a call whose receiver is not an instance of this class,
    // before the callback could take a foreign object for one. The engine skips that check for a
    // construct call, whose receiver is a fresh object without the wrapped instance, so a method is
    // no constructor at all: `new` and Reflect.construct throw a TypeError instead.
    const Local<FunctionTemplate> method =
        FunctionTemplate::New(isolate, callback, Local<Value>(), Signature::New(isolate, classTemplate), 0,
                              v8::ConstructorBehavior::kThrow);
    const Local<String> methodName = String::NewFromUtf8(isolate, name).ToLocalChecked();
    method->SetClassName(methodName);
    classTemplate->PrototypeTemplate()->Set(methodName, method);
}

std::string utf8Text(Isolate* isolate, Local<String> text)
{
    const String::Utf8Value utf8(isolate, text);
    // The whole text, a NUL inside it included: a name cut short at a NUL would address another
    // property than the one the script named.
    return *utf8 ? std::string(*utf8, utf8.length()) : std::string();
}

} // namespace

OlvanetAddon::OlvanetAddon()
    : wrappedInstance(std::make_unique<OlvanetSBWrap>())
{
}

OlvanetAddon::~OlvanetAddon() = default;

void OlvanetAddon::Init(Local<Object> exports)
{
    Isolate* isolate = exports->GetIsolate();
    const Local<Context> context = isolate->GetCurrentContext();

    const Local<FunctionTemplate> classTemplate = FunctionTemplate::New(isolate, New);
    const Local<String> className = String::NewFromUtf8Literal(isolate, "OlvanetAddon");
    classTemplate->SetClassName(className);
    classTemplate->InstanceTemplate()->SetInternalFieldCount(1);

    addMethod(isolate, classTemplate, "getAppStatus", GetAppStatus);
    addMethod(isolate, classTemplate, "writeCommand", WriteCommand);

    Local<Function> classFunction;
    if (!classTemplate->GetFunction(context).ToLocal(&classFunction))
        return;
    constructor.Reset(isolate, classFunction);
    // Should publishing fail, its exception is left pending for the script that loads the module.
    exports->Set(context, className, classFunction).FromMaybe(false);
}

void OlvanetAddon::New(const FunctionCallbackInfo<Value>& args)
{
    if (!args.NewTarget()->IsUndefined()) {
        auto* addon = new OlvanetAddon();
        addon->Wrap(args.This());
        args.GetReturnValue().Set(args.This());
        return;
    }

    // Called as a plain function: construct, so that both forms give a working instance.
    Isolate* isolate = args.GetIsolate();
    const Local<Function> classFunction = Local<Function>::New(isolate, constructor);
    Local<Object> instance;
    if (classFunction->NewInstance(isolate->GetCurrentContext(), 0, nullptr).ToLocal(&instance))
        args.GetReturnValue().Set(instance);
}

void OlvanetAddon::GetAppStatus(const FunctionCallbackInfo<Value>& args)
{
    auto* addon = ObjectWrap::Unwrap<OlvanetAddon>(args.This());
    args.GetReturnValue().Set(addon->wrappedInstance->getAppRunning());
}

void OlvanetAddon::WriteCommand(const FunctionCallbackInfo<Value>& args)
{
    Isolate* isolate = args.GetIsolate();
    if (args.Length() != 3) {
        throwTypeError(isolate, "OlvanetAddon::WriteCommand - Property, Action, and Value required");
        return;
    }
    if (!args[0]->IsString() || !args[1]->IsString() || !args[2]->IsArray()) {
        throwTypeError(isolate, "OlvanetAddon::WriteCommand - Wrong data types for the arguments.");
        return;
    }

    // The caller's context, not a new one: a fresh engine context per call costs milliseconds and
    // megabytes of heap, and errors raised while converting would belong to a foreign realm.
    const Local<Context> context = isolate->GetCurrentContext();
    Local<String> property;
    Local<String> action;
    if (!args[0]->ToString(context).ToLocal(&property) || !args[1]->ToString(context).ToLocal(&action)) {
        throwTypeError(isolate, "OlvanetAddon::WriteCommand - Could not get data argument data.");
        return;
    }

    const Local<Array> elements = args[2].As<Array>();
    // A command takes a few numbers; an array of any length (a sparse one of 2^30 costs nothing to
    // make in script) would otherwise be walked and copied element by element.
    if (elements->Length() > MAX_COMMAND_VALUES) {
        throwRangeError(isolate, "OlvanetAddon::WriteCommand - Too many values.");
        return;
    }
    try {
        std::vector<double> values;
        values.reserve(8);
        // The length is read again for every element, since reading one may run script that changes it.
        for (uint32_t index = 0; index < elements->Length(); ++index) {
            if (index >= MAX_COMMAND_VALUES) {
                throwRangeError(isolate, "OlvanetAddon::WriteCommand - Too many values.");
                return;
            }
            // A getter or a number conversion that throws ends the call with its error, and the command
            // does not reach the editor: the script sees the call fail, so it must not have happened.
            Local<Value> element;
            Local<Number> number;
            if (!elements->Get(context, index).ToLocal(&element) || !element->ToNumber(context).ToLocal(&number))
                return;
            values.push_back(number->Value());
        }

        auto* addon = ObjectWrap::Unwrap<OlvanetAddon>(args.This());
        args.GetReturnValue().Set(addon->wrappedInstance->executeCommand(utf8Text(isolate, property),
                                                                         utf8Text(isolate, action), values));
    } catch (const std::bad_alloc&) {
        // An exception must not cross into the engine, which would end the whole process.
        isolate->ThrowException(
            v8::Exception::Error(String::NewFromUtf8(isolate, "OlvanetAddon::WriteCommand - Out of memory.")
                                     .ToLocalChecked()));
    }
}

void OlvanetAddon::throwRangeError(Isolate* isolate, const char* message)
{
    isolate->ThrowException(v8::Exception::RangeError(String::NewFromUtf8(isolate, message).ToLocalChecked()));
}

void OlvanetAddon::throwTypeError(Isolate* isolate, const char* message)
{
    isolate->ThrowException(v8::Exception::TypeError(String::NewFromUtf8(isolate, message).ToLocalChecked()));
}
