#pragma once

#include "ControlSurfaceHostInterface.h"

#include <string>

// Host texts as the handlers use them. A host text made here is released only when the host really
// made it, and a host text read here goes through a zeroed buffer that is always terminated, so that a
// host which fills it short or not at all never makes us read past it.
namespace HostText {

constexpr uint32_t kBufferSize = 200;

// A host text made from UTF-8 and released when it goes out of scope.
class Owned
{
public:
    Owned(ADOBESDK_StringSuite1* suite, const std::string& utf8);
    // An empty slot for the host to fill (an out argument); released when it goes out of scope.
    explicit Owned(ADOBESDK_StringSuite1* suite);
    ~Owned();
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    bool IsValid() const { return mCreated; }
    ADOBESDK_String* Get() { return &mText; }
    const ADOBESDK_String* Get() const { return &mText; }
    // For out arguments: the host filled the slot, so it must be released.
    void MarkFilled() { mCreated = mText.opaque != nullptr; }

private:
    ADOBESDK_StringSuite1* mSuite;
    ADOBESDK_String mText{nullptr};
    bool mCreated = false;
};

// The text as UTF-8, read through a 200-byte buffer (string suite position 2); empty when it cannot be read.
std::string ToUtf8(ADOBESDK_StringSuite1* suite, const ADOBESDK_String* text);

} // namespace HostText
