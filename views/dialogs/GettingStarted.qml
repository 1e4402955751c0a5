import QtQuick 2.15
import QtQuick.Dialogs 1.3
import ".."

// The tutorial of the first run, from the Help menu.
Dialog {
    id: root

    property bool isCleanedUp: false

    function cleanup() {
        if (isCleanedUp)
            return
        isCleanedUp = true
        close()
        _mainWindow.destroyObject(root)
    }

    title: qsTr("Getting Started")
    width: 625
    height: 450
    onVisibleChanged: {
        if (!visible)
            cleanup()
    }

    contentItem: Onboarding {
        objectName: "onboarding"
        implicitWidth: 625
        implicitHeight: 450
        tutorialOnly: true
        onCompleted: root.cleanup()

        // Whichever control holds the focus, Escape closes the tutorial.
        Shortcut {
            sequence: StandardKey.Cancel
            onActivated: root.cleanup()
        }
    }
}
