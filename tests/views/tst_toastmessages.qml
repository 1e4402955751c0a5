import QtQuick 2.15
import QtTest 1.15
import "ViewTestHelpers.js" as Helpers
import QuorvelDefinitions 1.0
import Vellacor.styles.theme 1.0
import "qrc:/views/tab_content_loader"

Item {
    id: root
    width: 600
    height: 600

    Component {
        id: listComponent
        ToastMessages {
            width: 500
            height: 500
        }
    }

    TestCase {
        name: "ToastMessages"
        when: windowShown

        function init() {
            while (toastController.toastCount() > 0)
                toastController.removeToast(toastController.getToast(0).id)
            _mainWindow.calls = []
        }

        function makeList() {
            var list = createTemporaryObject(listComponent, root)
            verify(list)
            return list
        }

        function ids(list) {
            var result = []
            for (var i = 0; i < list.model.count; ++i)
                result.push(list.model.get(i).toastId)
            return result
        }

        function delegateOf(list, id) {
            list.forceLayout()
            for (var i = 0; i < list.contentItem.children.length; ++i) {
                var child = list.contentItem.children[i]
                if (child.toastId === id)
                    return child
            }
            return null
        }


        function test_startsFromTheHeldToastsInIdOrderThenAppends() {
            var held = [toastController.addToast("one", ToastController.INFO),
                        toastController.addToast("two", ToastController.FAILURE),
                        toastController.addToast("three", ToastController.SUCCESS)]
            held.sort()
            var list = makeList()
            compare(ids(list), held)

            var later = toastController.addToast("later", ToastController.INFO)
            compare(ids(list), held.concat([later]))
            compare(list.model.get(3).message, "later")
        }

        function test_indicatorFollowsTheType_data() {
            return [
                { tag: "success", type: ToastController.SUCCESS, glyph: "\uf00c", color: Theme.status.success },
                { tag: "failure", type: ToastController.FAILURE, glyph: "\uf071", color: Theme.status.error },
                { tag: "info", type: ToastController.INFO, glyph: "\uf05a", color: Theme.vellacorBlue },
                { tag: "unknown", type: 7, glyph: "\uf05a", color: Theme.vellacorBlue }
            ]
        }

        function test_indicatorFollowsTheType(data) {
            var list = makeList()
            var id = toastController.addToast("A toast", data.type)
            var toast = delegateOf(list, id)
            verify(toast)
            var indicator = Helpers.findChild(toast, "indicator")
            compare(indicator.text, data.glyph)
            compare(indicator.color, data.color)
            compare(toast.color, Theme.background.standard)
            compare(toast.border.width, 3)
            compare(toast.border.color, Theme.vellacorBlue)
            verify(toast.height >= 30)
        }

        function test_closingInOneListRemovesTheToastFromEveryList() {
            var first = makeList()
            var second = makeList()
            var kept = toastController.addToast("kept", ToastController.INFO)
            var closed = toastController.addToast("closed", ToastController.INFO)

            var toast = delegateOf(first, closed)
            var closeArea = Helpers.findChild(toast, "closeArea")
            compare(closeArea.width, 50)
            mouseClick(closeArea)

            verify(!toastController.hasToast(closed))
            compare(ids(first), [kept])
            compare(ids(second), [kept])
        }

        function test_unknownRemovalLeavesTheListAsItIs() {
            var list = makeList()
            var id = toastController.addToast("stays", ToastController.INFO)
            ignoreWarning("Failed to remove toast...")
            toastController.removeToast("{not-a-toast}")
            compare(ids(list), [id])
        }

        function test_updatesLinkOpensTheUpdatesPageAndKeepsTheToast() {
            var list = makeList()
            var id = toastController.addToast(
                        "Firmware update available. Open <a href=\"vellacorUpdatesPage\">Help &gt; Vellacor Updates</a>",
                        ToastController.INFO)
            var other = toastController.addToast("<a href=\"https://example.org\">elsewhere</a>", ToastController.INFO)
            var message = Helpers.findChild(delegateOf(list, other), "message")
            message.linkActivated("https://example.org")
            compare(_mainWindow.calls.length, 0)
            verify(toastController.hasToast(other))

            message = Helpers.findChild(delegateOf(list, id), "message")
            message.linkActivated("vellacorUpdatesPage")
            compare(_mainWindow.calls.length, 1)
            compare(_mainWindow.calls[0].name, "openVellacorUpdatesPage")
            // The update is still there to be had: the toast stays until it is closed.
            verify(toastController.hasToast(id))
            compare(ids(list).length, 2)
        }
    }
}
