import QtQuick 2.15
import QuorvelDefinitions 1.0

// The floating preview: the active profile's kit, small, on a dark pane.
Rectangle {
    id: root
    objectName: "previewLayoutViewWindow"

    readonly property real mainScale: {
        var mw = Math.min(width - 100, wrapper.width - 40)
        var mh = Math.min(height - 100, wrapper.height - 100)
        if (layout.width <= 0 || layout.height <= 0)
            return 0.3
        return Math.min(Math.min(mw / layout.width, 0.3), Math.min(mh / layout.height, 0.3))
    }

    color: "#dd2d2d2d"
    radius: 1
    anchors.fill: parent

    Item {
        id: wrapper
        objectName: "previewLayoutWrapper"
        anchors.centerIn: parent

        Item {
            id: layout
            objectName: "previewLayoutView"

            property string tabTitle: ""
            property bool isEmpty: true
            property int rotationAngle: QuorvelLayout.rotation

            // The controller sizes this item and the wrapper to the kit's bounding box.
            anchors.centerIn: parent
            visible: true
            scale: root.mainScale

            LayoutViewController {
                objectName: "previewLayoutViewController"
                profileId: ProfileModel.activeProfileId
                isPreview: true
            }
        }
    }
}
