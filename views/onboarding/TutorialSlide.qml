import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "../components"
import "../module_layout"
import "../scripts/brand.js" as Brand

// The four illustrated steps of the tutorial.
Page {
    id: root

    property string graphicSource

    signal completed()

    readonly property int step: state === "" ? 1 : parseInt(state)
    readonly property int stepCount: 4

    function goTo(step) {
        state = String(Math.max(1, Math.min(stepCount, step)))
    }

    background: Rectangle { color: "white" }
    Component.onCompleted: state = "1"

    states: [
        State {
            name: "1"
            PropertyChanges { target: root; graphicSource: "qrc:/img/img/UI_animation_pt1_18.gif" }
            PropertyChanges { target: title; text: qsTr("1. CONNECT YOUR CONSOLE") }
            PropertyChanges {
                target: description
                text: qsTr("Connect the Core module to your computer using the provided USB cable. Next, connect each module pin-to-pad. The LED halos on each module light up when connected properly.")
            }
        },
        State {
            name: "2"
            PropertyChanges { target: root; graphicSource: "qrc:/img/img/UI_animation_pt2_18.gif" }
            PropertyChanges { target: title; text: qsTr("2. CREATE A PROFILE") }
            PropertyChanges {
                target: description
                text: qsTr("Select your desired application to automatically open a new profile. Assign Core module keys to \"Next Profile\" or \"Previous Profile\" to switch between profiles. Press and hold these keys to bring up a preview of your current profile on your screen.")
            }
        },
        State {
            name: "3"
            PropertyChanges { target: root; graphicSource: "qrc:/img/img/UI_animation_pt3_18.gif" }
            PropertyChanges { target: title; text: qsTr("3. ASSIGN FUNCTIONS TO YOUR MODULES") }
            PropertyChanges {
                target: description
                text: qsTr("Click on a module to change its functionality, sensitivity, LED halo color, and name. The Presets menu allows for simple, one-click assignments. The Customize menu offers in-depth control including Keyboard, MIDI, and Joystick modes.")
            }
        },
        State {
            name: "4"
            PropertyChanges { target: root; graphicSource: "qrc:/img/img/UI_animation_pt4_18.gif" }
            PropertyChanges { target: title; text: qsTr("4. START CREATING") }
            PropertyChanges {
                target: description
                text: qsTr("You’re all set to start creating! Be sure to share your profiles with the <a href=\"\">community</a> and check out our full user guide if you have any questions about getting started.")
            }
        }
    ]

    Rectangle {
        anchors.fill: parent
        anchors.margins: 20
        clip: true

        GridLayout {
            id: grid
            anchors.fill: parent
            columns: 3
            rowSpacing: 10
            columnSpacing: 10

            // The arrows keep their cells while hidden, so the picture stays in the middle column.
            Item {
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
                Layout.alignment: Qt.AlignVCenter
                ToolbarButton {
                    objectName: "previousButton"
                    text: "\uf060"
                    tooltipText: ""
                    visible: root.step !== 1
                    onClickCallback: function() { root.goTo(root.step - 1) }
                }
            }
            Item {
                id: cell
                Layout.fillWidth: true
                Layout.fillHeight: true
                Item {
                    id: pictureBox
                    readonly property bool fullWidth: Math.min(1.8 * cell.height, cell.width) === cell.width
                    width: Math.min(1.8 * cell.height, cell.width)
                    height: fullWidth ? cell.width / 1.8 : cell.height
                    anchors.centerIn: parent
                    AnimatedImage {
                        objectName: "picture"
                        anchors.fill: parent
                        source: root.graphicSource
                        fillMode: Image.PreserveAspectFit
                    }
                }
            }
            Item {
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
                Layout.alignment: Qt.AlignVCenter
                ToolbarButton {
                    objectName: "nextButton"
                    text: "\uf061"
                    tooltipText: ""
                    visible: root.step !== root.stepCount
                    onClickCallback: function() { root.goTo(root.step + 1) }
                }
            }

            Row {
                Layout.columnSpan: 3
                Layout.alignment: Qt.AlignHCenter
                spacing: 15
                Repeater {
                    model: 4
                    Rectangle {
                        width: 7
                        height: 7
                        radius: 3.5
                        color: Brand.BLUE
                        opacity: index + 1 === root.step ? 1 : 0.5
                    }
                }
            }
            Text {
                id: title
                objectName: "title"
                Layout.columnSpan: 3
                Layout.fillWidth: true
                Layout.topMargin: 10
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: Brand.BLUE
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
            Item { Layout.preferredWidth: 1 }
            // As high as the step's text: the picture above gives way to a longer one.
            Item {
                objectName: "descriptionBox"
                Layout.preferredHeight: description.contentHeight
                Layout.fillWidth: true
                Text {
                    id: description
                    objectName: "description"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width
                    color: Brand.BLUE
                    font.pixelSize: 14
                    wrapMode: Text.WordWrap
                    onLinkActivated: Qt.openUrlExternally(link)
                }
            }
            Item { Layout.preferredWidth: 1 }
            CustomButton {
                objectName: "doneButton"
                Layout.columnSpan: 3
                Layout.alignment: Qt.AlignRight
                // At least 60 pixels, wider where a translation needs it.
                Layout.preferredWidth: Math.max(60, implicitWidth)
                Layout.preferredHeight: 30
                text: root.step === 4 ? qsTr("Done") : qsTr("Skip")
                onClicked: root.completed()
            }
        }
    }
}
