import QtQuick 2.15
import QtTest 1.15
import "ViewTestHelpers.js" as Helpers
import "qrc:/views/components"
import "qrc:/views/app_grid"

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: targetComponent
        Rectangle {
            property alias bubble: bubble
            x: 300
            y: 250
            width: 100
            height: 40
            ThoughtBubble {
                id: bubble
            }
        }
    }

    Component { id: tileComponent; AppGridIcon {} }

    TestCase {
        name: "ThoughtBubble"
        when: windowShown

        function makeTarget(properties) {
            var target = createTemporaryObject(targetComponent, root)
            for (var key in properties)
                target.bubble[key] = properties[key]
            return target
        }


        function layerOpacity(target) {
            return Helpers.findChild(target.bubble, "bubbleLayer").opacity
        }

        // The grid's badge of an integration that is not official: its bubble shows the bold words as
        // bold and lies over the tile's name.
        function test_communityBadgeBubble() {
            var app = { "valid": true, "isDummy": false, "isSigned": false, "isSecondary": false,
                        "iconUrl": "", "name": "Community Tool", "path": "/apps/Community Tool", "key": "tool" }
            var tile = createTemporaryObject(tileComponent, root, { "tileApp": app, "x": 100, "y": 100 })
            var badge = Helpers.findChild(Helpers.findChild(tile, "picture"), "badge")
            verify(badge.visible)
            mouseMove(badge, badge.width / 2, badge.height / 2)
            tryVerify(function() { return badge.tooltipVisible })
            var text = Helpers.findChild(Helpers.findChild(badge, "bubble"), "bubbleText")
            compare(text.textFormat, Text.StyledText)
            verify(text.text.indexOf("<b>") >= 0)
            verify(Helpers.findChild(tile, "picture").z > Helpers.findChild(tile, "name").z)
        }

        function cleanup() {
            warningWatch.stop()
        }

        // The bubble is made when it first shows, and kept; showing it, on hover or at once, writes
        // no warning.
        function test_bubbleMadeWhenFirstShown() {
            warningWatch.start()
            var target = makeTarget({ text: "Hello" })
            compare(Helpers.findChild(target.bubble, "bubble"), null)
            mouseMove(target, 50, 20)
            verify(Helpers.findChild(target.bubble, "bubble"))
            mouseMove(root, 5, 5)
            verify(Helpers.findChild(target.bubble, "bubble"))
            mouseMove(target, 50, 20)
            mouseMove(root, 5, 5)
            var shownAtOnce = makeTarget({ text: "Welcome", startVisible: true })
            verify(Helpers.findChild(shownAtOnce.bubble, "bubble"))
            mouseMove(shownAtOnce, 50, 20)
            mouseMove(root, 5, 5)
            verify(Helpers.findChild(shownAtOnce.bubble, "bubble"))
            compare(warningWatch.stop(), [])
        }

        function test_emptyTextNeverShows() {
            var target = makeTarget({ startVisible: true })
            mouseMove(target, 50, 20)
            verify(target.bubble.active)
            wait(150)
            compare(layerOpacity(target), 0)
        }

        function test_showsWhileHoveredAndPassesClicksOn() {
            var target = makeTarget({ text: "Hello" })
            var clicks = 0
            var below = createTemporaryQmlObject("import QtQuick 2.15; MouseArea { anchors.fill: parent; z: -1 }",
                                                 target)
            below.clicked.connect(function() { clicks++ })
            var entered = createTemporaryObject(signalSpy, root, { target: target.bubble, signalName: "mouseAreaEntered" })
            var exited = createTemporaryObject(signalSpy, root, { target: target.bubble, signalName: "mouseAreaExited" })

            compare(layerOpacity(target), 0)
            mouseMove(target, 50, 20)
            tryCompare(Helpers.findChild(target.bubble, "bubbleLayer"), "opacity", 1, 1000)
            compare(entered.count, 1)
            mouseClick(target, 50, 20)
            compare(clicks, 1)

            mouseMove(root, 5, 5)
            compare(exited.count, 1)
            tryCompare(Helpers.findChild(target.bubble, "bubbleLayer"), "opacity", 0, 1000)
        }

        function test_startVisibleShowsAtOnceAndEndsWithTheFirstLeave() {
            var target = makeTarget({ text: "Welcome", startVisible: true })
            tryCompare(Helpers.findChild(target.bubble, "bubbleLayer"), "opacity", 1, 1000)
            mouseMove(target, 50, 20)
            mouseMove(root, 5, 5)
            verify(!target.bubble.startVisible)
            tryCompare(Helpers.findChild(target.bubble, "bubbleLayer"), "opacity", 0, 1000)
        }

        function test_longTextsWrapAtMaxWidth() {
            var shortTarget = makeTarget({ text: "Short", startVisible: true })
            var bubble = Helpers.findChild(shortTarget.bubble, "bubble")
            verify(bubble.width < 200)

            var longText = "A text that is clearly longer than twenty characters"
            var longBubble = createTemporaryQmlObject(
                        "import QtQuick 2.15; import \"qrc:/views/components\"; Item { width: 10; height: 10; "
                        + "property alias bubble: b; ThoughtBubble { id: b; maxWidth: 150; padding: 10; startVisible: true; text: \""
                        + longText + "\" } }", root)
            compare(Helpers.findChild(longBubble.bubble, "bubble").width, 150 + 10)
        }

        // Bubble and nubbin places around a 100 x 40 parent, with padding 15 (nubbin square 10).
        function test_placement_data() {
            return [
                { tag: "top", alignment: 0, above: true, hCentred: true },
                { tag: "bottom", alignment: 1, above: false, hCentred: true },
                { tag: "left", alignment: 2, side: "left" },
                { tag: "right", alignment: 3, side: "right" },
                { tag: "topLeft", alignment: 4, above: true, rightAligned: true },
                { tag: "topRight", alignment: 5, above: true, leftAligned: true },
                { tag: "bottomLeft", alignment: 6, above: false, rightAligned: true },
                { tag: "bottomRight", alignment: 7, above: false, leftAligned: true }
            ]
        }

        function test_placement(data) {
            var target = makeTarget({ text: "Tip", alignment: data.alignment, startVisible: true })
            var bubble = Helpers.findChild(target.bubble, "bubble")
            var nubbin = Helpers.findChild(target.bubble, "nubbin")
            if (data.side === "left") {
                compare(bubble.x + bubble.width, -10)
                compare(bubble.y + bubble.height, target.height)
                compare(nubbin.x, bubble.x + bubble.width)
                compare(nubbin.y + nubbin.height / 2, target.height / 2)
                return
            }
            if (data.side === "right") {
                compare(bubble.x, target.width + 10)
                compare(bubble.y + bubble.height, target.height)
                compare(nubbin.x + nubbin.width, bubble.x)
                compare(nubbin.y + nubbin.height / 2, target.height / 2)
                return
            }
            if (data.above) {
                compare(bubble.y + bubble.height, -10)
                compare(nubbin.y, bubble.y + bubble.height)
            } else {
                compare(bubble.y, target.height + 10)
                compare(nubbin.y + nubbin.height, bubble.y)
            }
            if (data.hCentred) {
                compare(bubble.x + bubble.width / 2, target.width / 2)
                compare(nubbin.x + nubbin.width / 2, target.width / 2)
            }
            if (data.rightAligned) {
                compare(bubble.x + bubble.width, target.width)
                compare(nubbin.x + nubbin.width, bubble.x + bubble.width - 2)
            }
            if (data.leftAligned) {
                compare(bubble.x, 0)
                compare(nubbin.x, bubble.x + 2)
            }
        }
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }
}
