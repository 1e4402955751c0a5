// Olvanet, the photo-editor add-on of the service's script runtime. The module record below is
// registered by the file's static initialiser as soon as the runtime loads the file; it carries the
// module version of the runtime headers it was built with, which the runtime checks before InitAll.

#include "OlvanetAddon.h"

#include <node.h>

namespace {

void InitAll(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/, void* /*priv*/)
{
    OlvanetAddon::Init(exports);
}

} // namespace

NODE_MODULE(olvanet, InitAll)
