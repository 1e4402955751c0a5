import QtQuick 2.15
import QuorvelDefinitions 1.0
import Vellacor.styles.theme 1.0

// The toasts on show, drawn as boxes one under the other. Every tab holds one of these lists; each
// mirrors the one toastController, so a toast closed in one tab is gone from all of them.
ListView {
    id: root

    interactive: false
    spacing: 10
    z: 1000
    model: ListModel { id: toasts }

    function _append(id, message, type) {
        toasts.append({ "toastId": id, "message": message, "type": type })
    }

    function _stateOf(type) {
        switch (type) {
        case ToastController.SUCCESS: return "success"
        case ToastController.FAILURE: return "failure"
        default: return "info"
        }
    }

    FontLoader {
        source: "qrc:/fonts/fontawesome-webfont.ttf"
    }

    Component.onCompleted: {
        var count = toastController.toastCount()
        for (var i = 0; i < count; ++i) {
            var toast = toastController.getToast(i)
            if (toast.id !== "")
                _append(toast.id, toast.message, toast.type)
        }
    }

    Connections {
        target: toastController
        function onToastAdded(id, message, type) {
            root._append(id, message, type)
        }
        function onToastRemoved(id) {
            for (var i = 0; i < toasts.count; ++i) {
                if (toasts.get(i).toastId === id) {
                    toasts.remove(i)
                    return
                }
            }
            console.warn("Failed to remove toast...")
        }
    }

    delegate: Rectangle {
        id: toast

        readonly property string toastId: model.toastId

        width: ListView.view.width
        // The message starts 15 below the top edge; the box keeps that room around it.
        height: Math.max(content.y + content.height, 30)
        color: Theme.background.standard
        border.width: 3
        border.color: Theme.vellacorBlue
        radius: 5
        state: root._stateOf(model.type)

        states: [
            State {
                name: "success"
                PropertyChanges { target: indicator; text: "\uf00c"; color: Theme.status.success }
            },
            State {
                name: "failure"
                PropertyChanges { target: indicator; text: "\uf071"; color: Theme.status.error }
            },
            State {
                name: "info"
                PropertyChanges { target: indicator; text: "\uf05a"; color: Theme.vellacorBlue }
            }
        ]

        Text {
            id: indicator
            objectName: "indicator"
            x: 15
            y: 15
            font.family: "FontAwesome"
            font.pixelSize: 20
        }

        Text {
            objectName: "closeMark"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: 15
            anchors.rightMargin: 15
            text: "\uf00d"
            font.family: "FontAwesome"
            font.pixelSize: 20
            color: Theme.vellacorBlue
            opacity: closeArea.containsMouse ? 0.6 : 1
        }

        MouseArea {
            id: closeArea
            objectName: "closeArea"
            anchors.top: parent.top
            anchors.right: parent.right
            width: 50
            height: 50
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: toastController.removeToast(toast.toastId)
        }

        Column {
            id: content
            x: 50
            y: 15
            width: toast.width - 100

            Text {
                objectName: "message"
                width: parent.width
                text: model.message
                textFormat: Text.RichText
                font.pixelSize: 15
                wrapMode: Text.WordWrap
                lineHeight: 1.2
                color: Theme.vellacorBlue
                onLinkActivated: {
                    // The toast stays: the update is still to be had after a look at it.
                    if (link === "vellacorUpdatesPage")
                        _mainWindow.openVellacorUpdatesPage()
                }

                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.NoButton
                    cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
                }
            }

            Item {
                width: 1
                height: 10
            }
        }
    }
}
