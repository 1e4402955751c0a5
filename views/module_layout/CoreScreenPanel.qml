import QtQuick 2.15

// The core's screen content: the bound profile's icon and title on a dark panel that stays upright
// when the core's screen is turned, and grows while the mouse is over the screen.
Rectangle {
    id: panel

    // The core item; its parent is the layout-view item, which declares the screen's rotation.
    property Item core
    property bool hovered: false

    readonly property var profile: controller ? controller.profile : null
    readonly property real screenRotation: core && core.parent && core.parent.rotationAngle !== undefined
                                           ? core.parent.rotationAngle : 0

    // A click on the screen opens the profile-icon editor for the tab's title.
    function editProfileIcon() {
        if (typeof _presetController !== "undefined" && _presetController
                && typeof tabController !== "undefined" && tabController)
            _presetController.customizeProfileIcon(tabController.getTabTitle())
    }

    objectName: "screenPanel"
    anchors.centerIn: parent
    width: hovered ? 300 : 280
    height: width
    rotation: -screenRotation
    color: "#aa000000"

    Image {
        objectName: "profileIcon"
        anchors.fill: parent
        anchors.leftMargin: 50
        anchors.rightMargin: 50
        anchors.topMargin: 20
        anchors.bottomMargin: 80
        source: panel.profile ? panel.profile.iconUrl : ""
        asynchronous: true
        fillMode: Image.PreserveAspectFit
        antialiasing: true
        smooth: true
        mipmap: true
    }

    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 15
        height: 50

        Text {
            objectName: "profileTitle"
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            textFormat: Text.PlainText
            text: panel.profile ? panel.profile.title : ""
            font.pixelSize: 45
            color: "#FFF"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }
}
