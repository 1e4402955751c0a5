import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import QuorvelDefinitions 1.0
import "../../views/ViewTestHelpers.js" as Helpers
import "qrc:/views/dialogs"

Item {
    id: root
    width: 700
    height: 560

    Component { id: offerComponent; DownloadUpdate {} }

    TestCase {
        name: "DownloadUpdate"
        when: windowShown

        property bool shotDone: false

        function init() {
            _mainWindow.calls = []
            SoftwareUpdater.calls = []
            SoftwareUpdater.notes = ""
            AmplitudeAnalytics.calls = []
        }

        function screenshot(item, name) {
            shotDone = false
            Helpers.saveScreenshot(item, screenshotDir, name, function() { shotDone = true })
            tryVerify(function() { return shotDone }, 5000)
        }

        function open() {
            var dialog = createTemporaryObject(offerComponent, root)
            dialog.open()
            tryVerify(function() { return dialog.visible })
            return dialog
        }

        function notesText(dialog) {
            var area = Helpers.findChild(dialog.contentItem, "releaseNotes")
            return area.getText(0, area.length)
        }

        function test_installHandsOverAndDeclinesNothing() {
            SoftwareUpdater.notes = "<p><h4>Vellacor Fabrane</h4> - v4.3.0<ul><li>Faster start-up</li>"
                                    + "<li>&lt;b&gt;escaped&lt;/b&gt;</li></ul></p>"
            var dialog = open()
            compare(dialog.title, "Software Update")
            var text = notesText(dialog)
            verify(text.indexOf("Vellacor Fabrane") >= 0, text)
            verify(text.indexOf("<b>escaped</b>") >= 0, text)

            mouseClick(Helpers.findChild(dialog.contentItem, "installButton"))
            compare(SoftwareUpdater.count("relaunchToInstallUpdate"), 1)
            verify(dialog.acceptedUpdate)
            verify(!dialog.visible)
            compare(AmplitudeAnalytics.calls.length, 0)
            compare(_mainWindow.count("destroyObject"), 1)
        }

        // The notes show each section under its heading, in the order given, and the repository's
        // escaped markup as the text it is, never as formatting; the picture shows it in whatever
        // language the run has.
        function test_notesShowEverySectionAsText() {
            SoftwareUpdater.notes = "<p><h4>Vellacor Fabrane</h4> - v4.3.0<ul><li>Faster start-up</li>"
                                    + "<li>&lt;b&gt;escaped&lt;/b&gt;</li></ul></p><p><h4>Vellacor Service</h4> - v4.3.0"
                                    + "<ul><li>More reliable reconnection</li><li></li></ul></p>"
            var dialog = open()
            var text = notesText(dialog)
            var shown = ["Vellacor Fabrane", "Faster start-up", "<b>escaped</b>", "Vellacor Service",
                         "More reliable reconnection"]
            var from = 0
            for (var i = 0; i < shown.length; ++i) {
                var at = text.indexOf(shown[i], from)
                verify(at >= from, shown[i] + " in order in: " + text)
                from = at + shown[i].length
            }
            // Headings are set as headings; the escaped entry is plain text, not bold.
            var area = Helpers.findChild(dialog.contentItem, "releaseNotes")
            var heading = text.indexOf("Vellacor Service")
            var headingFormat = area.getFormattedText(heading, heading + "Vellacor Service".length)
            verify(headingFormat.indexOf("font-weight:600") >= 0, headingFormat)
            var escaped = text.indexOf("<b>escaped</b>")
            var escapedFormat = area.getFormattedText(escaped, escaped + "<b>escaped</b>".length)
            verify(escapedFormat.indexOf("&lt;b&gt;escaped&lt;/b&gt;") >= 0, escapedFormat)
            verify(escapedFormat.indexOf("font-weight") === -1, escapedFormat)
            screenshot(dialog.contentItem, "download-update")
        }

        function test_decliningIsReportedOnce_data() {
            return [
                { tag: "cancel button", how: "cancel" },
                { tag: "closed through the window frame", how: "frame" },
                { tag: "Escape", how: "escape" }
            ]
        }

        function test_decliningIsReportedOnce(data) {
            var dialog = open()
            if (data.how === "cancel") {
                mouseClick(Helpers.findChild(dialog.contentItem, "cancelButton"))
            } else if (data.how === "escape") {
                var notes = Helpers.findChild(dialog.contentItem, "releaseNotes")
                var window = notes.Window.window
                window.requestActivate()
                tryVerify(function() { return window.active })
                notes.forceActiveFocus()
                keyClick(Qt.Key_Escape)
            } else {
                dialog.close()
            }
            verify(!dialog.visible)
            verify(dialog.isCleanedUp)
            compare(AmplitudeAnalytics.calls.length, 1)
            var args = AmplitudeAnalytics.calls[0].args
            compare(args[0], Definitions.SOFTWARE_UPDATING)
            compare(args[1], { "Action": "Rejected", "Version": "4.1.2" })
            compare(_mainWindow.count("destroyObject"), 1)

            // A later showing and hiding does nothing more.
            dialog.open()
            dialog.close()
            compare(AmplitudeAnalytics.calls.length, 1)
            compare(_mainWindow.count("destroyObject"), 1)
        }

        function test_noNewerPackageLeavesTheNotesEmpty() {
            var dialog = open()
            compare(notesText(dialog), "")
            verify(Helpers.findChild(dialog.contentItem, "installButton").visible)
            verify(Helpers.findChild(dialog.contentItem, "cancelButton").visible)
            var link = Helpers.findChild(dialog.contentItem, "releaseNotesLink")
            verify(link.text.indexOf("href=\"https://help.example/release-notes\"") >= 0, link.text)
        }
    }
}
