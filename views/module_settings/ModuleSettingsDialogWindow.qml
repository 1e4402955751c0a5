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

    readonly property var inputNames: ({
        "press": qsTr("Press"), "pressAndHold": qsTr("Press and hold"), "turn": qsTr("Turn"),
        "leftTurn": qsTr("Turn left"), "rightTurn": qsTr("Turn right"), "pressAndTurn": qsTr("Press and turn"),
        "pressAndLeftTurn": qsTr("Press and turn left"), "pressAndRightTurn": qsTr("Press and turn right"),
        "pose": moduleType.indexOf("slider") === 0 ? qsTr("Slide") : qsTr("Position"),
        "posePsi": qsTr("Turn position"), "poseX": qsTr("Tilt position left/right"),
        "poseY": qsTr("Tilt position up/down"), "tilt": qsTr("Tilt"), "tiltX": qsTr("Tilt left/right"),
        "tiltY": qsTr("Tilt up/down"), "tiltLeft": qsTr("Tilt left"), "tiltRight": qsTr("Tilt right"),
        "tiltUp": qsTr("Tilt up"), "tiltDown": qsTr("Tilt down"), "turnVelocity": qsTr("Turn speed")
    })
    // Every input the module's assignment can hold, and any other one its record holds: an action
    // the window did not list could not be seen, and an edit of a neighbour could take it away.
    property var inputs: []
    property string currentInput: ""
    // What the record holds on the selected input (a preset's entry included), as a copy owned here.
    property var storedSetting: null
    property int revision: 0
    // The inputs that kept the last Assign from being stored: their actions and the new one exclude
    // each other, and an Assign never takes away what another input holds.
    property var blockedBy: []

    // The action kinds offered; what each one's action holds is the action kind table's (ModuleKinds).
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

    function kindIndexOf(type) {
        for (var i = 0; i < kinds.length; ++i) {
            if (kinds[i].type === type)
                return i
        }
        return -1
    }

    // The attributes of the chosen kind, from the editor's fields. Attributes that no field edits
    // (a keystroke's "virtual", a controller's on and off values, an application action's range)
    // stay as the stored action of the same kind has them.
    function attributesFor(type) {
        var stored = root.storedSetting && root.storedSetting.type === type ? root.storedSetting.attributes : null
        var attributes = stored ? Object.assign({}, stored) : {}
        if (type === Setting.KEYSTROKE) {
            // Nothing recorded is no keystroke.
            if (recorder.key === "" && recorder.input === "")
                return null
            if (stored && sameKeystroke(stored))
                return attributes
            attributes.key = recorder.key
            attributes.localCharacter = recorder.input
            attributes.modifiers = orderedModifiers(recorder.modifiers)
            return attributes
        }
        if (type === Setting.APP) {
            var entry = appActions[appActionBox.currentIndex]
            if (!entry)
                return null
            // Another action of the application starts afresh: a range belongs to the action it was set for.
            if (!stored || stored.input !== entry.name || stored.action !== entry.action)
                attributes = {}
            attributes.input = entry.name
            if (entry.action !== undefined)
                attributes.action = entry.action
            return attributes
        }
        // The MIDI and joystick kinds: their marker, channel and number, and what they hold by default.
        var kind = ModuleKinds.actionKind(type)
        if (!kind.markerValue)
            return null
        attributes[kind.markerKey] = kind.markerValue
        if (kind.channel)
            attributes.channel = channelBox.value
        if (kind.numberKey !== "")
            attributes[kind.numberKey] = numberBox.value
        for (var key in kind.defaults) {
            if (attributes[key] === undefined)
                attributes[key] = kind.defaults[key]
        }
        return attributes
    }

    // Whether the recorder still holds the stored keystroke, modifiers in any order.
    function sameKeystroke(stored) {
        var modifiers = stored.modifiers || []
        return recorder.key === (stored.key || "") && recorder.input === (stored.localCharacter || "").toLowerCase()
                && orderedModifiers(recorder.modifiers).join("+") === orderedModifiers(modifiers).join("+")
    }

    function modifierRank(name) {
        switch (name) {
        case "control": case "ctrl": return 0
        case "alt": case "option": return 1
        case "shift": case "right_shift": return 2
        }
        return 3
    }

    function orderedModifiers(modifiers) {
        return modifiers.slice().sort(function(a, b) {
            return modifierRank(a) - modifierRank(b) || (a < b ? -1 : a > b ? 1 : 0)
        })
    }

    // A keystroke as the window spells it everywhere: "control+shift+E".
    function keystrokeText(modifiers, character) {
        var ordered = orderedModifiers(modifiers || [])
        character = character || ""
        return ordered.join("+") + (ordered.length && character ? "+" : "") + character.toUpperCase()
    }

    // Two attribute maps hold the same values, whatever the order of their keys.
    function sameValue(a, b) {
        var sortedKeys = function(key, value) {
            if (value === null || typeof value !== "object" || Array.isArray(value))
                return value
            var sorted = {}
            Object.keys(value).sort().forEach(function(name) { sorted[name] = value[name] })
            return sorted
        }
        return JSON.stringify(a, sortedKeys) === JSON.stringify(b, sortedKeys)
    }

    // The text for what an input holds.
    function actionText(setting) {
        if (!setting || setting.type === Setting.NOOP)
            return qsTr("Nothing assigned")
        if (setting.type === Setting.KEYSTROKE)
            return keystrokeText(setting.attributes.modifiers, setting.attributes.localCharacter || setting.attributes.key)
        if (setting.label !== "")
            return setting.label
        // An application action the application list cannot name yet: its input's own name.
        if (setting.type === Setting.APP && setting.attributes.input !== undefined)
            return String(setting.attributes.input)
        var kind = kinds[kindIndexOf(setting.type)]
        return kind ? kind.name : qsTr("Nothing assigned")
    }

    function inputTitle(input) {
        return inputNames[input] || input
    }

    readonly property var appActions: {
        var app = assignment && typeof tabProfile !== "undefined" && tabProfile && tabProfile.app ? tabProfile.app : null
        var list = app ? app.inputs : []
        return list.filter(function(entry) { return entry && entry.name })
    }

    // Stores the edited action on the selected input. An unchanged action is not stored again, so
    // the record stays as it is; an action that would take another input's action away is refused.
    function assign() {
        if (!assignment || currentInput === "")
            return false
        var kind = kinds[kindBox.currentIndex]
        if (!kind)
            return false
        var attributes = attributesFor(kind.type)
        if (!attributes)
            return false
        blockedBy = []
        if (storedSetting && storedSetting.type === kind.type && sameValue(storedSetting.attributes, attributes))
            return true
        var action = ModuleKinds.newAction(kind.type, attributes)
        var blocking = ModuleKinds.blockingInputs(assignment, currentInput, action)
        if (blocking.length) {
            blockedBy = blocking
            return false
        }
        assignment.setSetting(currentInput, action, 0, true)
        reload()
        return true
    }

    function clearInput() {
        if (!assignment || currentInput === "")
            return
        assignment.removeSetting(currentInput, 0, true)
        reload()
    }

    function refreshStored() {
        storedSetting = assignment && currentInput !== "" ? ModuleKinds.storedAction(assignment, currentInput) : null
        revision++
    }

    // Shows what the selected input holds.
    function reload() {
        blockedBy = []
        refreshStored()
        showInEditors(storedSetting && storedSetting.type !== Setting.NOOP ? storedSetting : null)
    }

    function updateInputs() {
        var list = ModuleKinds.inputsOf(moduleType, assignment)
        if (list.join() !== inputs.join())
            inputs = list
    }

    // The list follows the record; the selected input stays selected while the list has it.
    function keepInput() {
        updateInputs()
        if (inputs.indexOf(currentInput) === -1)
            currentInput = inputs.length ? inputs[0] : ""
    }

    property bool framePlaced: false
    function place() {
        if (typeof _mainWindow !== "undefined" && _mainWindow.placeModuleSettingsWindow)
            _mainWindow.placeModuleSettingsWindow(root)
    }

    // The recorder takes keys only after a click on its field: a window opened again, or showing
    // another module, never starts recording (Escape then closes it rather than being recorded).
    function stopRecording() {
        if (keystrokeField.activeFocus || keystrokeField.focus)
            keystrokeField.focus = false
    }

    function selectFirstInput() {
        stopRecording()
        updateInputs()
        currentInput = inputs.length ? inputs[0] : ""
        reload()
    }

    // Every editor starts from the selected input's own action: what the input or the module edited
    // before held must never reach this one through an Assign. An action the window cannot show (an
    // unknown kind, an application action the application no longer offers) leaves its box empty, so
    // that Assign refuses rather than replaces it.
    function showInEditors(setting) {
        var attributes = setting ? setting.attributes : ({})
        kindBox.currentIndex = setting ? kindIndexOf(setting.type) : 0
        channelBox.value = attributes.channel !== undefined ? attributes.channel : 1
        var number = undefined
        var numberKeys = ModuleKinds.numberKeys()
        for (var i = 0; i < numberKeys.length && number === undefined; ++i)
            number = attributes[numberKeys[i]]
        numberBox.value = number !== undefined ? number : 1
        recorder.clear()
        if (setting && setting.type === Setting.KEYSTROKE)
            recorder.initialize(attributes.localCharacter || "", attributes.key || "", attributes.modifiers || [])
        appActionBox.currentIndex = appActionIndexFor(setting)
    }

    // The entry of the application's actions that the box shows for a stored action: one whose input
    // and action are exactly the stored ones (an action that names none matches only an entry that
    // names none, never its Reset, Increment or Decrement sibling), the one with the stored action's
    // full dotted label among several; -1 when the application does not offer it. For no stored
    // application action, the first entry.
    function appActionIndexFor(setting) {
        if (!setting || setting.type !== Setting.APP)
            return appActions.length ? 0 : -1
        var attributes = setting.attributes
        var fullLabel = ModuleKinds.fullLabel(setting)
        var found = -1
        for (var i = 0; i < appActions.length; ++i) {
            var entry = appActions[i]
            if (entry.name !== attributes.input || entry.action !== attributes.action)
                continue
            if ((entry.label || "") === fullLabel)
                return i
            if (found === -1)
                found = i
        }
        return found
    }

    title: assignment && assignment.label ? assignment.label : qsTr("Module Settings")
    width: 460
    height: 420
    minimumWidth: 460
    minimumHeight: 420
    color: "white"
    onXChanged: if (visible && typeof _mainWindow !== "undefined") _mainWindow.moduleSettingsWindowX = x
    onYChanged: if (visible && typeof _mainWindow !== "undefined") _mainWindow.moduleSettingsWindowY = y
    onVisibleChanged: {
        // Beside the main window the first time, then where the user left it, always on a screen.
        framePlaced = false
        stopRecording()
        if (visible)
            place()
        visible ? opened() : closed()
    }
    // The window manager's frame is known only once the window is up: the first activation places
    // the window again with it, so that a frame taller than guessed still fits on the screen.
    onActiveChanged: {
        if (active && visible && !framePlaced) {
            framePlaced = true
            place()
        }
    }
    onModuleTypeChanged: selectFirstInput()
    onUuidChanged: selectFirstInput()
    onAssignmentChanged: selectFirstInput()
    onCurrentInputChanged: reload()
    Component.onCompleted: {
        if (typeof _mainWindow !== "undefined" && _mainWindow.setUpModuleSettingsWindow)
            _mainWindow.setUpModuleSettingsWindow(root)
        // The editors exist only now: whatever the order the properties were set in, they show the
        // selected input's action.
        keepInput()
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
        // What the record holds now, also when the service sends it back; the editors keep the
        // user's unfinished edit.
        function onDataChanged() {
            root.keepInput()
            root.refreshStored()
        }
    }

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
            textFormat: Text.PlainText
            text: {
                root.revision
                return root.inputTitle(root.currentInput) + ": " + root.actionText(root.storedSetting)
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
                // Each input with what it holds, so that nothing stored is out of sight.
                model: {
                    root.revision
                    return root.inputs.map(function(name) {
                        var action = ModuleKinds.storedAction(root.assignment, name)
                        return action.type === Setting.NOOP ? root.inputTitle(name)
                                                            : root.inputTitle(name) + " \u2013 " + root.actionText(action)
                    })
                }
                currentIndex: root.inputs.indexOf(root.currentInput)
                // A new model (the record changed) sets the box back to its first entry; it shows the
                // selected input again.
                onModelChanged: currentIndex = Qt.binding(function() { return root.inputs.indexOf(root.currentInput) })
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
            readonly property var kind: ModuleKinds.actionKind(kindType)
            readonly property bool isMidi: kind.channel === true
            readonly property bool hasNumber: kind.numberKey !== undefined && kind.numberKey !== ""
            // The number field's name by the attribute it writes.
            readonly property var numberNames: ({
                "note": qsTr("Note"), "cc": qsTr("Controller"), "pc": qsTr("Program"), "button": qsTr("Button"),
                "axis": qsTr("Axis")
            })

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
                textFormat: Text.PlainText
                text: parent.numberNames[parent.kind.numberKey] || ""
            }
            SpinBox {
                id: numberBox
                objectName: "numberBox"
                visible: parent.hasNumber
                // Up to the kind's highest number (joystick buttons count from 0 to 23 and axes from 0 to 7,
                // as the service numbers them); a kind without a number leaves the last value in reach.
                from: 0
                to: parent.hasNumber ? parent.kind.numberMaximum : 127
                value: 1
                editable: true
            }

            Label { text: qsTr("Keystroke"); color: Brand.BLUE; visible: parent.kindType === Setting.KEYSTROKE }
            Rectangle {
                id: keystrokeField
                objectName: "keystrokeField"
                visible: parent.kindType === Setting.KEYSTROKE
                Layout.fillWidth: true
                // A hint longer than the field (as translations have it) wraps, and the field grows.
                Layout.preferredHeight: Math.max(32, keystrokeLabel.contentHeight + 12)
                radius: 5
                border.width: activeFocus ? 2 : 1
                border.color: Brand.BLUE
                Text {
                    id: keystrokeLabel
                    objectName: "keystrokeText"
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.WordWrap
                    color: Brand.BLUE
                    textFormat: Text.PlainText
                    text: keystrokeField.activeFocus ? qsTr("Press the keys…")
                          : root.keystrokeText(recorder.modifiers, recorder.input) || qsTr("Click to record a keystroke")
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

        Text {
            objectName: "blockedNote"
            Layout.fillWidth: true
            visible: root.blockedBy.length > 0
            color: "red"
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: qsTr("Not assigned: this action and the one on %1 exclude each other. Clear %1 first.")
                  .arg(root.blockedBy.map(function(name) { return root.inputTitle(name) }).join(", "))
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
