// The module of the add-on's test build: the script class as the add-on publishes it, and beside it
// "fakeEditor", through which a test script installs, starts and prepares editor versions and reads
// the journal of what the add-on sent them and the lines it logged.
//
//   fakeEditor.install(bundleIdentifier, versionText)
//   fakeEditor.setRunning(bundleIdentifier, running)
//   fakeEditor.setValue(bundleIdentifier, objectPath, key, number | boolean | text | [texts])
//   fakeEditor.value(bundleIdentifier, objectPath, key)
//   fakeEditor.failWhen(bundleIdentifier, exchange)      e.g. "set primaryVariant.adjustments.exposure"
//   fakeEditor.journal(bundleIdentifier)                 lines as FakePhotoEditor writes them
//   fakeEditor.handlesHeld(bundleIdentifier)             handles the add-on's instances hold
//   fakeEditor.takeLog()                                 log lines since the last call
//   fakeEditor.reset()

#include "FakePhotoEditor.h"
#include "OlvanetAddon.h"

#include <node.h>

#include <cmath>

using v8::Array;
using v8::Context;
using v8::FunctionCallbackInfo;
using v8::Isolate;
using v8::Local;
using v8::Object;
using v8::String;
using v8::Value;

namespace {

// Uses JavaScript's own string conversion, so a missing argument arrives as "undefined". When that
// conversion throws, as for a symbol, *utf8 is null and the result is empty. Passing the length
// keeps embedded NUL characters.
std::string text(Isolate* isolate, Local<Value> value)
{
    const String::Utf8Value utf8(isolate, value);
    return *utf8 ? std::string(*utf8, utf8.length()) : std::string();
}

// The size is passed explicitly, so the text needs no terminator. ToLocalChecked ends the process
// if V8 can't create the string.
Local<String> jsText(Isolate* isolate, const std::string& value)
{
    return String::NewFromUtf8(isolate, value.data(), v8::NewStringType::kNormal, int(value.size()))
        .ToLocalChecked();
}

Local<Array> jsTexts(Isolate* isolate, const std::vector<std::string>& lines)
{
    const Local<Context> context = isolate->GetCurrentContext();
    const Local<Array> array = Array::New(isolate, int(lines.size()));
    for (uint32_t i = 0; i < lines.size(); ++i)
        array->Set(context, i, jsText(isolate, lines[i])).Check();
    return array;
}

// On an unknown bundle identifier this leaves a JavaScript exception pending and returns null.
// Callers must then return at once, as the script sees the exception only when the native callback
// ends.
FakeScriptingObject* application(const FunctionCallbackInfo<Value>& args)
{
    auto* found = FakePhotoEditor::shared().application(text(args.GetIsolate(), args[0]));
    if (!found) {
        args.GetIsolate()->ThrowException(v8::Exception::Error(
            jsText(args.GetIsolate(), "no application " + text(args.GetIsolate(), args[0]))));
    }
    return found;
}

// Takes the bundle identifier from args[0] and the dotted path from args[1]; an empty path gives
// the application itself.
FakeScriptingObject* object(const FunctionCallbackInfo<Value>& args)
{
    auto* owner = application(args);
    // The exception from application() is already pending here, so no second one is thrown.
    if (!owner)
        return nullptr;
    auto* found = owner->find(text(args.GetIsolate(), args[1]));
    if (!found) {
        args.GetIsolate()->ThrowException(
            v8::Exception::Error(jsText(args.GetIsolate(), "no object " + text(args.GetIsolate(), args[1]))));
    }
    return found;
}

void install(const FunctionCallbackInfo<Value>& args)
{
    FakePhotoEditor::shared().install(text(args.GetIsolate(), args[0]), text(args.GetIsolate(), args[1]));
}

void setRunning(const FunctionCallbackInfo<Value>& args)
{
    // JavaScript truthiness decides: 0, "" and a missing argument give false, while the text
    // "false" gives true.
    if (auto* found = application(args))
        found->running = args[1]->BooleanValue(args.GetIsolate());
}

// Stores through put(), so the change isn't journalled and a refusal set with failWhen doesn't
// stop it.
void setValue(const FunctionCallbackInfo<Value>& args)
{
    Isolate* isolate = args.GetIsolate();
    auto* target = object(args);
    if (!target)
        return;
    const std::string key = text(isolate, args[2]);
    const Local<Value> value = args[3];
    if (value->IsBoolean()) {
        target->put(key, value->BooleanValue(isolate));
    } else if (value->IsNumber()) {
        const double number = value.As<v8::Number>()->Value();
        // JavaScript has one number type, so whole numbers are stored as long long: 2 and 2.0 both
        // become int 2, while 0.7 stays a double. The bound keeps the cast in range and sends
        // infinity to the double branch; NaN fails the first comparison and goes there too.
        if (number == std::trunc(number) && std::fabs(number) < 1e15)
            target->put(key, static_cast<long long>(number));
        else
            target->put(key, number);
    } else if (value->IsArray()) {
        const Local<Array> array = value.As<Array>();
        std::vector<std::string> texts;
        // Each element becomes text whatever its type, so [1, "a"] is stored as "1" and "a".
        for (uint32_t i = 0; i < array->Length(); ++i)
            texts.push_back(text(isolate, array->Get(isolate->GetCurrentContext(), i).ToLocalChecked()));
        target->put(key, texts);
    } else {
        // Whatever is left is converted to text, null and undefined included, as "null" and
        // "undefined".
        target->put(key, text(isolate, value));
    }
}

void value(const FunctionCallbackInfo<Value>& args)
{
    Isolate* isolate = args.GetIsolate();
    auto* target = object(args);
    if (!target)
        return;
    // Reads past the refusals. A key without a value yields the empty alternative, which matches
    // no branch below, so the script gets undefined.
    const olvanet::ScriptingValue stored = target->stored(text(isolate, args[2]));
    if (const auto* b = std::get_if<bool>(&stored))
        args.GetReturnValue().Set(*b);
    else if (const auto* i = std::get_if<long long>(&stored))
        args.GetReturnValue().Set(double(*i));
    else if (const auto* d = std::get_if<double>(&stored))
        args.GetReturnValue().Set(*d);
    else if (const auto* s = std::get_if<std::string>(&stored))
        args.GetReturnValue().Set(jsText(isolate, *s));
    else if (const auto* list = std::get_if<std::vector<std::string>>(&stored))
        args.GetReturnValue().Set(jsTexts(isolate, *list));
}

// The text must equal the exchange exactly. It stays in force for this application until install()
// replaces it or reset() drops it.
void failWhen(const FunctionCallbackInfo<Value>& args)
{
    if (auto* found = application(args))
        found->failWhen(text(args.GetIsolate(), args[1]));
}

// Returns a copy and leaves the journal in place, so a second call repeats the earlier lines,
// unlike takeLog.
void journal(const FunctionCallbackInfo<Value>& args)
{
    if (auto* found = application(args))
        args.GetReturnValue().Set(jsTexts(args.GetIsolate(), found->journal()));
}

// An unknown identifier gives 0 here instead of an exception.
void handlesHeld(const FunctionCallbackInfo<Value>& args)
{
    args.GetReturnValue().Set(
        double(FakePhotoEditor::shared().handlesHeld(text(args.GetIsolate(), args[0]))));
}

// Takes no bundle identifier, because one log list serves all applications.
void takeLog(const FunctionCallbackInfo<Value>& args)
{
    args.GetReturnValue().Set(jsTexts(args.GetIsolate(), FakePhotoEditor::takeLog()));
}

void reset(const FunctionCallbackInfo<Value>&)
{
    FakePhotoEditor::shared().reset();
}

// The add-on's own initialiser fills exports first, then fakeEditor is added to the same object,
// so a script gets both from one require. Check() ends the process if a property can't be set.
void InitFakeEditorModule(Local<Object> exports, Local<Value>, void*)
{
    OlvanetAddon::Init(exports);

    Isolate* isolate = exports->GetIsolate();
    const Local<Context> context = isolate->GetCurrentContext();
    const Local<Object> fakeEditor = Object::New(isolate);
    const std::pair<const char*, v8::FunctionCallback> functions[] = {
        {"install", install},   {"setRunning", setRunning},   {"setValue", setValue},
        {"value", value},       {"failWhen", failWhen},       {"journal", journal},
        {"handlesHeld", handlesHeld}, {"takeLog", takeLog}, {"reset", reset},
    };
    for (const auto& [name, callback] : functions) {
        fakeEditor->Set(context, jsText(isolate, name),
                        v8::Function::New(context, callback).ToLocalChecked())
            .Check();
    }
    exports->Set(context, jsText(isolate, "fakeEditor"), fakeEditor).Check();
}

} // namespace

NODE_MODULE(olvanet, InitFakeEditorModule)
