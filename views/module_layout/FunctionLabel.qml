import QtQuick 2.15
import QuorvelDefinitions 1.0
import "../scripts/brand.js" as Brand

// The assignment's label over its module, kept upright however the module is turned. Icon characters
// of the icon font and the texts between them are laid out as separate entries, two to a row.
Item {
    id: functionLabel

    property Assignment assignment
    readonly property string label: assignment
                                    ? (assignment.label !== "" ? assignment.label
                                                               : (assignment.autoLabel !== "" ? assignment.autoLabel : ""))
                                    : ""
    property bool previewModule: false
    property alias labelOpacity: background.opacity
    property int unitSize: 0
    property bool selected: false
    property real mainRotation: 0
    readonly property int iconRangeStart: 0xF000
    readonly property int iconRangeEnd: 0xF2FF
    readonly property bool highlighted: selected && !previewModule
    readonly property var entries: splitLabel(label)

    function isIcon(code) {
        return code >= iconRangeStart && code < iconRangeEnd
    }

    // [{text, icon}]: every icon character on its own, the trimmed texts between them.
    function splitLabel(text) {
        var result = []
        var run = ""
        for (var i = 0; i < text.length; ++i) {
            if (isIcon(text.charCodeAt(i))) {
                if (run.trim() !== "")
                    result.push({ "text": run.trim(), "icon": false })
                run = ""
                result.push({ "text": text.charAt(i), "icon": true })
            } else {
                run += text.charAt(i)
            }
        }
        if (run.trim() !== "")
            result.push({ "text": run.trim(), "icon": false })
        return result
    }

    Item {
        id: frame
        objectName: "labelFrame"
        readonly property bool upright: functionLabel.mainRotation === 0 || functionLabel.mainRotation === 180
        readonly property real textScale: width < functionLabel.unitSize ? 0.8 : 1
        anchors.centerIn: parent
        width: upright ? functionLabel.width : functionLabel.height
        height: upright ? functionLabel.height : functionLabel.width
        rotation: -functionLabel.mainRotation

        Rectangle {
            id: background
            objectName: "labelBackground"
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 5
            anchors.horizontalCenter: parent.horizontalCenter
            width: frame.width - 8
            height: Math.min(grid.implicitHeight + 50, frame.height)
            radius: 15
            clip: true
            visible: functionLabel.highlighted || functionLabel.label !== ""
            border.width: functionLabel.highlighted ? 5 : 1
            border.color: functionLabel.highlighted ? Brand.BLUE : "#aa000000"
            color: functionLabel.highlighted ? Brand.PINK : "#BB000000"

            Grid {
                id: grid
                anchors.centerIn: parent
                columns: 2
                columnSpacing: 12
                rowSpacing: 8

                Repeater {
                    model: functionLabel.entries

                    Text {
                        readonly property real widest: functionLabel.entries.length === 1
                                                       ? frame.width - 20 : (frame.width - 20 - grid.columnSpacing) / 2
                        width: Math.min(implicitWidth, widest)
                        textFormat: Text.PlainText
                        text: modelData.text
                        font.family: modelData.icon ? "FontAwesome" : Qt.application.font.family
                        font.pixelSize: (modelData.icon ? 64 : 54) * frame.textScale
                        color: functionLabel.previewModule ? "#dddddd" : (functionLabel.selected ? Brand.BLUE : "white")
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        elide: Text.ElideRight
                        maximumLineCount: 3
                    }
                }
            }
        }
    }
}
