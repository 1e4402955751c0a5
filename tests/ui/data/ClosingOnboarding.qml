import QtQuick 2.15

// An onboarding view whose creation closes the main window twice, as a user could while the
// window is still being built.
Item {
    Component.onCompleted: {
        _mainWindow.close()
        _mainWindow.close()
    }
}
