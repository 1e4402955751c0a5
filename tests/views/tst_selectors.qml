import QtQuick 2.15
import QtTest 1.15
import "ViewTestHelpers.js" as Helpers
import "qrc:/views/components"
import "qrc:/views/scripts/brand.js" as Brand

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: titleComponent
        HighlighterTitle {
            x: 20
            y: 20
            width: 160
            height: 40
            text: "Presets"
        }
    }
    Component {
        id: dropDownComponent
        DropDownBox {
            x: 20
            y: 100
            width: 200
            title: "Channel"
            model: ["1", "2", "3"]
        }
    }
    Component {
        id: resetComponent
        ResetButton {
            x: 300
            y: 20
        }
    }
    Component {
        id: clickSelectComponent
        Item {
            property alias menu: menu
            width: 300
            height: 300
            ClickSelectMenu {
                id: menu
                targetModel: ListModel {
                    ListElement { name: "Play"; icon: "\uf04b"; info: "Starts playback"; appFunction: "play" }
                    ListElement { name: "Stop"; icon: "\uf04d"; info: "Stops playback"; appFunction: "stop" }
                    ListElement { name: "Record"; icon: "\uf111"; info: "Records"; appFunction: "record" }
                }
            }
        }
    }
    Component {
        id: tooltipComponent
        TooltipArea {
            x: 400
            y: 300
            width: 50
            height: 50
            delay: 50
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
        name: "Selectors"
        when: windowShown


        function test_highlighterBarFollowsTheCheckedState() {
            var title = createTemporaryObject(titleComponent, root)
            var bar = title.backgroundItem
            compare(title.state, "")
            compare(bar.width, 0)
            compare(bar.height, title.height / 3)
            compare(bar.y, title.height / 2)
            compare(bar.color, Brand.PINK)
            compare(title.textItem.font.weight, Font.Normal)

            title.checked = true
            compare(title.state, "checked")
            tryCompare(bar, "width", title.textItem.contentWidth + 10, 1000)
            compare(title.textItem.font.weight, Font.DemiBold)

            title.checked = false
            tryCompare(bar, "width", 0, 1000)
        }

        function test_highlighterClicksAndHover() {
            var title = createTemporaryObject(titleComponent, root)
            var clicked = createTemporaryObject(spyComponent, root, { target: title, signalName: "clicked" })
            mouseMove(title, 10, 10)
            compare(title.textItem.font.weight, Font.DemiBold)
            mouseClick(title)
            compare(clicked.count, 1)
        }

        function test_disabledHighlighterDropsItsCheckAndIgnoresClicks() {
            var title = createTemporaryObject(titleComponent, root, { checked: true })
            var clicked = createTemporaryObject(spyComponent, root, { target: title, signalName: "clicked" })
            title.enabled = false
            compare(title.state, "disabled")
            verify(!title.checked)
            compare(title.backgroundItem.width, 0)
            compare(title.textItem.color, Brand.GREY)
            mouseClick(title)
            compare(clicked.count, 0)
            title.checked = true
            verify(!title.checked)

            title.enabled = true
            compare(title.state, "")
            compare(title.textItem.color, Brand.BLUE)
            mouseClick(title)
            compare(clicked.count, 1)
        }

        function test_dropDownBox() {
            var box = createTemporaryObject(dropDownComponent, root)
            compare(box.height, 50)
            compare(box.box.height, 30)
            compare(Helpers.findChild(box, "caption").visible, true)
            compare(box.text, "1")
            box.currentIndex = 2
            compare(box.text, "3")
            var frame = box.box.background
            compare(frame.border.width, 2)
            compare(frame.border.color, Brand.BLUE)
            box.box.forceActiveFocus()
            compare(frame.border.color, Brand.PINK)
            focusSink.forceActiveFocus()
            compare(frame.border.color, Brand.BLUE)

            var untitled = createTemporaryObject(dropDownComponent, root, { title: "" })
            compare(Helpers.findChild(untitled, "caption").visible, false)

            // A chosen answer too long for the box keeps the size of its neighbours and is cut.
            var longAnswer = createTemporaryObject(dropDownComponent, root, {
                model: ["Short", "Eine sehr lange Antwort, die nicht in das Feld passt"], currentIndex: 1 })
            var chosen = Helpers.findChild(longAnswer, "chosen")
            tryVerify(function() { return chosen.width > 0 })
            compare(chosen.fontInfo.pixelSize, longAnswer.pixelSize)
            verify(chosen.truncated)
        }

        function test_resetButtonCallsBackAndTurns_data() {
            return [
                { tag: "forward", reverse: false, from: 360, to: 0 },
                { tag: "reverse", reverse: true, from: 0, to: 360 }
            ]
        }

        function test_resetButtonCallsBackAndTurns(data) {
            var calls = 0
            var button = createTemporaryObject(resetComponent, root, { reverseRotation: data.reverse })
            compare(button.title, "Reset to Default")
            button.onClickCallback = function() { calls++ }
            var spin = null
            for (var i = 0; i < button.resources.length; ++i) {
                if (button.resources[i].objectName === "spin")
                    spin = button.resources[i]
            }
            verify(spin)
            compare(spin.from, data.from)
            compare(spin.to, data.to)
            compare(spin.duration, 250)
            mouseClick(button)
            compare(calls, 1)
            verify(spin.running)
            tryCompare(spin, "running", false, 1000)
        }

        function test_clickSelectMenuCycles() {
            var holder = createTemporaryObject(clickSelectComponent, root)
            var menu = holder.menu
            compare(menu.height, 200)
            compare(menu.width, 300)
            compare(Helpers.findChild(menu, "info").text, "Click to set")

            var box = Helpers.findChild(menu, "box")
            mouseClick(box)
            compare(menu.currentIndex, 1)
            compare(menu.selectedText, "Stop")
            compare(menu.selectedFunction, "stop")
            compare(Helpers.findChild(menu, "info").text, "Stops playback")
            mouseClick(box)
            mouseClick(box)
            compare(menu.currentIndex, 0)
            compare(menu.selectedText, "Play")

            menu.setText = "Record"
            compare(menu.currentIndex, 2)
            compare(menu.selectedFunction, "record")

            menu.clearFields()
            compare(menu.currentIndex, 0)
            compare(menu.selectedText, "")
        }

        function test_tooltipAreaShowsAfterItsDelay() {
            var area = createTemporaryObject(tooltipComponent, root, { text: "Details" })
            mouseMove(area, 10, 10)
            tryCompare(area, "showing", true, 1000)
            mouseMove(root, 1, 1)
            compare(area.showing, false)

            var empty = createTemporaryObject(tooltipComponent, root, { text: "" })
            mouseMove(empty, 10, 10)
            wait(150)
            compare(empty.showing, false)

            var disabled = createTemporaryObject(tooltipComponent, root, { text: "Details", enabled: false })
            mouseMove(disabled, 10, 10)
            wait(150)
            compare(disabled.showing, false)
        }
    }
}
