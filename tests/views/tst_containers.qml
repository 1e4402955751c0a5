import QtQuick 2.15
import QtTest 1.15
import "ViewTestHelpers.js" as Helpers
import Vellacor.styles.theme 1.0
import "qrc:/views/components"
import "qrc:/views/scripts/brand.js" as Brand

Item {
    id: root
    width: 900
    height: 700

    Component {
        id: titledComponent
        CustomTitledArea {
            width: 400
            height: 300
            title: "General"
            content: Component { Rectangle { objectName: "page"; color: "yellow" } }
            addedContents: Component { Text { objectName: "extra"; text: "+" } }
        }
    }
    Component {
        id: pageComponent
        Item {
            objectName: "loadedPage"
            states: State { name: "searching" }
        }
    }
    Component {
        id: expandableComponent
        ExpandableSearchTitle {
            width: 400
            height: 300
            title: "Presets"
            sourceComponent: pageComponent
        }
    }
    Component {
        id: tableComponent
        CustomTable {
            width: 500
            height: 300
        }
    }
    Component {
        id: cardComponent
        QuickStartIcon {
            width: 250
            height: 300
        }
    }
    Component {
        id: busyComponent
        CustomBusyIndicator {}
    }
    Component {
        id: flashComponent
        Item {
            property alias flash: flash
            property alias target: target
            Rectangle { id: target; width: 10; height: 10 }
            FlashAnimation { id: flash; flashTarget: target; flashDuration: 10 }
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }
    ListModel {
        id: onlySigned
        ListElement { name: "Signed"; statusMessage: ""; path: "/a"; isSigned: true; isSecondary: false }
        ListElement { name: "Running"; statusMessage: ""; path: "/b"; isSigned: false; isSecondary: true }
    }
    ListModel {
        id: mixed
        ListElement { name: "Signed"; statusMessage: ""; path: "/a"; isSigned: true; isSecondary: false }
        ListElement { name: "Mine"; statusMessage: ""; path: "/home/me/mine"; isSigned: false; isSecondary: false }
        ListElement { name: ""; statusMessage: "Missing manifest"; path: "/home/me/broken"; isSigned: false; isSecondary: false }
    }

    TestCase {
        name: "Containers"
        when: windowShown



        function init() {
            AppModel.calls = []
            _presetController.calls = []
        }

        function test_titledAreaLoadsItsContentAndExtras() {
            var area = createTemporaryObject(titledComponent, root)
            verify(Helpers.findChild(area, "page"))
            verify(Helpers.findChild(area, "extra"))
            var frame = Helpers.findChild(area, "frame")
            compare(frame.border.width, 2)
            compare(frame.border.color, Brand.BLUE)
            compare(frame.height, 300 - 35)
        }

        function test_expandableLoadsAnewOnEachExpansion() {
            var title = createTemporaryObject(expandableComponent, root)
            var loaded = createTemporaryObject(spyComponent, root, { target: title, signalName: "loaded" })
            var clicked = createTemporaryObject(spyComponent, root, { target: title, signalName: "clicked" })
            compare(title.loaderItem, null)
            compare(Helpers.findChild(title, "contentFrame").visible, false)
            compare(Helpers.findChild(title, "titleBar").color, "#ffffff")
            compare(Helpers.findChild(title, "title").color, Brand.BLUE)

            mouseClick(Helpers.findChild(title, "title"))
            compare(clicked.count, 1)
            title.expanded = true
            compare(loaded.count, 1)
            var first = title.loaderItem
            verify(first)
            compare(Helpers.findChild(title, "titleBar").color, Brand.BLUE)
            compare(Helpers.findChild(title, "title").color, "#ffffff")
            compare(Helpers.findChild(title, "title").font.weight, Font.DemiBold)
            tryVerify(function() { return Helpers.findChild(title, "contentFrame").height > 200 }, 1000)

            title.expanded = false
            compare(title.loaderItem, null)
            title.expanded = true
            compare(loaded.count, 2)
            verify(title.loaderItem)
        }

        function test_expandableSearchPutsTheContentIntoSearching() {
            var title = createTemporaryObject(expandableComponent, root, { searchable: true, expanded: true })
            title.setSearchState("searching")
            compare(title.searchBox.state, "searching")
            compare(title.loaderItem.state, "searching")
            compare(Helpers.findChild(title, "title").visible, false)
            compare(title.searchBox.width, 400)
            title.searchBox.endSearch()
            compare(title.loaderItem.state, "")
            compare(Helpers.findChild(title, "title").visible, true)
            compare(title.searchBox.width, 40)
        }

        function test_tableWithOnlySignedOrSecondaryAppsShowsTheEmptyText() {
            var table = createTemporaryObject(tableComponent, root, { model: onlySigned })
            verify(!table.hasChildren)
            compare(Helpers.findChild(table, "emptyText").visible, true)
        }

        function test_tableRowsSelectAndOpenTheirFolder() {
            var table = createTemporaryObject(tableComponent, root, { model: mixed })
            verify(table.hasChildren)
            compare(Helpers.findChild(table, "emptyText").visible, false)
            var names = Helpers.findVisibleChildren(table, "name").map(function(t) { return t.text })
            compare(names, ["Mine", "Unknown App"])
            var dots = Helpers.findVisibleChildren(table, "statusDot")
            compare(dots[0].color, "#00aa00")
            compare(dots[1].color, "#ff0000")

            var rows = Helpers.findVisibleChildren(table, "name").map(function(t) { return t.parent.parent })
            mouseClick(rows[1], 20, 15)
            compare(table.selectedIndex, 2)
            compare(rows[1].color, Brand.BLUE)
            compare(Helpers.findVisibleChildren(table, "name")[1].color, "#ffffff")
            compare(rows[0].color, "#ffffff")

            mouseClick(Helpers.findVisibleChildren(table, "folderIcon")[0])
            compare(AppModel.calls.length, 1)
            compare(AppModel.calls[0].name, "openBundle")
            compare(AppModel.calls[0].args[0], "/home/me/mine")
        }

        function test_quickStartCard_data() {
            return [
                { tag: "tagged", profile: { title: "Edit", numAssignments: { dial: 2, slider: 1, button: 5, rotunel: 1 },
                                            tags: ["a", "b", "c"], notes: "For colour work", location: "/q/edit.vellacor" },
                  lines: ["<b>Dials:</b> 2", "<b>Sliders:</b> 1", "<b>Keys:</b> 5", "<b>Rotunels:</b> 1",
                          "<b>Modes:</b> a, b, c", "<b>Notes:</b> For colour work"] },
                { tag: "sparse", profile: { title: "Mix", numAssignments: { dial: 3 }, tags: [], notes: "",
                                            location: "/q/mix.vellacor" },
                  lines: ["<b>Dials:</b> 3", "<b>Sliders:</b> 0", "<b>Keys:</b> 0", "<b>Rotunels:</b> 0",
                          "<b>Modes:</b> Not Tagged", "<b>Notes:</b> "] }
            ]
        }

        function test_quickStartCard(data) {
            var card = createTemporaryObject(cardComponent, root, { profile: data.profile })
            compare(Helpers.findChild(card, "title").text, data.profile.title)
            for (var i = 0; i < data.lines.length; ++i)
                compare(Helpers.findChild(card, "line" + i).text, data.lines[i])
            mouseClick(card)
            compare(_presetController.calls.length, 1)
            compare(_presetController.calls[0].args, [data.profile.location, false, false, true])
        }

        function test_hiddenBusyIndicatorDoesNotSpin() {
            var busy = createTemporaryObject(busyComponent, root)
            compare(busy.contentItem.width, 64)
            tryVerify(function() { return busy.contentItem.rotation > 0 }, 1000)

            busy.visible = false
            var frozen = busy.contentItem.rotation
            wait(100)
            compare(busy.contentItem.rotation, frozen)

            busy.visible = true
            busy.running = false
            frozen = busy.contentItem.rotation
            wait(100)
            compare(busy.contentItem.rotation, frozen)
        }

        function test_flashEndsOpaqueAfterEightBlinks() {
            var holder = createTemporaryObject(flashComponent, root)
            var flash = holder.flash
            holder.target.opacity = 0.5
            var started = Date.now()
            flash.start()
            tryCompare(flash, "running", false, 2000)
            verify(Date.now() - started >= 10 + 8 * 20)
            compare(holder.target.opacity, 1)
        }
    }
}
