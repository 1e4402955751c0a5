import QtQuick 2.15
import QtQuick.Window 2.15
import QuorvelDefinitions 1.0

// The live layout view of the active profile, scaled to fit the window.
Window {
    id: window
    width: 900
    height: 700
    visible: true
    color: "#f0f0f0"
    title: "Vellacor layout view"

    Item {
        id: layoutView
        objectName: "layoutView"

        property bool isEmpty: true
        property int rotationAngle: QuorvelLayout.rotation

        anchors.centerIn: parent
        scale: width > 0 && height > 0 ? Math.min((window.width - 80) / width, (window.height - 120) / height) : 1

        LayoutViewController {
            id: controller
            profileId: ProfileModel.activeProfileId
            // A newly bound profile draws at once when it is the active one.
            onProfileChanged: {
                isActive = false
                isActive = true
            }
        }
    }

    Text {
        anchors.centerIn: parent
        visible: layoutView.isEmpty
        text: "Connect your console"
        font.pixelSize: 24
        color: "#1a2456"
    }
}
