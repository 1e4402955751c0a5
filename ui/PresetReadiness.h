#pragma once

#include "ui/QuorvelWindow.h"

// Tray balloons and the heads-up display stay silent until the main view's profile file controller
// exists: it is created ready by the application view, so a built application view stands for it.
inline bool isPresetControllerReady()
{
    return QuorvelWindow::hasApplicationView();
}
