import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import QuorvelDefinitions 1.0
import "../components"
import "../scripts/brand.js" as Brand

// The settings of the selected module: for one input at a time, the action it sends (a keystroke,
// a MIDI message, a joystick button or axis, or one of the application's own actions), and the
// module's LED colour. Every edit goes to the assignment at once, which hands it to the service.
Window {
    id: root

    property string moduleType: ""
    property string uuid: ""
    property var assignment: null
    property bool colorVisible: true
    // Runs when the user closes the window; it may refuse the close through close.accepted.
    property var onClosingCallback: null

    signal opened()
    signal closed()

    // The inputs of each module type, in the order a user meets them.
    readonly property var inputsByType: ({
        "button": ["press", "pressAndHold"],
        "dial": ["leftTurn", "rightTurn", "press", "pressAndLeftTurn", "pressAndRightTurn"],
        "slider": ["pose"],
        "rotunel": ["leftTurn", "rightTurn", "press", "tiltLeft", "tiltRight", "tiltUp", "tiltDown"],
        "core": ["press", "pressAndHold"]
    })
    readonly property var inputNames: ({
        "press": qsTr("Press"), "pressAndHold": qsTr("Press and hold"), "leftTurn": qsTr("Turn left"),
        "rightTurn": qsTr("Turn right"), "pressAndLeftTurn": qsTr("Press and turn left"),
        "pressAndRightTurn": qsTr("Press and turn right"), "pose": qsTr("Slide"), "tiltLeft": qsTr("Tilt left"),
        "tiltRight": qsTr("Tilt right"), "tiltUp": qsTr("Tilt up"), "tiltDown": qsTr("Tilt down")
    })
    readonly property var inputs: {
        var base = moduleType.replace(/3x$/, "")
        return inputsByType[base] || ["press"]
    }
    property string currentInput: inputs.length ? inputs[0] : ""
    // What the selected input holds now, as a copy owned here.
    property var storedSetting: null
    property int revision: 0

    // The action kinds offered, with the template each one edits.
    readonly property var kinds: [
        { "type": Setting.KEYSTROKE, "name": qsTr("Keystroke") },
        { "type": Setting.MIDI_NOTE, "name": qsTr("MIDI note") },
        { "type": Setting.MIDI_CC, "name": qsTr("MIDI control change") },
        { "type": Setting.MIDI_PC, "name": qsTr("MIDI program change") },
        { "type": Setting.MIDI_CHANNEL_PRESSURE, "name": qsTr("MIDI channel pressure") },
        { "type": Setting.MIDI_PITCH_BEND, "name": qsTr("MIDI pitch bend") },
        { "type": Setting.JOYSTICK_BUTTON, "name": qsTr("Joystick button") },
        { "type": Setting.JOYSTICK_AXIS, "name": qsTr("Joystick axis") },
        { "type": Setting.APP, "name": qsTr("Application action") }
    ]

    function templateFor(type) {
        switch (type) {
        case Setting.KEYSTROKE: return keystrokeTemplate
        case Setting.MIDI_NOTE: return noteTemplate
        case Setting.MIDI_CC: return ccTemplate
        case Setting.MIDI_PC: return pcTemplate
        case Setting.MIDI_CHANNEL_PRESSURE: return pressureTemplate
        case Setting.MIDI_PITCH_BEND: return pitchBendTemplate
        case Setting.JOYSTICK_BUTTON: return joystickButtonTemplate
        case Setting.JOYSTICK_AXIS: return joystickAxisTemplate
        case Setting.APP: return appTemplate
        }
        return null
    }

    function kindIndexOf(type) {
        for (var i = 0; i < kinds.length; ++i) {
            if (kinds[i].type === type)
                return i
        }
        return -1
    }

    // The attributes of the chosen kind, from the editor's fields.
    function attributesFor(type) {
        var channel = channelBox.value
        switch (type) {
        case Setting.KEYSTROKE:
            // Nothing recorded is no keystroke.
            if (recorder.key === "" && recorder.input === "")
                return null
            return { "key": recorder.key, "localCharacter": recorder.input, "modifiers": recorder.modifiers }
        case Setting.MIDI_NOTE:
            return { "midi": "note", "channel": channel, "note": numberBox.value, "velocity": 127 }
        case Setting.MIDI_CC:
            return { "midi": "cc", "channel": channel, "cc": numberBox.value }
        case Setting.MIDI_PC:
            return { "midi": "pc", "channel": channel, "pc": numberBox.value }
        case Setting.MIDI_CHANNEL_PRESSURE:
            return { "midi": "pressure", "channel": channel }
        case Setting.MIDI_PITCH_BEND:
            return { "midi": "pitchbend", "channel": channel }
        case Setting.JOYSTICK_BUTTON:
            return { "joystick": "button", "button": numberBox.value }
        case Setting.JOYSTICK_AXIS:
            return { "joystick": "axis", "axis": numberBox.value }
        case Setting.APP:
            var entry = appActions[appActionBox.currentIndex]
            if (!entry)
                return null
            var attributes = { "input": entry.name }
            if (entry.action !== undefined)
                attributes.action = entry.action
            return attributes
        }
        return null
    }

    readonly property var appActions: {
        var app = assignment && typeof tabProfile !== "undefined" && tabProfile && tabProfile.app ? tabProfile.app : null
        var list = app ? app.inputs : []
        return list.filter(function(entry) { return entry && entry.name })
    }

    // Stores the edited action on the selected input.
    function assign() {
        if (!assignment || currentInput === "")
            return false
        var kind = kinds[kindBox.currentIndex]
        if (!kind)
            return false
        var attributes = attributesFor(kind.type)
        if (!attributes)
            return false
        var template = templateFor(kind.type)
        template.attributes = attributes
        assignment.setSetting(currentInput, template, 0, true)
        reload()
        return true
    }

    function clearInput() {
        if (!assignment || currentInput === "")
            return
        assignment.removeSetting(currentInput, 0, true)
        reload()
    }

    // Shows what the selected input holds.
    function reload() {
        storedSetting = assignment && currentInput !== "" ? assignment.getSettingForQML(currentInput, 0) : null
        revision++
        showInEditors(storedSetting && storedSetting.type !== Setting.NOOP ? storedSetting : null)
    }

    // Every editor starts from the selected input's own action: what the input or the module edited
    // before held must never reach this one through an Assign. An action the window cannot show (an
    // unknown kind, an application action the application no longer offers) leaves its box empty, so
    // that Assign refuses rather than replaces it.
    function showInEditors(setting) {
        var attributes = setting ? setting.attributes : ({})
        kindBox.currentIndex = setting ? kindIndexOf(setting.type) : 0
        channelBox.value = attributes.channel !== undefined ? attributes.channel : 1
        var number = attributes.note !== undefined ? attributes.note : attributes.cc !== undefined ? attributes.cc
                   : attributes.pc !== undefined ? attributes.pc : attributes.button !== undefined ? attributes.button
                   : attributes.axis
        numberBox.value = number !== undefined ? number : 1
        if (setting && setting.type === Setting.KEYSTROKE)
            recorder.initialize(attributes.localCharacter || "", attributes.key || "", attributes.modifiers || [])
        else
            recorder.clear()
        appActionBox.currentIndex = appActionIndexFor(setting)
    }

    // The entry of the application's actions that the box shows for a stored action: the one a stored
    // application action names (-1 when the application does not offer it), else the first.
    function appActionIndexFor(setting) {
        if (!setting || setting.type !== Setting.APP)
            return appActions.length ? 0 : -1
        var attributes = setting.attributes
        for (var i = 0; i < appActions.length; ++i) {
            var entry = appActions[i]
            if (entry.name === attributes.input
                    && (entry.action === undefined || attributes.action === undefined || entry.action === attributes.action))
                return i
        }
        return -1
    }

    title: assignment && assignment.label ? assignment.label : qsTr("Module Settings")
    width: 460
    height: 420
    minimumWidth: 460
    minimumHeight: 420
    color: "white"
    x: typeof _mainWindow !== "undefined" && _mainWindow.moduleSettingsWindowX ? _mainWindow.moduleSettingsWindowX : x
    y: typeof _mainWindow !== "undefined" && _mainWindow.moduleSettingsWindowY ? _mainWindow.moduleSettingsWindowY : y

    onXChanged: if (visible && typeof _mainWindow !== "undefined") _mainWindow.moduleSettingsWindowX = x
    onYChanged: if (visible && typeof _mainWindow !== "undefined") _mainWindow.moduleSettingsWindowY = y
    onVisibleChanged: visible ? opened() : closed()
    onUuidChanged: reload()
    onAssignmentChanged: reload()
    onCurrentInputChanged: reload()
    onInputsChanged: currentInput = inputs.length ? inputs[0] : ""
    Component.onCompleted: {
        if (typeof _mainWindow !== "undefined" && _mainWindow.setUpModuleSettingsWindow)
            _mainWindow.setUpModuleSettingsWindow(root)
        // The editors exist only now: whatever the order the properties were set in, they show the
        // selected input's action.
        reload()
    }
    onClosing: {
        if (typeof onClosingCallback === "function")
            onClosingCallback(close)
    }

    // Escape closes the window as its close button does, except while a keystroke is being
    // recorded: there Escape is a key the user may want to assign.
    Shortcut {
        sequence: StandardKey.Cancel
        enabled: !keystrokeField.activeFocus && !recorder.activeFocus
        onActivated: root.close()
    }

    Connections {
        target: root.assignment
        ignoreUnknownSignals: true
        function onDataChanged() { root.revision++ }
    }

    KeystrokeSetting { id: keystrokeTemplate }
    MidiNoteSetting { id: noteTemplate }
    MidiCCSetting { id: ccTemplate }
    MidiPCSetting { id: pcTemplate }
    MidiPressureSetting { id: pressureTemplate }
    MidiPitchBendSetting { id: pitchBendTemplate }
    JoystickButtonSetting { id: joystickButtonTemplate }
    JoystickAxisSetting { id: joystickAxisTemplate }
    AppSetting { id: appTemplate }

    FontLoader { source: "qrc:/fonts/fontawesome-webfont.ttf" }

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 15
        spacing: 10

        Text {
            objectName: "currentLabel"
            Layout.fillWidth: true
            color: Brand.BLUE
            font.pixelSize: 16
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            text: {
                root.revision
                var label = root.storedSetting && root.storedSetting.type !== Setting.NOOP ? root.storedSetting.label : ""
                return (root.inputNames[root.currentInput] || root.currentInput) + ": " + (label !== "" ? label : qsTr("Nothing assigned"))
            }
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 10
            rowSpacing: 8

            Label { text: qsTr("Input"); color: Brand.BLUE }
            ComboBox {
                id: inputBox
                objectName: "inputBox"
                Layout.fillWidth: true
                model: root.inputs.map(function(name) { return root.inputNames[name] || name })
                onActivated: root.currentInput = root.inputs[index]
            }

            Label { text: qsTr("Action"); color: Brand.BLUE }
            ComboBox {
                id: kindBox
                objectName: "kindBox"
                Layout.fillWidth: true
                model: root.kinds.map(function(kind) { return kind.name })
            }

            readonly property int kindType: root.kinds[kindBox.currentIndex] ? root.kinds[kindBox.currentIndex].type : -1
            readonly property bool isMidi: kindType === Setting.MIDI_NOTE || kindType === Setting.MIDI_CC
                                           || kindType === Setting.MIDI_PC || kindType === Setting.MIDI_CHANNEL_PRESSURE
                                           || kindType === Setting.MIDI_PITCH_BEND
            readonly property bool hasNumber: kindType === Setting.MIDI_NOTE || kindType === Setting.MIDI_CC
                                              || kindType === Setting.MIDI_PC || kindType === Setting.JOYSTICK_BUTTON
                                              || kindType === Setting.JOYSTICK_AXIS

            Label { text: qsTr("Channel"); color: Brand.BLUE; visible: parent.isMidi }
            SpinBox {
                id: channelBox
                objectName: "channelBox"
                visible: parent.isMidi
                from: 1
                to: 16
                value: 1
                editable: true
            }

            Label {
                visible: parent.hasNumber
                color: Brand.BLUE
                text: {
                    switch (parent.kindType) {
                    case Setting.MIDI_NOTE: return qsTr("Note")
                    case Setting.MIDI_CC: return qsTr("Controller")
                    case Setting.MIDI_PC: return qsTr("Program")
                    case Setting.JOYSTICK_BUTTON: return qsTr("Button")
                    default: return qsTr("Axis")
                    }
                }
            }
            SpinBox {
                id: numberBox
                objectName: "numberBox"
                visible: parent.hasNumber
                from: parent.kindType === Setting.JOYSTICK_BUTTON || parent.kindType === Setting.JOYSTICK_AXIS ? 1 : 0
                to: parent.kindType === Setting.JOYSTICK_BUTTON ? 32 : parent.kindType === Setting.JOYSTICK_AXIS ? 8 : 127
                value: 1
                editable: true
            }

            Label { text: qsTr("Keystroke"); color: Brand.BLUE; visible: parent.kindType === Setting.KEYSTROKE }
            Rectangle {
                id: keystrokeField
                objectName: "keystrokeField"
                visible: parent.kindType === Setting.KEYSTROKE
                Layout.fillWidth: true
                Layout.preferredHeight: 32
                radius: 5
                border.width: activeFocus ? 2 : 1
                border.color: Brand.BLUE
                Text {
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    verticalAlignment: Text.AlignVCenter
                    color: Brand.BLUE
                    textFormat: Text.PlainText
                    text: keystrokeField.activeFocus ? qsTr("Press the keys…")
                          : (recorder.modifiers.join("+") + (recorder.modifiers.length && recorder.input ? "+" : "")
                             + recorder.input.toUpperCase()) || qsTr("Click to record a keystroke")
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: keystrokeField.forceActiveFocus()
                }
                // Records the key presses that reach this field.
                KeyboardModeHandler {
                    id: recorder
                    objectName: "recorder"
                    anchors.fill: parent
                }
            }

            Label { text: qsTr("App action"); color: Brand.BLUE; visible: parent.kindType === Setting.APP }
            ComboBox {
                id: appActionBox
                objectName: "appActionBox"
                visible: parent.kindType === Setting.APP
                Layout.fillWidth: true
                model: root.appActions.map(function(entry) { return entry.label || entry.name })
                // A new list of actions (the application was updated) resets the box; it shows the
                // stored action again.
                onModelChanged: currentIndex = root.appActionIndexFor(
                                    root.storedSetting && root.storedSetting.type !== Setting.NOOP ? root.storedSetting : null)
            }

            Label { text: qsTr("LED colour"); color: Brand.BLUE; visible: root.colorVisible }
            ComboBox {
                id: colorBox
                objectName: "colorBox"
                visible: root.colorVisible
                Layout.fillWidth: true
                model: typeof LedColors !== "undefined" ? LedColors : []
                textRole: "name"
                currentIndex: {
                    root.revision
                    return root.assignment ? root.assignment.color : -1
                }
                onActivated: {
                    if (root.assignment)
                        root.assignment.color = index
                }
            }
        }

        Item { Layout.fillHeight: true }

        RowLayout {
            Layout.fillWidth: true
            CustomButton {
                objectName: "clearButton"
                text: qsTr("Clear")
                enabled: root.assignment !== null
                onClicked: root.clearInput()
            }
            Item { Layout.fillWidth: true }
            CustomButton {
                objectName: "assignButton"
                text: qsTr("Assign")
                highlighted: true
                enabled: root.assignment !== null
                onClicked: root.assign()
            }
        }
    }
}
