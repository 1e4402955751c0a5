#pragma once

#include "ControlSurfaceHostInterface.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class LumetriCommand;
class QuorvelControlSurface;

// "L//" messages: the host's colour panel, driven by the names of the table `commands`.
namespace QuorvelLumetriFunctions {

// The colour panel's whole vocabulary: 47 parameters and 16 menu toggles, built when the library is
// loaded and only read afterwards.
extern const std::map<std::string, std::unique_ptr<const LumetriCommand>> commands;

void ProcessEvent(QuorvelControlSurface* surface, ADOBESDK_StringSuite1* stringSuite, std::vector<std::string>& fields);

void UpdateLumetriDial(ADOBESDK_ControlSurfaceHostLumetri* lumetri, ADOBESDK_ControlSurfaceHostLumetriSuite1* suite,
                       ADOBESDK_StringSuite1* stringSuite, int index, const std::vector<std::string>& fields, float step,
                       float minimum, float maximum);
void UpdateLumetriSlider(ADOBESDK_ControlSurfaceHostLumetri* lumetri, ADOBESDK_ControlSurfaceHostLumetriSuite1* suite,
                         ADOBESDK_StringSuite1* stringSuite, int index, const std::vector<std::string>& fields,
                         float minimum, float maximum);
void ChangeMenuValue(ADOBESDK_ControlSurfaceHostLumetri* lumetri, ADOBESDK_ControlSurfaceHostLumetriSuite1* suite,
                     ADOBESDK_StringSuite1* stringSuite, int index, const std::vector<std::string>& fields);
void ChangeColorWheelPos(ADOBESDK_ControlSurfaceHostLumetri* lumetri, ADOBESDK_ControlSurfaceHostLumetriSuite1* suite,
                         ADOBESDK_StringSuite1* stringSuite, int firstIndex, int secondIndex, bool radiusMode,
                         const std::vector<std::string>& fields);
std::string AdobeStringToStdString(ADOBESDK_StringSuite1* stringSuite, ADOBESDK_String& text);
void openLumetriPanel(ADOBESDK_ControlSurfaceHostCommand* commandRef, ADOBESDK_ControlSurfaceHostCommandSuite1* commandSuite,
                      ADOBESDK_StringSuite1* stringSuite);

// The numbers a dial or slider message brings must be finite, and a range must not be reversed.
bool IsUsableRange(float minimum, float maximum);
bool DialFieldsUsable(const std::vector<std::string>& fields);
bool SliderFieldsUsable(const std::vector<std::string>& fields);

} // namespace QuorvelLumetriFunctions
