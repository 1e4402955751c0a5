import QtQuick 2.15
import QtQuick.Layouts 1.15
import "../scripts/brand.js" as Brand

// A title bar that opens into a content area, with an optional search field in the bar. The content
// exists only while the area is open.
ColumnLayout {
    id: root

    property alias searchable: searchBox.visible
    property string title
    property alias searchText: searchBox.searchText
    property alias sourceComponent: contentLoader.sourceComponent
    property alias searchBox: searchBox
    readonly property alias loaderItem: contentLoader.item
    property alias asynchronous: contentLoader.asynchronous
    property bool expanded: false
    property color accentColor: Brand.BLUE

    signal clicked()
    signal loaded()

    function setSearchState(searchState) {
        searchBox.state = searchState
        if (contentLoader.item)
            contentLoader.item.state = "searching"
    }

    function _followSearchState() {
        if (contentLoader.item)
            contentLoader.item.state = searchBox.state === "searching" ? "searching" : ""
    }

    spacing: 0
    state: expanded ? "expanded" : ""
    onExpandedChanged: {
        if (!expanded && searchBox.state !== "")
            searchBox.endSearch()
    }

    states: State {
        name: "expanded"
        PropertyChanges { target: titleBar; color: root.accentColor }
        PropertyChanges { target: titleText; color: "white" }
        PropertyChanges { target: titleArea; cursorShape: Qt.ArrowCursor }
        PropertyChanges { target: cornerCover; visible: true }
        PropertyChanges { target: contentFrame; visible: true; Layout.fillHeight: true }
    }

    Rectangle {
        id: titleBar
        objectName: "titleBar"
        Layout.fillWidth: true
        Layout.preferredHeight: 35
        color: "white"
        radius: 5
        border.width: 2
        border.color: root.accentColor

        Rectangle {
            id: cornerCover
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.height / 2
            color: parent.color
            visible: false
        }

        RowLayout {
            id: titleRow
            anchors.fill: parent
            spacing: 0

            Text {
                id: titleText
                objectName: "title"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.alignment: Qt.AlignVCenter
                visible: searchBox.state === ""
                textFormat: Text.PlainText
                text: root.title
                font.pixelSize: 20
                font.weight: titleArea.containsMouse || root.expanded ? Font.DemiBold : Font.Normal
                color: root.accentColor
                elide: Text.ElideRight

                MouseArea {
                    id: titleArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.clicked()
                }
            }

            SearchBox {
                id: searchBox
                objectName: "searchBox"
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                Layout.preferredWidth: state === "searching" ? titleRow.width : condensedWidth
                Layout.preferredHeight: titleBar.height - 4
                visible: false
                condensedWidth: 40
                expandedWidth: titleRow.width
                iconColor: "white"
                onStateChanged: root._followSearchState()
            }
        }
    }

    Rectangle {
        id: contentFrame
        objectName: "contentFrame"
        Layout.fillWidth: true
        Layout.preferredHeight: 0
        visible: false
        color: "transparent"
        radius: 5
        border.width: 2
        border.color: root.accentColor

        Loader {
            id: contentLoader
            anchors.fill: parent
            anchors.margins: 5
            clip: true
            active: root.expanded
            onLoaded: root.loaded()
        }
    }
}
