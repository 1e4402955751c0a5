import QtQuick 2.15
import QtQuick.Window 2.15
import "../scripts/brand.js" as Brand

// The older core: cable, LED border and screen. While it is the only module connected, ghost modules
// slide up to its sides in turn and light up, to show where modules attach.
OneByOneModule {
    id: module

    property int screenHeight: 398
    property int screenWidth: 398
    property string color1: "#ffffff"
    property string color2: Brand.GREY
    property string color3: Brand.GREY
    property string color4: Brand.GREY
    // The coaching runs while the core is the only module, and only where it can be seen: the kit of a
    // tab in the background, of a window closed to the tray or of the hidden preview never animates.
    property bool coachingWanted: connectedModules() === 1
    readonly property bool shown: visible && Window.visibility !== Window.Hidden

    // The main window publishes the count as a property; older builds offered only the getter.
    function connectedModules() {
        if (typeof _mainWindow === "undefined" || !_mainWindow)
            return 0
        var count = _mainWindow.numModulesConnected
        return typeof count === "function" ? _mainWindow.numModulesConnected() : count
    }

    CoreCable {
        height: 300
        strips: true
        color1: module.color1
        color2: module.color2
        color3: module.color3
        color4: module.color4
    }

    Rectangle {
        anchors.centerIn: parent
        width: module.width - 30
        height: module.height - 30
        radius: 15
        color: "white"
        border.color: module.ledColor
        border.width: module.hovering ? 18 : 12
    }

    Rectangle {
        id: screen
        anchors.centerIn: parent
        width: module.screenWidth - 10
        height: module.screenHeight - 10
        radius: 10
        color: "#aa777777"

        CoreScreenPanel {
            id: panel
            core: module
            radius: screen.radius
            hovered: screenArea.containsMouse

            MouseArea {
                id: screenArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: panel.editProfileIcon()
            }
        }
    }

    Image {
        id: ghost
        objectName: "ghost"

        readonly property int animationSpeed: 700
        readonly property int oneByOneModuleHeight: 460
        readonly property int oneByOneModuleWidth: 487
        readonly property int margin: -5
        readonly property int pinMargin: -35
        readonly property int startPosition: 90

        opacity: 0
        z: -1
        visible: false
        sourceSize.width: width
        sourceSize.height: height

        states: [
            State {
                name: "Button"
                AnchorChanges {
                    target: ghost
                    anchors.left: module.right
                    anchors.top: module.top
                }
                PropertyChanges {
                    target: ghost
                    width: ghost.oneByOneModuleWidth
                    height: ghost.oneByOneModuleHeight
                }
            },
            State {
                name: "Slider"
                AnchorChanges {
                    target: ghost
                    anchors.left: module.left
                    anchors.top: module.bottom
                }
                PropertyChanges {
                    target: ghost
                    width: (ghost.oneByOneModuleWidth + ghost.pinMargin) * 2
                    height: ghost.oneByOneModuleWidth
                }
            },
            State {
                name: "Dial"
                AnchorChanges {
                    target: ghost
                    anchors.right: module.left
                    anchors.top: module.top
                }
                PropertyChanges {
                    target: ghost
                    width: ghost.oneByOneModuleWidth
                    height: ghost.oneByOneModuleHeight
                }
            }
        ]
    }

    SequentialAnimation {
        id: coaching
        objectName: "coachingAnimation"

        readonly property int s: ghost.animationSpeed

        loops: Animation.Infinite
        running: module.coachingWanted && module.shown
        onStarted: ghost.visible = true
        onStopped: {
            ghost.visible = false
            ghost.source = ""
        }

        PauseAnimation { duration: coaching.s }
        ScriptAction {
            script: {
                ghost.opacity = 0
                ghost.source = "qrc:/img/button_unmapped.svg"
                ghost.state = "Button"
                ghost.anchors.topMargin = ghost.margin
                ghost.anchors.rightMargin = 0
                ghost.anchors.leftMargin = ghost.startPosition
            }
        }
        ParallelAnimation {
            NumberAnimation { target: ghost; property: "opacity"; to: 1; duration: 2 * coaching.s; easing.type: Easing.OutExpo }
            NumberAnimation { target: ghost; property: "anchors.leftMargin"; to: ghost.pinMargin; duration: 2 * coaching.s; easing.type: Easing.InExpo }
        }
        ScriptAction { script: ghost.source = "qrc:/img/button_unmapped_led.svg" }
        PauseAnimation { duration: coaching.s }
        NumberAnimation { target: ghost; property: "opacity"; to: 0; duration: coaching.s; easing.type: Easing.InExpo }

        ScriptAction {
            script: {
                ghost.source = "qrc:/img/slider_horizontal_unmapped.svg"
                ghost.state = "Slider"
                ghost.anchors.leftMargin = 0
                ghost.anchors.topMargin = ghost.startPosition
                ghost.anchors.leftMargin = ghost.margin
            }
        }
        ParallelAnimation {
            NumberAnimation { target: ghost; property: "opacity"; to: 1; duration: 2 * coaching.s; easing.type: Easing.OutExpo }
            NumberAnimation { target: ghost; property: "anchors.topMargin"; to: ghost.pinMargin; duration: 2 * coaching.s; easing.type: Easing.InExpo }
        }
        ScriptAction { script: ghost.source = "qrc:/img/slider_horizontal_unmapped_led.svg" }
        PauseAnimation { duration: coaching.s }
        NumberAnimation { target: ghost; property: "opacity"; to: 0; duration: coaching.s; easing.type: Easing.InExpo }

        ScriptAction {
            script: {
                ghost.source = "qrc:/img/dial_unmapped.svg"
                ghost.state = "Dial"
                ghost.anchors.leftMargin = 0
                ghost.anchors.rightMargin = ghost.startPosition
                ghost.anchors.topMargin = ghost.margin
            }
        }
        ParallelAnimation {
            NumberAnimation { target: ghost; property: "opacity"; to: 1; duration: 2 * coaching.s; easing.type: Easing.OutExpo }
            NumberAnimation { target: ghost; property: "anchors.rightMargin"; to: ghost.pinMargin; duration: 2 * coaching.s; easing.type: Easing.InExpo }
        }
        ScriptAction { script: ghost.source = "qrc:/img/dial_unmapped_led.svg" }
        PauseAnimation { duration: coaching.s }
        NumberAnimation { target: ghost; property: "opacity"; to: 0; duration: coaching.s; easing.type: Easing.InExpo }
    }

    Connections {
        target: typeof _mainWindow !== "undefined" ? _mainWindow : null
        ignoreUnknownSignals: true
        function onModulesConnected(numModulesConnected) {
            module.coachingWanted = numModulesConnected === 1
        }
    }
}
