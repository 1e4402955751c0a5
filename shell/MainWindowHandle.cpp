#include "shell/MainWindowHandle.h"

namespace {
MainWindowHandle* s_window = nullptr;
} // namespace

MainWindowHandle::~MainWindowHandle()
{
    // A window that goes away takes itself out, so that no caller reaches a destroyed one.
    if (s_window == this)
        s_window = nullptr;
}

MainWindowHandle* MainWindowHandle::instance()
{
    return s_window;
}

void MainWindowHandle::setInstance(MainWindowHandle* window)
{
    s_window = window;
}
