/*
 * Carries texts between std::string and the string suite's own type, checking the suite and the
 * needed function before each call. A failed creation leaves an Owned invalid, and a failed read
 * gives an empty string.
 */
#include "HostText.h"

#include <cstring>

namespace HostText {

Owned::Owned(ADOBESDK_StringSuite1* suite, const std::string& utf8)
    : mSuite(suite)
{
    if (mSuite && mSuite->AllocateFromUTF8)
        mCreated = mSuite->AllocateFromUTF8(reinterpret_cast<const ADOBESDK_UTF8Char*>(utf8.c_str()), &mText)
            == kADOBESDK_NoError;
}

// The slot counts as filled only after MarkFilled; without that call the destructor releases
// nothing.
Owned::Owned(ADOBESDK_StringSuite1* suite)
    : mSuite(suite)
{
}

Owned::~Owned()
{
    if (mCreated && mSuite && mSuite->DisposeString)
        mSuite->DisposeString(&mText);
}

std::string ToUtf8(ADOBESDK_StringSuite1* suite, const ADOBESDK_String* text)
{
    if (!suite || !suite->CopyToUTF8String || !text)
        return std::string();
    ADOBESDK_UTF8Char buffer[kBufferSize];
    std::memset(buffer, 0, sizeof buffer);
    uint32_t length = kBufferSize;
    if (suite->CopyToUTF8String(text, buffer, &length) != kADOBESDK_NoError)
        return std::string();
    buffer[kBufferSize - 1] = 0;
    return std::string(reinterpret_cast<const char*>(buffer));
}

} // namespace HostText
