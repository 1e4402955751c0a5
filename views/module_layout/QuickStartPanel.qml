import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "../components"
import "../scripts/addresses.js" as Addresses
import "../scripts/brand.js" as Brand

// The quick-start profiles of the tab's application, narrowed by module counts and a search.
Rectangle {
    id: root

    property var app: tabProfile.app
    property int expandedHeight: 500
    property int bordersWidth: 2
    property var filters: tabProfile.app ? tabProfile.app.filters : null

    // The count boxes: per column, its filter key, the list it reads and its boxes.
    readonly property var countColumns: [
        { "header": qsTr("Dials"), "key": "dial", "list": "dials", "boxes": root.standardBoxes },
        { "header": qsTr("Sliders"), "key": "slider", "list": "sliders", "boxes": root.standardBoxes },
        { "header": qsTr("Keys"), "key": "button", "list": "keys", "boxes": root.standardBoxes },
        { "header": qsTr("Rotunels"), "key": "rotunel", "list": "rotunels", "boxes": [
            { "label": "0", "counts": [0] }, { "label": "1", "counts": [1] }, { "label": "2", "counts": [2] },
            { "label": "3+", "counts": [3], "open": true }] }
    ]
    readonly property var standardBoxes: [
        { "label": "0", "counts": [0] }, { "label": "1-3", "counts": [1, 2, 3] },
        { "label": "4-6", "counts": [4, 5, 6] }, { "label": "7+", "counts": [7], "open": true }
    ]

    // Whether a box starts checked: the accepted counts hold all of its counts, or, for an open-ended
    // box, the accepted list is a single count beyond its first.
    function boxChecked(column, box) {
        var accepted = filters ? (filters[column.list] || []) : []
        var all = box.counts.every(function(count) { return accepted.indexOf(count) !== -1 })
        return all || (box.open === true && accepted.length === 1 && accepted[0] > box.counts[0])
    }

    function setCounts(key, counts, checked) {
        if (!filters)
            return
        var valid = filters.validNums || {}
        var list = (valid[key] || []).slice()
        counts.forEach(function(count) {
            var at = list.indexOf(count)
            if (checked && at === -1)
                list.push(count)
            else if (!checked && at !== -1)
                list.splice(at, 1)
        })
        valid[key] = list
        filters.validNums = valid
    }

    color: "white"
    border.width: bordersWidth
    border.color: Brand.BLUE
    radius: 5
    clip: true
    height: 0

    states: State {
        name: "expanded"
        PropertyChanges { target: root; height: root.expandedHeight }
    }
    transitions: Transition {
        NumberAnimation { property: "height"; duration: 300; easing.type: Easing.InOutQuad }
    }

    Component.onCompleted: forceActiveFocus()

    // Clicks on the panel never reach the modules behind it.
    MouseArea {
        anchors.fill: parent
    }

    // The filters and the profiles are made when the panel first opens: most pages show it closed.
    LatchingLoader {
        id: content
        anchors.fill: parent
        anchors.margins: 10
        wanted: root.state === "expanded" || root.height > 0
        sourceComponent: contentComponent
    }

    Component {
        id: contentComponent

        Item {
            Shortcut {
                sequence: StandardKey.Find
                enabled: root.height > 0
                onActivated: searchBox.startSearch()
            }

            GridLayout {
                anchors.fill: parent
                columns: 3
                columnSpacing: 10

                ScrollView {
                    id: filterArea
                    // As wide as its longest headers (German ones are), and scrolled when the panel is narrower.
                    Layout.maximumWidth: Math.max(400, filterGrid.implicitWidth + 20)
                    Layout.preferredWidth: filterGrid.implicitWidth + 20
                    Layout.fillHeight: true
                    padding: 10
                    clip: true

                    ColumnLayout {
                        Text {
                            text: qsTr("# of Assignments")
                            font.pixelSize: 20
                            font.weight: Font.DemiBold
                            color: Brand.BLUE
                        }
                        GridLayout {
                            id: filterGrid
                            columns: 4
                            columnSpacing: 10
                            rowSpacing: 10
                            Repeater {
                                model: root.countColumns
                                ColumnLayout {
                                    Layout.alignment: Qt.AlignTop
                                    spacing: 10
                                    property var column: modelData
                                    Text {
                                        textFormat: Text.PlainText
                                        text: modelData.header
                                        font.pixelSize: 20
                                        color: Brand.BLUE
                                    }
                                    Repeater {
                                        model: modelData.boxes
                                        CustomCheckBox {
                                            id: box
                                            objectName: "count_" + parent.column.key + "_" + modelData.label
                                            text: modelData.label
                                            Component.onCompleted: checked = root.boxChecked(parent.column, modelData)
                                            onToggled: root.setCounts(parent.column.key, modelData.counts, checked)
                                            Connections {
                                                target: root.filters
                                                ignoreUnknownSignals: true
                                                function onModuleNumsCleared() { box.checked = false }
                                            }
                                        }
                                    }
                                }
                            }
                        }
                        CustomButton {
                            objectName: "clearFiltersButton"
                            text: qsTr("Clear")
                            onClicked: if (root.filters) root.filters.clearValidNums()
                        }
                    }
                }

                ColumnLayout {
                    Layout.columnSpan: 2
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumWidth: 230
                    Layout.minimumHeight: filterArea.implicitHeight + 10

                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: qsTr("%1 Profiles").arg(root.app ? root.app.name : "")
                            font.pixelSize: 20
                            color: Brand.BLUE
                            elide: Text.ElideRight
                        }
                        Row {
                            spacing: 5
                            ToolbarButton {
                                text: "\uf25e"
                                inverseColors: true
                                tooltipText: qsTr("Go to Community Profiles")
                                tooltipAnchor: tooltip.alignBottom
                                onClickCallback: function() { Qt.openUrlExternally(Addresses.COMMUNITY_PROFILES) }
                            }
                            ToolbarButton {
                                text: "\uf115"
                                inverseColors: true
                                tooltipText: qsTr("Load Profile")
                                tooltipAnchor: tooltip.alignBottom
                                onClickCallback: function() { _presetController.load() }
                            }
                            SearchBox {
                                id: searchBox
                                objectName: "profileSearch"
                                height: 30
                                iconColor: "white"
                                condensedWidth: 30
                                expandedWidth: 300
                                color: Brand.BLUE
                                searchText: root.filters ? root.filters.searchText : ""
                                onTextChanged: if (root.filters && root.filters.searchText !== text) root.filters.searchText = text
                            }
                        }
                    }

                    GridView {
                        id: profileGrid
                        objectName: "profileGrid"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.margins: 10
                        clip: true
                        cellWidth: 200
                        cellHeight: 300
                        snapMode: GridView.SnapToRow
                        model: root.app ? root.app.filteredProfiles : []
                        delegate: QuickStartIcon {
                            width: 190
                            height: 290
                        }
                        Text {
                            objectName: "noProfiles"
                            anchors.fill: parent
                            visible: profileGrid.count === 0
                            text: qsTr("No qualified profiles found.\nTry adjusting the search criteria.")
                            font.pixelSize: 30
                            color: Brand.BLUE
                            wrapMode: Text.WordWrap
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
            }
        }
    }
}
