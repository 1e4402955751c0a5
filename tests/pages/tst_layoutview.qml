import QtQuick 2.15
import QtQuick.Dialogs 1.3
import QtTest 1.15
import QuorvelDefinitions 1.0
import "../views/ViewTestHelpers.js" as Helpers
import "qrc:/views/module_layout"

Rectangle {
    id: root
    width: 1200
    height: 800
    color: "white"

    Component {
        id: pageComponent
        LayoutView { anchors.fill: parent }
    }

    // The tab's application as an update of the application list gives it anew: another object.
    Component {
        id: replacementApp
        QtObject {
            property string id: "com.example.photoedit"
            property string name: "PhotoEdit"
            property int status: App.DISCONNECTED
            property color statusColor: "red"
            property string statusHelpText: "Not connected"
            property string statusHelpUrl: "https://help.example.org/photoedit"
            property var modes: ["Library"]
            property var installMessages: [{ "message": "Plug-in installed", "status": true }]
            property var inputs: []
            property var filteredProfiles: []
            property QtObject filters: QtObject {
                property var validNums: ({})
                property var dials: []
                property var sliders: []
                property var keys: []
                property var rotunels: []
                property string searchText: ""
                signal moduleNumsCleared()
            }
        }
    }

    TestCase {
        name: "LayoutView"
        when: windowShown

        property bool shotDone: false
        property var originalApp: null

        function init() {
            if (originalApp)
                tabProfile.app = originalApp
            originalApp = tabProfile.app
            _mainWindow.calls = []
            _presetController.calls = []
            _presetController.saveResult = true
            _userPreferences.calls = []
            _userPreferences.modeSwitchingEnabled = true
            tabProfile.calls = []
            tabProfile.tags = []
            tabProfile.selectedModuleUuid = ""
            tabProfile.hasAdobeExtensionApp = false
            tabProfile.app.status = App.CONNECTED
            tabProfile.app.statusHelpUrl = "https://help.example.org/photoedit"
            tabProfile.app.filters.validNums = {}
            AmplitudeAnalytics.calls = []
            tabController.calls = []
        }

        function screenshot(item, name) {
            shotDone = false
            Helpers.saveScreenshot(item, screenshotDir, name, function() { shotDone = true })
            tryVerify(function() { return shotDone }, 5000)
        }

        function test_pageAsksForThePluginInstallAndShowsTheConnectPicture() {
            var page = createTemporaryObject(pageComponent, root)
            compare(tabController.calls.length, 1)
            compare(tabController.calls[0].args, ["com.example.photoedit"])
            var cover = Helpers.findChild(page, "hardwareMissing")
            verify(cover.visible)
            verify(cover.flashing)
            wait(100)
            screenshot(page, "layout-view-no-hardware")
            Helpers.findChild(page, "layoutView").isEmpty = false
            verify(!cover.visible)
            // Gone from sight, the picture stops flashing rather than run on unseen.
            verify(!cover.flashing)
        }

        function test_pageOfATabThatAskedForThePluginDoesNotAskAgain() {
            createTemporaryObject(pageComponent, root, { "installAskedByTabs": true })
            compare(tabController.calls.length, 0)
        }

        function test_resetSavesBeforeClearing_data() {
            return [
                { tag: "save went out", button: StandardButton.Save, saved: true, cleared: 1 },
                { tag: "save cancelled", button: StandardButton.Save, saved: false, cleared: 0 },
                { tag: "discard", button: StandardButton.Discard, saved: true, cleared: 1 },
                { tag: "cancel", button: StandardButton.Cancel, saved: true, cleared: 0 }
            ]
        }

        function test_resetSavesBeforeClearing(data) {
            var page = createTemporaryObject(pageComponent, root)
            _presetController.saveResult = data.saved
            page.resetModules(data.button)
            compare(_presetController.count("save"), data.button === StandardButton.Save ? 1 : 0)
            compare(tabProfile.count("clearAllModules"), data.cleared)
        }

        function test_statusClick_data() {
            return [
                { tag: "connected", status: App.CONNECTED, url: "https://help.example.org/x", adobe: false, events: 0, overlay: false },
                { tag: "web help", status: App.DISCONNECTED, url: "https://help.example.org/x", adobe: false, events: 1, overlay: false },
                { tag: "file address", status: App.DISCONNECTED, url: "file:///etc/passwd", adobe: false, events: 1, overlay: false },
                { tag: "extension", status: App.CLOSED, url: "", adobe: true, events: 1, overlay: true }
            ]
        }

        function test_statusClick(data) {
            var page = createTemporaryObject(pageComponent, root)
            tabProfile.app.status = data.status
            tabProfile.app.statusHelpUrl = data.url
            tabProfile.hasAdobeExtensionApp = data.adobe
            // Only the web address reaches the browser (which the test platform cannot open).
            if (data.tag === "web help")
                ignoreWarning("This plugin does not support QPlatformServices::openUrl() for '" + data.url + "'.")
            page.statusClicked()
            compare(AmplitudeAnalytics.calls.length, data.events)
            compare(Helpers.findChild(page, "extensionOverlay").visible, data.overlay)
            compare(Helpers.findChild(page, "layoutView").enabled, !data.overlay)
            if (data.overlay) {
                Helpers.findChild(page, "layoutView").isEmpty = false
                screenshot(page, "layout-view-extension-overlay")
                mouseClick(Helpers.findChild(page, "closeOverlay"))
                verify(!Helpers.findChild(page, "extensionOverlay").visible)
                verify(Helpers.findChild(page, "layoutView").enabled)
            }
        }

        function test_installNoticesCloseTogether() {
            var page = createTemporaryObject(pageComponent, root)
            Helpers.findChild(page, "layoutView").isEmpty = false
            tabProfile.app.installMessages = [{ "message": "Plug-in installed", "status": true },
                                              { "message": "Installation failed: no access", "status": false }]
            tabProfile.app.installMessagesChanged()
            compare(page.installMessages.count, 2)
            wait(50)
            screenshot(page, "layout-view-install-notices")
            var corners = Helpers.findVisibleChildren(page, "closeNotices")
            compare(corners.length, 2)
            mouseClick(corners[0])
            tabProfile.app.installMessagesChanged()
            compare(page.installMessages.count, 0)
        }

        function test_modeButton() {
            var page = createTemporaryObject(pageComponent, root)
            var button = Helpers.findChild(page, "modesButton")
            verify(button.visible)
            compare(button.tooltipText, "Select Modes")
            verify(!button.inverseColors)
            tabProfile.tags = ["Develop", "Library"]
            compare(button.tooltipText, "Modes: Develop, Library")
            verify(button.inverseColors)
            _userPreferences.modeSwitchingEnabled = false
            verify(!button.visible)
        }

        function test_dialogsAreMadeWhenFirstAskedFor() {
            var page = createTemporaryObject(pageComponent, root)
            var modes = Helpers.findChild(page, "modeTags")
            compare(modes.item, null)
            Helpers.findChild(page, "modesButton").onClickCallback()
            verify(modes.item)
            verify(modes.item.visible)
            modes.item.close()
            // Asked for again: the same window.
            var window = modes.item
            Helpers.findChild(page, "modesButton").onClickCallback()
            compare(modes.item, window)
            modes.item.close()
        }

        function test_pageFollowsANewApplicationObject() {
            var page = createTemporaryObject(pageComponent, root)
            var statusIcon = Helpers.findChild(page, "statusIcon")
            compare(page.installMessages.count, 0)

            tabProfile.app = createTemporaryObject(replacementApp, root)
            verify(Helpers.findChild(page, "modesButton").visible)
            verify(Helpers.findChild(page, "retryButton").visible)
            verify(statusIcon.parent.visible)
            compare(page.installMessages.count, 1)
            // Not connected: the status icon flashes.
            tryVerify(function() { return statusIcon.opacity < 1 }, 3000)

            // The new object's own changes reach the page.
            tabProfile.app.status = App.CONNECTED
            compare(statusIcon.opacity, 1)
        }

        function cleanup() {
            warningWatch.stop()
        }

        function test_quickStartPanel() {
            warningWatch.start()
            var page = createTemporaryObject(pageComponent, root)
            var panel = Helpers.findChild(page, "quickStartPanel")
            compare(panel.state, "")
            // A closed panel has made none of its filters yet.
            compare(Helpers.findChild(panel, "count_dial_1-3"), null)
            Helpers.findChild(page, "quickStartToggle").onClickCallback()
            compare(panel.state, "expanded")
            compare(_userPreferences.calls[_userPreferences.calls.length - 1].args, ["profile-1", true])
            tryCompare(panel, "height", page.height - 100, 2000)
            compare(warningWatch.stop(), [])
            // The open panel leaves every button of the toolbar whole and free to click.
            var toolbar = Helpers.findChild(page, "toolbar")
            var panelBox = panel.mapToItem(page, 0, 0, panel.width, panel.height)
            for (var i = 0; i < toolbar.children.length; ++i) {
                var button = toolbar.children[i]
                if (!button.visible || button.width === 0 || button.height === 0)
                    continue
                var box = button.mapToItem(page, 0, 0, button.width, button.height)
                verify(box.x >= panelBox.x + panelBox.width || box.y + box.height <= panelBox.y,
                       "toolbar entry " + i + " under the panel: " + JSON.stringify(box))
                verify(box.y >= 0 && box.y + box.height <= page.height, "toolbar entry " + i + " off the page")
            }
            Helpers.findChild(page, "layoutView").isEmpty = false
            screenshot(page, "layout-view-quick-start")

            var box = Helpers.findChild(panel, "count_dial_1-3")
            mouseClick(box)
            compare(tabProfile.app.filters.validNums.dial, [1, 2, 3])
            mouseClick(Helpers.findChild(panel, "clearFiltersButton"))
            verify(!box.checked)
            compare(tabProfile.app.filters.dials, [])

            // Another tab's page ignores the preference; this one follows it while its profile is active.
            ProfileModel.activeProfileId = "other"
            _userPreferences.showQuickStart = false
            compare(panel.state, "expanded")
            ProfileModel.activeProfileId = "profile-1"
            _userPreferences.showQuickStart = true
            _userPreferences.showQuickStart = false
            compare(panel.state, "")
        }

        function test_openBoxesReadASingleLargerCount() {
            tabProfile.app.filters.validNums = { "dial": [9], "rotunel": [1] }
            var page = createTemporaryObject(pageComponent, root)
            var panel = Helpers.findChild(page, "quickStartPanel")
            panel.state = "expanded"
            verify(Helpers.findChild(panel, "count_dial_7+").checked)
            verify(!Helpers.findChild(panel, "count_dial_1-3").checked)
            verify(Helpers.findChild(panel, "count_rotunel_1").checked)
        }

        function test_moduleWindowFollowsTheSelection() {
            warningWatch.start()
            var page = createTemporaryObject(pageComponent, root)
            // Made with the first selection, not with the page.
            compare(page.moduleWindow, null)
            tabProfile.selectedModuleType = "dial"
            tabProfile.selectedModuleUuid = "Dl0cV8rT"
            var moduleWindow = page.moduleWindow
            verify(moduleWindow)
            verify(moduleWindow.visible)
            compare(_mainWindow.count("closePreviewLayout"), 1)
            compare(_mainWindow.calls.filter(function(c) { return c.name === "enableQuorvelHotkeys" })[0].args, [false])
            moduleWindow.close()
            compare(tabProfile.selectedModuleUuid, "")
            verify(!moduleWindow.visible)
            var hotkeys = _mainWindow.calls.filter(function(c) { return c.name === "enableQuorvelHotkeys" })
            compare(hotkeys[hotkeys.length - 1].args, [true])

            // The window is kept for the next selection.
            tabProfile.selectedModuleUuid = "Dl0cV8rT"
            compare(page.moduleWindow, moduleWindow)
            verify(moduleWindow.visible)
            compare(_mainWindow.count("closePreviewLayout"), 2)
            compare(warningWatch.stop(), [])
        }
    }
}
