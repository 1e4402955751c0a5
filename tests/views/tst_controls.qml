import QtQuick 2.15
import QtQuick.Controls 1.4 as OlderControls
import QtTest 1.15
import "ViewTestHelpers.js" as Helpers
import Vellacor.styles.theme 1.0
import "qrc:/views/components"
import "qrc:/views/scripts/brand.js" as Brand

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: buttonComponent
        CustomButton {
            x: 100
            y: 100
            text: "Save profile"
        }
    }
    Component {
        id: checkBoxComponent
        CustomCheckBox {
            text: "Remember"
        }
    }
    Component {
        id: radioComponent
        Column {
            property alias first: first
            property alias second: second
            OlderControls.ExclusiveGroup { id: group }
            CustomRadioButton { id: first; labelText: "First"; exclusiveGroup: group }
            CustomRadioButton { id: second; labelText: "Second"; exclusiveGroup: group }
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "Controls"
        when: windowShown


        function test_buttonKeepsItsWidthWhenHovered() {
            var button = createTemporaryObject(buttonComponent, root, { leadingIcon: "\uf067" })
            var width = button.width
            var label = Helpers.findChild(button, "label")
            compare(label.font.weight, Font.Normal)
            mouseMove(button, button.width / 2, button.height / 2)
            verify(button.hovering)
            compare(label.font.weight, Font.DemiBold)
            compare(Helpers.findChild(button, "leadingIcon").font.pixelSize, 15)
            compare(button.width, width)
            mouseMove(root, 1, 1)
            verify(!button.hovering)
        }

        function test_buttonWidthIsTextPlusTwentyPlusIcons() {
            var plain = createTemporaryObject(buttonComponent, root, { text: "" })
            compare(plain.width, 20)
            compare(Helpers.findChild(plain, "label").visible, false)
            compare(Helpers.findChild(plain, "tailingIcon").visible, false)
            var withIcons = createTemporaryObject(buttonComponent, root,
                                                  { text: "", leadingIcon: "\uf067", tailingIcon: "\uf067" })
            verify(withIcons.width > 20 + 2 * 8)
        }

        function test_buttonLook_data() {
            return [
                { tag: "plain", checkable: false, checked: false, fill: "#ffffff", content: Brand.BLUE },
                { tag: "checkable, not checked", checkable: true, checked: false, fill: "#ffffff", content: Brand.BLUE },
                { tag: "checked", checkable: true, checked: true, fill: Brand.BLUE, content: "#ffffff" }
            ]
        }

        function test_buttonLook(data) {
            var button = createTemporaryObject(buttonComponent, root,
                                               { checkable: data.checkable, checked: data.checked })
            compare(button.highlighted, data.checkable && data.checked)
            compare(button.background.color, data.fill)
            compare(button.background.border.color, Brand.BLUE)
            compare(button.background.border.width, 2)
            compare(button.background.radius, 5)
            compare(Helpers.findChild(button, "label").color, data.content)
        }

        function test_buttonClicksAndTooltip() {
            var button = createTemporaryObject(buttonComponent, root, { thoughtText: "Saves the profile" })
            var clicked = createTemporaryObject(spyComponent, root, { target: button, signalName: "clicked" })
            mouseClick(button)
            compare(clicked.count, 1)
            // The tooltip's own hover area also counts as hovering the button.
            mouseMove(button, 5, 5)
            verify(button.thoughtBubble.active)
            verify(button.hovering)

            button.enabled = false
            compare(button.opacity, 0.3)
            var quiet = createTemporaryObject(buttonComponent, root)
            compare(quiet.thoughtBubble.visible, false)
        }

        function test_checkBox() {
            var box = createTemporaryObject(checkBoxComponent, root)
            compare(box.focusPolicy, Qt.NoFocus)
            compare(box.color, Brand.BLUE)
            compare(box.indicator.width, 20)
            compare(box.indicator.border.width, 2)
            compare(Helpers.findChild(box.indicator, "checkMark").visible, false)
            mouseClick(box)
            verify(box.checked)
            compare(Helpers.findChild(box.indicator, "checkMark").visible, true)
            box.enabled = false
            compare(box.color, Brand.GREY)
            compare(box.indicator.border.color, Brand.GREY)
            compare(box.contentItem.color, Brand.GREY)
        }

        function test_radioButtonClickAlwaysChecks() {
            var column = createTemporaryObject(radioComponent, root)
            compare(column.first.height, 22)
            mouseClick(column.first)
            verify(column.first.checked)
            mouseClick(column.first)
            verify(column.first.checked)
            mouseClick(column.second)
            verify(column.second.checked)
            verify(!column.first.checked)
        }
    }
}
