import QtQuick 2.15

// Makes an item blink eight times after a pause; it always ends fully opaque.
SequentialAnimation {
    id: root

    property Item flashTarget
    property int flashDuration: 300

    PauseAnimation { duration: root.flashDuration }

    SequentialAnimation {
        loops: 8
        NumberAnimation { target: root.flashTarget; property: "opacity"; from: 1; to: 0; duration: root.flashDuration }
        NumberAnimation { target: root.flashTarget; property: "opacity"; from: 0; to: 1; duration: root.flashDuration }
    }
}
