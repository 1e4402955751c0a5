#pragma once

// The application's main window as the shell sees it. The window lives above the shell; while it
// exists it registers itself here, so that the dock, the single-instance server and the signal
// handlers can reach it without knowing it. instance() is null before the window exists and once it
// has been deleted.
class MainWindowHandle
{
public:
    // Shows the window in front of the others (a click on the dock icon).
    virtual void bringToFront() = 0;
    // Closes the window and with it the application, whatever the close-to-tray preference says.
    virtual void forceClose() = 0;

    static MainWindowHandle* instance();
    static void setInstance(MainWindowHandle* window);

protected:
    ~MainWindowHandle();
};
