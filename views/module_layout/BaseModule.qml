import QtQuick 2.15
import QtGraphicalEffects 1.0
import QuorvelDefinitions 1.0
import "../scripts/brand.js" as Brand

// What every module item shares: the white base plate with its selection border, the click that
// selects the module, the module's assignment in the bound profile and the hover state that thickens
// the line art. The footprints size it; the module files draw on it.
Item {
    id: module

    property int unitSize: 450
    property string uuid: ""
    // Null until the uuid names the module: the items are placed before their first binding runs.
    property Assignment assignment: null
    readonly property bool selected: controller && controller.profile
                                     ? uuid !== "" && uuid === controller.profile.selectedModuleUuid : false
    readonly property color ledColor: assignment ? assignment.displayColor : "transparent"
    readonly property color lineColor: Brand.GREY
    property bool previewModule: false
    property int modifier: 0
    property real mainRotation: (Math.round(360 + rotation)) % 360
    property real labelOpacity: 1
    property bool baseVisible: true
    readonly property bool hovering: mouseArea.containsMouse && !previewModule
    // Whether the wash-out hides the module: nothing assigned, or nothing to show for it.
    readonly property bool washedOut: !((selected || (assignment && !assignment.isEmpty))
                                        && assignment && assignment.autoLabel !== "")

    // The turn that cancels the item's quarter turn, for the square shapes centred on it, which look the
    // same either way. Drawn turned by a quarter, the software renderer paints a rounded or bordered
    // rectangle into a picture of its full size on every frame it takes part in; unturned it paints only
    // its corners once.
    readonly property real squareTurn: -(Math.round(rotation) % 180)

    function fetchAssignment() {
        if (uuid !== "" && controller && controller.profile)
            assignment = controller.profile.assignmentForModule(uuid)
    }

    // Clearing first makes a click on the selected module report the selection again.
    function select() {
        if (typeof _mainWindow !== "undefined" && _mainWindow)
            _mainWindow.setLastState("opening module settings")
        if (!controller || !controller.profile)
            return
        controller.profile.selectedModuleUuid = ""
        controller.profile.selectedModuleUuid = uuid
    }

    onUuidChanged: fetchAssignment()

    Connections {
        target: controller
        ignoreUnknownSignals: true
        function onProfileChanged() { module.fetchAssignment() }
    }

    Connections {
        target: controller ? controller.profile : null
        ignoreUnknownSignals: true
        function onAssignmentsChanged() { module.fetchAssignment() }
    }

    Rectangle {
        id: basePlate
        objectName: "basePlate"
        anchors.fill: parent
        anchors.margins: -4
        visible: module.baseVisible
        rotation: module.width === module.height ? module.squareTurn : 0
        border.width: 8
        border.color: module.selected && !module.previewModule ? Brand.BLUE : module.lineColor
        radius: 25
        color: module.previewModule ? "#dd2d2d2d" : "#FFF"
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: module.select()
    }
}
