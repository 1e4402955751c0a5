import QtQuick 2.15
import "../scripts/brand.js" as Brand

// A search field that opens from its icon and closes with its close icon or Escape.
Rectangle {
    id: root

    readonly property bool hasInputFocus: input.activeFocus
    property alias searchText: input.text
    property int textSize: 14
    property int condensedWidth: 50
    property int expandedWidth: 300
    property color iconColor: Brand.BLUE
    property bool expandable: true

    signal textChanged(string text)

    // While the search ends the cleared text is announced once, by endSearch itself.
    property bool _ending: false

    function startSearch() {
        state = "searching"
        input.forceActiveFocus()
    }

    function endSearch() {
        state = ""
        _ending = true
        input.text = ""
        _ending = false
        root.textChanged("")
        input.focus = false
    }

    color: "transparent"
    width: expandable ? condensedWidth : expandedWidth

    states: State {
        name: "searching"
        PropertyChanges { target: root; width: root.expandedWidth }
        PropertyChanges { target: input; visible: true }
    }

    // The row clips, not the box: the search icon's tooltip lies outside the box.
    Item {
        anchors.fill: parent
        clip: true

        Row {
            height: parent.height

            Item {
                id: searchIcon
                objectName: "searchIcon"
                width: root.condensedWidth
                height: parent.height

                Text {
                    anchors.centerIn: parent
                    text: "\uf002"
                    font.family: "FontAwesome"
                    font.pixelSize: searchBubble.active ? root.textSize + 3 : root.textSize
                    color: root.iconColor
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        if (root.state === "")
                            root.startSearch()
                    }
                }
            }

            Item {
                width: Math.max(0, Math.min(root.width, root.expandedWidth) - 2 * root.condensedWidth)
                height: parent.height

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.IBeamCursor
                    onClicked: root.startSearch()
                }

                TextInput {
                    id: input
                    objectName: "input"
                    anchors.fill: parent
                    visible: !root.expandable
                    verticalAlignment: TextInput.AlignVCenter
                    font.pixelSize: 14
                    color: root.iconColor
                    selectByMouse: true
                    clip: true
                    onTextChanged: {
                        if (!root._ending)
                            root.textChanged(text)
                    }
                    Keys.onEscapePressed: {
                        root.endSearch()
                        event.accepted = true
                    }

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: input.text === ""
                        text: qsTr("Search")
                        font.pixelSize: 14
                        color: Brand.GREY
                    }
                }
            }

            Item {
                id: closeIcon
                objectName: "closeIcon"
                width: root.condensedWidth
                height: parent.height
                visible: input.visible

                Text {
                    anchors.centerIn: parent
                    text: "\uf00d"
                    font.family: "FontAwesome"
                    font.pixelSize: closeArea.containsMouse ? root.textSize + 3 : root.textSize
                    color: root.iconColor
                }
                MouseArea {
                    id: closeArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.endSearch()
                }
            }
        }
    }

    ThoughtBubble {
        id: searchBubble
        anchors.fill: undefined
        width: searchIcon.width
        height: searchIcon.height
        text: qsTr("Search")
        alignment: alignLeft
    }
}
