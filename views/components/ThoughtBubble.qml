import QtQuick 2.15

// A hover tooltip for any control: it fills its parent and shows a dark bubble with a pointer toward
// the parent while the pointer is over it. Every mouse event passes on to the items below.
Item {
    id: root

    readonly property int alignTop: 0
    readonly property int alignBottom: 1
    readonly property int alignLeft: 2
    readonly property int alignRight: 3
    readonly property int alignTopLeft: 4
    readonly property int alignTopRight: 5
    readonly property int alignBottomLeft: 6
    readonly property int alignBottomRight: 7

    property int alignment: alignTop
    property int textPixelSize: 14
    property bool startVisible: false
    property int padding: 15
    property string text
    // Plain unless the text is ours and carries markup of its own.
    property int textFormat: Text.PlainText
    property int maxWidth: 200
    readonly property bool active: hoverArea.containsMouse
    readonly property bool _showing: text !== "" && (hoverArea.containsMouse || startVisible)

    signal mouseAreaEntered()
    signal mouseAreaExited()

    readonly property int _gap: 10
    readonly property bool _above: alignment === alignTop || alignment === alignTopLeft
                                   || alignment === alignTopRight
    readonly property bool _below: alignment === alignBottom || alignment === alignBottomLeft
                                   || alignment === alignBottomRight
    readonly property real _nubbinSide: padding / 1.5
    readonly property real _nubbinDiagonal: _nubbinSide * Math.SQRT2
    // Long texts wrap at maxWidth; the decision is taken once, when the bubble is made.
    property bool _wrapAtMaxWidth: false

    anchors.fill: parent
    Component.onCompleted: _wrapAtMaxWidth = text.length > 20

    MouseArea {
        id: hoverArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        propagateComposedEvents: true

        onPressed: mouse.accepted = false
        onReleased: mouse.accepted = false
        onClicked: mouse.accepted = false
        onDoubleClicked: mouse.accepted = false
        onPositionChanged: mouse.accepted = false
        onPressAndHold: mouse.accepted = false
        onEntered: root.mouseAreaEntered()
        onExited: {
            root.startVisible = false
            root.mouseAreaExited()
        }
    }

    Item {
        id: bubbleLayer
        objectName: "bubbleLayer"
        anchors.fill: parent
        opacity: root._showing ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation { duration: 100; easing.type: Easing.InOutQuad }
        }

        // The bubble is made the first time it shows: most tooltips of a page never do.
        LatchingLoader {
            anchors.fill: parent
            wanted: root._showing
            sourceComponent: Component {
                Item {
                    Rectangle {
                        id: bubble
                        objectName: "bubble"
                        color: "#333333"
                        radius: root.padding / 3
                        width: label.width + root.padding
                        height: label.height + root.padding
                        x: {
                            switch (root.alignment) {
                            case root.alignLeft: return -width - root._gap
                            case root.alignRight: return root.width + root._gap
                            case root.alignTopLeft:
                            case root.alignBottomLeft: return root.width - width
                            case root.alignTopRight:
                            case root.alignBottomRight: return 0
                            default: return (root.width - width) / 2
                            }
                        }
                        y: root._above ? -height - root._gap : root._below ? root.height + root._gap : root.height - height

                        Text {
                            id: label
                            objectName: "bubbleText"
                            x: root.padding / 2
                            y: root.padding / 2
                            width: root._wrapAtMaxWidth ? root.maxWidth : implicitWidth
                            textFormat: root.textFormat
                            text: root.text
                            color: "white"
                            font.family: "FontAwesome"
                            font.pixelSize: root.textPixelSize
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            lineHeight: 1.1
                        }
                    }

                    // Half of a square turned by 45 degrees: a triangle pointing at the parent.
                    Item {
                        id: nubbin
                        objectName: "nubbin"
                        readonly property bool vertical: root._above || root._below
                        clip: true
                        width: vertical ? root._nubbinDiagonal : root._nubbinDiagonal / 2
                        height: vertical ? root._nubbinDiagonal / 2 : root._nubbinDiagonal
                        x: {
                            switch (root.alignment) {
                            case root.alignLeft: return bubble.x + bubble.width
                            case root.alignRight: return bubble.x - width
                            case root.alignTopLeft:
                            case root.alignBottomLeft: return bubble.x + bubble.width - width - 2
                            case root.alignTopRight:
                            case root.alignBottomRight: return bubble.x + 2
                            default: return bubble.x + (bubble.width - width) / 2
                            }
                        }
                        y: root._above ? bubble.y + bubble.height
                                       : root._below ? bubble.y - height : (root.height - height) / 2

                        Rectangle {
                            color: bubble.color
                            width: root._nubbinSide
                            height: root._nubbinSide
                            rotation: 45
                            // The square's centre sits on the edge that touches the bubble.
                            x: (root.alignment === root.alignRight ? nubbin.width : root.alignment === root.alignLeft
                                                                                     ? 0 : nubbin.width / 2) - width / 2
                            y: (root._above ? 0 : root._below ? nubbin.height : nubbin.height / 2) - height / 2
                        }
                    }
                }
            }
        }
    }
}
