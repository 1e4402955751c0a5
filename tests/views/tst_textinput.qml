import QtQuick 2.15
import QtTest 1.15
import "ViewTestHelpers.js" as Helpers
import Vellacor.styles.theme 1.0
import "qrc:/views/components"

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: fieldComponent
        CustomTextField {
            x: 50
            y: 100
            validator: IntValidator { bottom: 1; top: 99 }
        }
    }
    Component {
        id: registrationComponent
        RegistrationTextField {
            x: 50
            y: 200
            width: 300
            label: "Name"
        }
    }
    Component {
        id: searchComponent
        SearchBox {
            x: 400
            y: 50
            height: 40
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }
    TextInput {
        id: focusSink
    }

    TestCase {
        name: "TextInput"
        when: windowShown


        function test_textFieldFrame_data() {
            return [
                { tag: "valid, unfocused", text: "5", error: "Too big", focused: false, width: 1, color: "lightgray", hasError: false },
                { tag: "valid, focused", text: "5", error: "Too big", focused: true, width: 2, color: Theme.vellacorBlue, hasError: false },
                { tag: "error, unfocused", text: "", error: "Enter 1 to 99", focused: false, width: 2, color: Theme.status.error, hasError: true },
                { tag: "error, focused", text: "", error: "Enter 1 to 99", focused: true, width: 2, color: Theme.vellacorBlue, hasError: true },
                { tag: "unacceptable without message", text: "", error: "", focused: false, width: 1, color: "lightgray", hasError: false }
            ]
        }

        function test_textFieldFrame(data) {
            var field = createTemporaryObject(fieldComponent, root, { text: data.text, validationError: data.error })
            if (data.focused)
                field.forceActiveFocus()
            else
                focusSink.forceActiveFocus()
            compare(field.hasError, data.hasError)
            compare(field.background.border.width, data.width)
            verify(Qt.colorEqual(field.background.border.color, data.color), String(field.background.border.color))
            compare(field.maximumLength, 256)
        }

        function test_registrationValidation_data() {
            return [
                { tag: "empty", value: "", acceptable: false },
                { tag: "blanks only", value: "   ", acceptable: false },
                { tag: "one word", value: "Ada", acceptable: true },
                { tag: "blanks around and between", value: "  Ada  Lovelace ", acceptable: true }
            ]
        }

        function test_registrationValidation(data) {
            var field = createTemporaryObject(registrationComponent, root)
            field.value = data.value
            compare(field.acceptableInput, data.acceptable)
            field.field.forceActiveFocus()
            focusSink.forceActiveFocus()
            compare(field.field.validationError, data.acceptable ? "" : "Name may not be empty")
            compare(field.field.hasError, !data.acceptable)
        }

        function test_searchBoxOpensAndCloses() {
            var box = createTemporaryObject(searchComponent, root)
            compare(box.width, 50)
            compare(Helpers.findChild(box, "input").visible, false)
            compare(Helpers.findChild(box, "closeIcon").visible, false)

            mouseClick(Helpers.findChild(box, "searchIcon"))
            compare(box.state, "searching")
            compare(box.width, 300)
            verify(box.hasInputFocus)

            var changes = createTemporaryObject(spyComponent, root, { target: box, signalName: "textChanged" })
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            compare(box.searchText, "ab")
            compare(changes.count, 2)
            compare(changes.signalArguments[1][0], "ab")

            changes.clear()
            keyClick(Qt.Key_Escape)
            compare(box.state, "")
            compare(box.searchText, "")
            compare(box.width, 50)
            verify(!box.hasInputFocus)
            compare(changes.count, 1)
            compare(changes.signalArguments[0][0], "")
        }

        function test_searchBoxCloseIconEndsTheSearch() {
            var box = createTemporaryObject(searchComponent, root)
            box.startSearch()
            keyClick(Qt.Key_X)
            var changes = createTemporaryObject(spyComponent, root, { target: box, signalName: "textChanged" })
            mouseClick(Helpers.findChild(box, "closeIcon"))
            compare(box.state, "")
            compare(box.searchText, "")
            compare(changes.count, 1)
        }

        function test_searchBoxThatDoesNotExpand() {
            var box = createTemporaryObject(searchComponent, root, { expandable: false, expandedWidth: 240 })
            compare(box.width, 240)
            compare(Helpers.findChild(box, "input").visible, true)
            box.startSearch()
            box.endSearch()
            compare(box.width, 240)
            compare(Helpers.findChild(box, "input").visible, true)
        }
    }
}
