import QtQuick 2.15
import QtQuick.Layouts 1.15
import "../components"
import "../module_layout"
import "../scripts/brand.js" as Brand

// The applications a new profile can take, as a grid of tiles with a search box and a toolbar.
Item {
    id: mainRect

    property int blockWidth: 200
    property int blockHeight: 200
    property int maxColumns: 8
    property int headerHeight: 60

    Shortcut {
        sequence: StandardKey.Find
        onActivated: search.startSearch()
    }

    MouseArea {
        anchors.fill: parent
        propagateComposedEvents: true
        onPressed: {
            grid.forceActiveFocus()
            mouse.accepted = false
        }
    }

    Component.onCompleted: {
        forceActiveFocus()
        // A new grid starts without the search text of an earlier one.
        search.endSearch()
        showGrid.start()
    }

    GridLayout {
        anchors.fill: parent
        columns: 2
        rowSpacing: 0
        columnSpacing: 0

        Item {
            Layout.columnSpan: 2
            Layout.fillWidth: true
            Layout.preferredHeight: mainRect.headerHeight
        }

        Item {
            id: gridArea
            Layout.fillWidth: true
            Layout.fillHeight: true

            GridView {
                id: grid
                objectName: "grid"
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.margins: 10
                width: Math.min(Math.floor((gridArea.width - mainRect.headerHeight) / mainRect.blockWidth)
                                * mainRect.blockWidth, mainRect.blockWidth * mainRect.maxColumns)
                cellWidth: mainRect.blockWidth
                cellHeight: mainRect.blockHeight
                snapMode: GridView.SnapToRow
                clip: true
                opacity: 0
                model: AppGridIconModel
                delegate: AppGridIcon {
                    tileApp: app
                    itemWidth: grid.cellWidth
                    itemHeight: grid.cellHeight
                    blockHeight: mainRect.blockHeight
                }

                NumberAnimation on opacity {
                    id: showGrid
                    running: false
                    from: 0
                    to: 1
                    duration: 100
                }
            }
        }

        Item {
            id: rightSpacer
            Layout.preferredWidth: 50
            Layout.fillHeight: true
        }
    }

    Rectangle {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: searchArea.height + 10
        gradient: Gradient {
            GradientStop { position: 0.2; color: "white" }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }

    Item {
        id: searchArea
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 10
        width: mainRect.width - toolbar.width - 20
        height: 40

        SearchBox {
            id: search
            objectName: "search"
            anchors.centerIn: parent
            height: parent.height
            expandedWidth: 500
            condensedWidth: height
            textSize: 15
            expandable: false
            color: "white"
            border.width: 1
            border.color: Brand.BLUE
            radius: 5
            onTextChanged: AppGridIconModel.searchString = text
        }
    }

    Column {
        id: toolbar
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        width: rightSpacer.width - 20
        spacing: 5

        ToolbarButton {
            objectName: "loadProfileButton"
            text: "\uf115"
            tooltipText: qsTr("Load Profile")
            onClickCallback: function() { _presetController.load() }
        }

        ToolbarButton {
            objectName: "updateOpenAppsButton"
            text: "\uf021"
            tooltipText: qsTr("Update Open Apps")
            onClickCallback: function() {
                AppModel.requestSecondary()
                showGrid.restart()
            }
        }
    }
}
