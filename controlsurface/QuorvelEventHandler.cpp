/*
 * Routes text messages by a three-character prefix. ProcessMessage compares the prefix, has
 * ParseCommand cut the remainder at each double slash, and passes the fields to the matching
 * family's ProcessEvent; an unknown prefix is only logged. The surface and string suite are
 * borrowed, and nothing is kept between messages.
 */
#include "QuorvelEventHandler.h"

#include "QuorvelCommandFunctions.h"
#include "QuorvelLogger.h"
#include "QuorvelLumetriFunctions.h"
#include "QuorvelMarkerFunctions.h"
#include "QuorvelMixerFunctions.h"
#include "QuorvelTransportFunctions.h"

#include <algorithm>

namespace {
const char kTransportPrefix[] = "T//";
const char kCommandPrefix[] = "C//";
const char kMixerPrefix[] = "M//";
const char kMarkerPrefix[] = "K//";
const char kLumetriPrefix[] = "L//";
// Every prefix must have this length, since both the comparison and the cut in ProcessMessage rely
// on it.
constexpr size_t kPrefixLength = 3;
const char kFieldSeparator[] = "//";
}

QuorvelEventHandler::QuorvelEventHandler(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite)
    : mControlSurface(surface)
    , mStringSuite(stringSuite)
{
}

void QuorvelEventHandler::ProcessMessage(std::string message)
{
    // A message shorter than the prefix compares unequal, so the substr call below runs only when
    // there are at least three characters to skip.
    const auto begins = [&message](const char* prefix) { return message.compare(0, kPrefixLength, prefix) == 0; };
    std::vector<std::string> fields;
    const auto split = [&]() { ParseCommand(message.substr(kPrefixLength), fields); };

    if (begins(kTransportPrefix)) {
        split();
        QuorvelTransportFunctions::ProcessEvent(mControlSurface, mStringSuite, fields);
    } else if (begins(kCommandPrefix)) {
        split();
        QuorvelCommandFunctions::ProcessEvent(mControlSurface, mStringSuite, fields);
    } else if (begins(kMixerPrefix)) {
        split();
        QuorvelMixerFunctions::ProcessEvent(mControlSurface, mStringSuite, fields);
    } else if (begins(kMarkerPrefix)) {
        split();
        QuorvelMarkerFunctions::ProcessEvent(mControlSurface, fields);
    } else if (begins(kLumetriPrefix)) {
        split();
        QuorvelLumetriFunctions::ProcessEvent(mControlSurface, mStringSuite, fields);
    } else {
        QuorvelLogger::Log("Message not recognized: " + message, true);
    }
}

bool QuorvelEventHandler::HasKnownPrefix(const char* text, size_t length)
{
    // Checked first because the text is given by length and need not end in a null character.
    if (length < kPrefixLength)
        return false;
    for (const char* prefix : {kTransportPrefix, kCommandPrefix, kMixerPrefix, kMarkerPrefix, kLumetriPrefix})
        if (std::equal(prefix, prefix + kPrefixLength, text))
            return true;
    return false;
}

// Appends to fields without clearing them. Empty fields are kept, so positions stay fixed:
// "1//2////5" gives "1", "2", "" and "5", and an empty text gives one empty field.
void QuorvelEventHandler::ParseCommand(std::string text, std::vector<std::string>& fields)
{
    size_t position = 0;
    for (;;) {
        const size_t separator = text.find(kFieldSeparator, position);
        if (separator == std::string::npos) {
            fields.push_back(text.substr(position));
            return;
        }
        fields.push_back(text.substr(position, separator - position));
        position = separator + 2;
    }
}
