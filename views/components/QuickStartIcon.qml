import QtQuick 2.15
import "../scripts/brand.js" as Brand

// The card of one quick-start profile; a click loads the profile into a new tab.
Rectangle {
    id: root

    // The quick-start profile: title, numAssignments, tags, notes, location.
    property var profile: typeof modelData !== "undefined" ? modelData : ({})

    function _count(kind) {
        var counts = profile && profile.numAssignments ? profile.numAssignments : {}
        return counts[kind] !== undefined ? counts[kind] : 0
    }

    // The card's lines are styled text; the profile's own values in them are shown as written.
    function _escaped(text) {
        return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                           .replace(/"/g, "&quot;")
    }

    function _modes() {
        var tags = profile && profile.tags ? profile.tags : []
        return tags.length > 0 ? tags.join(", ") : qsTr("Not Tagged")
    }

    border.width: 1
    border.color: Brand.BLUE
    radius: 5

    Column {
        id: texts
        width: root.width - 10
        spacing: 10

        Text {
            objectName: "title"
            width: parent.width - 20
            x: 10
            topPadding: 10
            bottomPadding: -5
            textFormat: Text.PlainText
            text: root.profile.title !== undefined ? root.profile.title : ""
            font.pixelSize: 20
            color: Brand.BLUE
            wrapMode: Text.Wrap
        }

        Rectangle {
            width: parent.width
            height: 2
            color: Brand.GREY
        }

        Repeater {
            model: [
                qsTr("<b>Dials:</b> %1").arg(root._escaped(root._count("dial"))),
                qsTr("<b>Sliders:</b> %1").arg(root._escaped(root._count("slider"))),
                qsTr("<b>Keys:</b> %1").arg(root._escaped(root._count("button"))),
                qsTr("<b>Rotunels:</b> %1").arg(root._escaped(root._count("rotunel"))),
                qsTr("<b>Modes:</b> %1").arg(root._escaped(root._modes())),
                qsTr("<b>Notes:</b> %1").arg(root._escaped(root.profile.notes !== undefined ? root.profile.notes : ""))
            ]

            Text {
                objectName: "line" + index
                x: 10
                width: texts.width - 10
                topPadding: index >= 4 ? 5 : 0
                text: modelData
                textFormat: Text.StyledText
                font.pixelSize: 14
                color: Brand.BLUE
                wrapMode: index === 5 ? Text.Wrap : Text.NoWrap
                elide: index === 5 ? Text.ElideNone : Text.ElideRight
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: _presetController.load(root.profile.location, false, false, true)
    }
}
