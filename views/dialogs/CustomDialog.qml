import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import "../components"

// A message with a Close button: the main window's information dialog and its module-type notice.
Dialog {
    id: root

    property alias titleMessage: root.title
    property string messageText: ""
    property bool isCleanedUp: false
    property bool isDeviceErrorDialog: false

    function dismiss() {
        if (isCleanedUp)
            return
        isCleanedUp = true
        if (isDeviceErrorDialog)
            _mainWindow.setDeviceErrorDialogClosed()
        close()
        _mainWindow.destroyObject(root)
    }

    title: ""
    width: 620
    height: 150
    onVisibleChanged: {
        if (!visible)
            dismiss()
    }

    contentItem: Rectangle {
        implicitWidth: 620
        implicitHeight: 150
        color: "white"
        focus: true
        Keys.onReturnPressed: root.dismiss()
        Keys.onEnterPressed: root.dismiss()
        Keys.onEscapePressed: root.dismiss()

        FontLoader { source: "qrc:/fonts/fontawesome-webfont.ttf" }

        Text {
            objectName: "message"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: closeButton.top
            anchors.margins: 10
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            font.family: "FontAwesome"
            font.pixelSize: 14
            textFormat: Text.PlainText
            text: root.messageText
        }
        CustomButton {
            id: closeButton
            objectName: "closeButton"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 5
            text: qsTr("Close")
            onClicked: root.dismiss()
        }
    }
}
