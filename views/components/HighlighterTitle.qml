import QtQuick 2.15
import QtQuick.Controls 2.15
import "../scripts/brand.js" as Brand

// A tab-like text button that marks its checked state with a pink bar under the text.
Button {
    id: control

    property alias backgroundItem: bar
    property alias textItem: label
    property alias mouseArea: area
    // Disabling goes through the text, so that the button keeps its pointer handling and can refuse
    // clicks itself.
    property alias enabled: label.enabled

    padding: 5
    font.pixelSize: 14

    state: !label.enabled ? "disabled" : checked ? "checked" : ""

    // A disabled title drops its checked state and cannot be checked again until it is enabled.
    onCheckedChanged: {
        if (checked && !label.enabled)
            checked = false
    }

    contentItem: Item {
        Text {
            id: label
            objectName: "label"
            property bool hovered: false
            // The padding puts the text 5 from the button's left edge; the bar reaches 5 beyond it on
            // both sides.
            width: parent.width
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: control.text
            font.pixelSize: 14
            font.weight: control.checked || hovered ? Font.DemiBold : Font.Normal
            color: control.state === "disabled" ? Brand.GREY : Brand.BLUE
            elide: Text.ElideRight
            onEnabledChanged: {
                if (!enabled)
                    control.checked = false
            }
        }
    }

    background: Item {
        Rectangle {
            id: bar
            objectName: "bar"
            x: 0
            y: control.height / 2
            width: 0
            height: control.height / 3
            color: Brand.PINK
        }
    }

    states: [
        State {
            name: "checked"
            PropertyChanges { target: bar; width: label.contentWidth + 10 }
        },
        State {
            name: "disabled"
            PropertyChanges { target: bar; width: 0 }
        }
    ]

    transitions: Transition {
        from: ""
        to: "checked"
        reversible: true
        NumberAnimation { target: bar; property: "width" }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onContainsMouseChanged: label.hovered = containsMouse
        onClicked: {
            if (label.enabled)
                control.clicked()
        }
    }
}
