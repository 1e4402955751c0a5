import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import QtQuick.Layouts 1.15
import "../components"
import "../scripts/brand.js" as Brand

// Offers the quick-start profiles when a new profile is made.
Dialog {
    id: root

    property string appKey: ""
    property bool isCleanedUp: false

    function cleanup() {
        if (isCleanedUp)
            return
        isCleanedUp = true
        close()
        _mainWindow.destroyObject(root)
    }

    function choose(show) {
        _userPreferences.setShowQuickStart(show)
        if (rememberBox.checked)
            _userPreferences.setRememberShowQuick(true)
        cleanup()
    }

    title: "Use Quick Start Profiles?"
    width: 400
    height: 300
    onVisibleChanged: {
        if (!visible)
            cleanup()
    }

    contentItem: Item {
        implicitWidth: 400
        implicitHeight: 300
        Rectangle {
            anchors.fill: parent
            anchors.margins: 10
            border.width: 2
            border.color: Brand.BLUE
            radius: 5
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 10
                spacing: 10
                Text {
                    objectName: "heading"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "Browse Pre-Built Vellacor Profiles"
                    font.bold: true
                    font.pixelSize: 20
                    color: Brand.BLUE
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    font.pixelSize: 14
                    text: "Explore a library of pre-assigned profiles based on your console size."
                }
                CustomButton {
                    objectName: "yesButton"
                    Layout.fillWidth: true
                    Layout.leftMargin: 80
                    Layout.rightMargin: 80
                    text: "Yeah, absolutely!"
                    onClicked: root.choose(true)
                }
                CustomButton {
                    objectName: "noButton"
                    Layout.fillWidth: true
                    Layout.leftMargin: 80
                    Layout.rightMargin: 80
                    text: "No thanks!"
                    onClicked: root.choose(false)
                }
                CustomCheckBox {
                    id: rememberBox
                    objectName: "rememberBox"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Remember my choice"
                }
            }
        }
    }
}
