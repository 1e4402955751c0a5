import QtQuick 2.15
import QtQuick.Controls 2.15
import "../scripts/brand.js" as Brand

// A check box in the brand look: a rounded square with a check mark.
CheckBox {
    id: control

    property color color: enabled ? Brand.BLUE : Brand.GREY

    focusPolicy: Qt.NoFocus
    spacing: 5
    padding: 5
    font.pixelSize: 14

    indicator: Rectangle {
        implicitWidth: 20
        implicitHeight: 20
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: 5
        color: "transparent"
        border.width: 2
        border.color: control.color

        Text {
            objectName: "checkMark"
            anchors.centerIn: parent
            visible: control.checked
            text: "\uf00c"
            font.family: "FontAwesome"
            font.pixelSize: 14
            color: control.color
        }
    }

    // A label longer than the width the box is given wraps.
    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        text: control.text
        font: control.font
        color: control.color
    }
}
