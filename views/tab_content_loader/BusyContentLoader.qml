import QtQuick 2.15
import "../components"

// The page of the loading tab, shown until the service's first profiles arrive.
Rectangle {
    id: mainRect

    visible: true

    CustomBusyIndicator {
        objectName: "busyIndicator"
        anchors.centerIn: parent
    }

    ToastMessages {
        id: toastMessages
        anchors.fill: parent
        anchors.margins: 50
        anchors.topMargin: 20
        anchors.rightMargin: 100
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 100
    }
}
