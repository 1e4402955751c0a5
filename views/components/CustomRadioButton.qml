import QtQuick 2.15
import QtQuick.Controls 1.4 as OlderControls
import QtQuick.Controls.Styles 1.4
import "../scripts/brand.js" as Brand

// A radio button of the older controls set, for forms that group choices with an ExclusiveGroup.
Rectangle {
    id: root

    property string labelText
    property OlderControls.ExclusiveGroup exclusiveGroup: null
    property int fontSize: 14
    property int labelSpacing: 15
    property alias checked: radio.checked

    height: 22
    width: radio.implicitWidth
    color: "transparent"

    OlderControls.RadioButton {
        id: radio
        anchors.verticalCenter: parent.verticalCenter
        exclusiveGroup: root.exclusiveGroup
        text: root.labelText
        activeFocusOnPress: false
        // A click on a checked button leaves it checked, also outside a group.
        onClicked: checked = true

        style: RadioButtonStyle {
            spacing: root.labelSpacing
            indicator: Rectangle {
                readonly property bool marked: control.pressed || control.checked
                implicitWidth: 20
                implicitHeight: 20
                radius: 10
                border.width: 1
                border.color: marked ? "#5481E3" : "#CCC"

                Rectangle {
                    anchors.centerIn: parent
                    width: 10
                    height: 10
                    radius: 5
                    color: "#5481E3"
                    visible: parent.marked
                }
            }
            label: Text {
                textFormat: Text.PlainText
                text: control.text
                font.family: "FontAwesome"
                font.pixelSize: root.fontSize
                color: Brand.BLUE
            }
        }
    }
}
