import QtQuick 2.15
import QtQuick.Controls 2.15

// About a second of progress before the application view replaces the onboarding.
Page {
    id: root

    property alias running: timer.running

    signal completed()

    background: Rectangle { color: "white" }

    Column {
        anchors.centerIn: parent
        spacing: 30
        Item {
            width: 120
            height: 120
            anchors.horizontalCenter: parent.horizontalCenter
            Image {
                anchors.centerIn: parent
                width: 120
                source: "qrc:/img/app_logo.png"
                sourceSize.width: 240
                fillMode: Image.PreserveAspectFit
            }
        }
        ProgressBar {
            id: bar
            objectName: "progress"
            from: 0
            to: 100
            value: 0
        }
    }

    Timer {
        id: timer
        interval: 10
        repeat: true
        running: true
        onTriggered: {
            bar.value += 1
            if (bar.value >= 100) {
                stop()
                root.completed()
            }
        }
    }
}
