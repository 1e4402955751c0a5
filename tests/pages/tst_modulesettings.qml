import QtQuick 2.15
import QtTest 1.15
import QuorvelDefinitions 1.0
import "../views/ViewTestHelpers.js" as Helpers
import "qrc:/views/module_settings"

Item {
    id: root
    width: 600
    height: 500

    Component { id: assignmentComponent; Assignment {} }
    Component { id: windowComponent; ModuleSettingsDialogWindow {} }
    Component { id: keystrokeComponent; KeystrokeSetting {} }
    Component { id: ccComponent; MidiCCSetting {} }
    Component { id: axisComponent; JoystickAxisSetting {} }
    Component { id: appComponent; AppSetting {} }

    TestCase {
        name: "ModuleSettings"
        when: windowShown

        property bool shotDone: false

        function screenshot(item, name) {
            tryVerify(function() { return item.width > 0 && item.height > 0 }, 5000)
            shotDone = false
            Helpers.saveScreenshot(item, screenshotDir, name, function() { shotDone = true })
            tryVerify(function() { return shotDone }, 5000)
        }

        function cleanup() {
            testLanguage.use("")
        }

        function makeWindow(type) {
            var assignment = createTemporaryObject(assignmentComponent, root)
            var window = createTemporaryObject(windowComponent, root,
                                               { moduleType: type, uuid: "Dl0cV8rT", assignment: assignment })
            window.show()
            return window
        }

        function test_everyKindIsStored_data() {
            return [
                { tag: "MIDI note", type: Setting.MIDI_NOTE, number: 60, label: "C" },
                { tag: "control change", type: Setting.MIDI_CC, number: 74, label: "CC 74" },
                { tag: "program change", type: Setting.MIDI_PC, number: 5, label: "PC 5" },
                { tag: "channel pressure", type: Setting.MIDI_CHANNEL_PRESSURE, channel: 3, label: "Channel Pressure 3" },
                { tag: "pitch bend", type: Setting.MIDI_PITCH_BEND, channel: 2, label: "Pitch Bend 2" },
                { tag: "joystick button", type: Setting.JOYSTICK_BUTTON, number: 4, label: "Joystick B4" },
                { tag: "joystick axis", type: Setting.JOYSTICK_AXIS, number: 2, label: "Joystick A2" }
            ]
        }

        function test_everyKindIsStored(data) {
            var window = makeWindow("dial")
            var content = window.contentItem
            compare(window.currentInput, "turn")
            Helpers.findChild(content, "kindBox").currentIndex = window.kindIndexOf(data.type)
            if (data.number !== undefined)
                Helpers.findChild(content, "numberBox").value = data.number
            if (data.channel !== undefined)
                Helpers.findChild(content, "channelBox").value = data.channel
            mouseClick(Helpers.findChild(content, "assignButton"))
            var stored = window.assignment.getSettingForQML("turn", 0)
            compare(stored.type, data.type)
            verify(stored.label.indexOf(data.label) === 0, stored.label)
            verify(Helpers.findChild(content, "currentLabel").text.indexOf(data.label) !== -1)
            if (data.type === Setting.MIDI_CC)
                screenshot(content, "module-settings")
        }

        function test_keystrokeAndApplicationAction() {
            var window = makeWindow("button")
            var content = window.contentItem
            Helpers.findChild(content, "kindBox").currentIndex = window.kindIndexOf(Setting.KEYSTROKE)
            var recorder = Helpers.findChild(content, "recorder")
            // Key recording itself is the recorder's own test; here a recorded keystroke is stored.
            recorder.initialize("s", "s", ["control"])
            verify(window.assign())
            var stored = window.assignment.getSettingForQML("press", 0)
            compare(stored.type, Setting.KEYSTROKE)
            verify(stored.attributes.modifiers.indexOf("control") !== -1, JSON.stringify(stored.attributes))

            // The application's own action on the same input replaces the keystroke.
            Helpers.findChild(content, "kindBox").currentIndex = window.kindIndexOf(Setting.APP)
            verify(window.appActions.length > 0)
            verify(window.assign())
            stored = window.assignment.getSettingForQML("press", 0)
            compare(stored.type, Setting.APP)
            compare(stored.attributes, { "input": "undo", "action": "undo" })

            mouseClick(Helpers.findChild(content, "clearButton"))
            compare(window.assignment.getSettingForQML("press", 0).type, Setting.NOOP)
        }

        function test_ledColourAndReload() {
            var window = makeWindow("button")
            var colorBox = Helpers.findChild(window.contentItem, "colorBox")
            verify(colorBox.visible)
            colorBox.currentIndex = 3
            colorBox.activated(3)
            compare(window.assignment.color, 3)
            window.colorVisible = false
            verify(!colorBox.visible)

            // A stored action shows in the editor when its input is chosen again.
            Helpers.findChild(window.contentItem, "kindBox").currentIndex = window.kindIndexOf(Setting.MIDI_CC)
            Helpers.findChild(window.contentItem, "numberBox").value = 21
            verify(window.assign())
            Helpers.findChild(window.contentItem, "kindBox").currentIndex = 0
            Helpers.findChild(window.contentItem, "numberBox").value = 1
            window.reload()
            compare(Helpers.findChild(window.contentItem, "kindBox").currentIndex, window.kindIndexOf(Setting.MIDI_CC))
            compare(Helpers.findChild(window.contentItem, "numberBox").value, 21)
        }

        function test_escapeClosesTheWindowExceptWhileRecording() {
            var window = makeWindow("button")
            var closings = 0
            window.onClosingCallback = function(close) { ++closings }
            window.requestActivate()
            tryVerify(function() { return window.active })

            // Escape while a keystroke is recorded is the keystroke.
            Helpers.findChild(window.contentItem, "kindBox").currentIndex = window.kindIndexOf(Setting.KEYSTROKE)
            Helpers.findChild(window.contentItem, "keystrokeField").forceActiveFocus()
            keyClick(Qt.Key_Escape)
            compare(closings, 0)

            Helpers.findChild(window.contentItem, "kindBox").forceActiveFocus()
            keyClick(Qt.Key_Escape)
            compare(closings, 1)
            verify(!window.visible)
        }

        // The window is kept and shown again for the next module: it comes up with nothing recording,
        // whether it was closed while recording or shows another module while open, so Escape closes
        // it and is never recorded.
        function test_shownAgainItDoesNotRecord_data() {
            return [ { tag: "closed and opened again", reopen: true }, { tag: "another module while open", reopen: false } ]
        }

        function test_shownAgainItDoesNotRecord(data) {
            var window = makeWindow("button")
            var closings = 0
            // As the layout view does: the close is refused and the window hidden.
            window.onClosingCallback = function(close) {
                close.accepted = false
                ++closings
                window.visible = false
            }
            window.requestActivate()
            tryVerify(function() { return window.active })
            var field = Helpers.findChild(window.contentItem, "keystrokeField")
            var shown = Helpers.findChild(window.contentItem, "keystrokeText")
            var recorder = Helpers.findChild(window.contentItem, "recorder")
            mouseClick(field)
            verify(field.activeFocus)
            compare(shown.text, "Press the keys…")

            if (data.reopen) {
                window.close()
                compare(closings, 1)
                verify(!window.visible)
                closings = 0
            }
            window.uuid = "Bt2hJ6uX"
            window.assignment = createTemporaryObject(assignmentComponent, root)
            window.show()
            window.requestActivate()
            tryVerify(function() { return window.active })
            verify(!field.activeFocus)
            compare(shown.text, "Click to record a keystroke")
            keyClick(Qt.Key_Escape)
            compare(closings, 1)
            verify(!window.visible)
            compare(recorder.key, "")
            verify(!window.assign())
        }

        // The keystroke field's German hint shows whole inside its frame.
        function test_keystrokeHintShowsWholeInGerman() {
            verify(testLanguage.use("german"))
            var window = makeWindow("button")
            var field = Helpers.findChild(window.contentItem, "keystrokeField")
            var shown = Helpers.findChild(window.contentItem, "keystrokeText")
            compare(shown.text, "Klicken, um einen Tastenanschlag aufzunehmen")
            tryVerify(function() { return shown.width > 100 }, 2000, "the field is laid out")
            verify(shown.contentWidth <= shown.width + 0.5, shown.contentWidth + " > " + shown.width)
            var top = shown.mapToItem(field, 0, (shown.height - shown.contentHeight) / 2).y
            verify(top >= field.border.width && top + shown.contentHeight <= field.height - field.border.width,
                   top + " " + shown.contentHeight + " in " + field.height)
            screenshot(window.contentItem, "module-settings-german")
        }

        // Every editor of the window opens on the selected input's stored action, also when the window
        // showed another module before with other values in each editor; Assign without an edit then
        // keeps the action.
        function test_opensOnTheStoredAction_data() {
            return [
                { tag: "nothing", component: null, kind: Setting.KEYSTROKE, number: 1, channel: 1, key: "", app: 0 },
                { tag: "keystroke", component: keystrokeComponent, kind: Setting.KEYSTROKE,
                  attributes: { "key": "z", "localCharacter": "z", "modifiers": ["command"] },
                  number: 1, channel: 1, key: "z", app: 0 },
                { tag: "control change", component: ccComponent, kind: Setting.MIDI_CC,
                  attributes: { "midi": "cc", "channel": 5, "cc": 20 }, number: 20, channel: 5, key: "", app: 0 },
                { tag: "joystick axis", component: axisComponent, kind: Setting.JOYSTICK_AXIS,
                  attributes: { "joystick": "axis", "axis": 3 }, number: 3, channel: 1, key: "", app: 0 },
                { tag: "application action", component: appComponent, kind: Setting.APP,
                  attributes: { "input": "exposure" }, number: 1, channel: 1, key: "", app: 1 },
                { tag: "application action no longer offered", component: appComponent, kind: Setting.APP,
                  attributes: { "input": "retired", "action": "gone" }, number: 1, channel: 1, key: "", app: -1 }
            ]
        }

        function test_opensOnTheStoredAction(data) {
            var window = makeWindow("button")
            var content = window.contentItem
            var kindBox = Helpers.findChild(content, "kindBox")
            var numberBox = Helpers.findChild(content, "numberBox")
            var channelBox = Helpers.findChild(content, "channelBox")
            var recorder = Helpers.findChild(content, "recorder")
            var appActionBox = Helpers.findChild(content, "appActionBox")
            // The module edited before: a keystroke recorded, other numbers, the first app action.
            kindBox.currentIndex = window.kindIndexOf(Setting.MIDI_NOTE)
            numberBox.value = 64
            channelBox.value = 9
            recorder.initialize("q", "q", ["shift"])
            appActionBox.currentIndex = 0

            var assignment = createTemporaryObject(assignmentComponent, root)
            if (data.component) {
                var setting = createTemporaryObject(data.component, root)
                setting.attributes = data.attributes
                assignment.setSetting("press", setting, 0, true)
            }
            var before = assignment.getSettingForQML("press", 0)
            window.uuid = "Bt2hJ6uX"
            window.assignment = assignment

            compare(kindBox.currentIndex, window.kindIndexOf(data.kind))
            compare(numberBox.value, data.number)
            compare(channelBox.value, data.channel)
            compare(recorder.key, data.key)
            compare(recorder.modifiers.indexOf("shift"), -1)
            if (data.kind === Setting.APP)
                compare(appActionBox.currentIndex, data.app)

            // An action the window can show is stored again unchanged; nothing, or an action it can't
            // show, is never replaced by what the editors held.
            compare(window.assign(), data.component !== null && data.app !== -1)
            var after = assignment.getSettingForQML("press", 0)
            compare(after.type, before.type)
            compare(after.label, before.label)
            compare(JSON.stringify(after.attributes), JSON.stringify(before.attributes))
        }

        function test_closingRunsTheCallback() {
            var window = makeWindow("button")
            var refused = false
            window.onClosingCallback = function(close) {
                close.accepted = false
                refused = true
            }
            window.close()
            verify(refused)
            verify(window.visible)
        }
    }
}
