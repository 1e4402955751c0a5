import QtQuick 2.15

// An icon that resets something when clicked and turns once to show it did.
Rectangle {
    id: root

    property string title: qsTr("Reset to Default")
    property string icon: "\uf0e2"
    property bool reverseRotation: false
    property var onClickCallback: function() {}

    width: glyph.implicitWidth
    height: glyph.implicitHeight
    color: "transparent"

    Text {
        id: glyph
        textFormat: Text.PlainText
        text: root.icon
        font.family: "FontAwesome"
        font.pixelSize: 16
        color: "#666"
    }

    TooltipArea {
        anchors.fill: parent
        text: root.title
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            root.onClickCallback()
            spin.restart()
        }
    }

    RotationAnimation {
        id: spin
        objectName: "spin"
        target: root
        from: root.reverseRotation ? 0 : 360
        to: root.reverseRotation ? 360 : 0
        duration: 250
        direction: RotationAnimation.Numerical
    }
}
