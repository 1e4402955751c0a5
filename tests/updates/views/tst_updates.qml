import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import QuorvelDefinitions 1.0
import "../../views/ViewTestHelpers.js" as Helpers
import "qrc:/views/menu_dialogs"

Item {
    id: root
    width: 500
    height: 800

    Component { id: updatesComponent; Updates {} }

    TestCase {
        name: "Updates"
        when: windowShown

        readonly property string support: "https://support.vellacor.example/hc/en-us/requests/new"
        readonly property string notice: "This is a special version intended to provide support\n"
                                         + "for Quorvel Core and legacy macOS versions 10.12-10.13\n"
                                         + "This version does not receive updates."
        property bool shotDone: false

        function cleanup() {
            testLanguage.use("")
        }

        function init() {
            _mainWindow.calls = []
            _mainWindow.numModulesConnected = 0
            QuorvelLayout.exists = false
            QuorvelLayout.hasTalvek = false
            Brenix.calls = []
            Brenix.currentFirmwareVersion = ""
            Brenix.latestFirmwareVersion = ""
            Brenix.firmwareUpdateError = ""
            OldCoreAndNativePluginUpdater.calls = []
            SoftwareUpdater.calls = []
            SoftwareUpdater.updateVersion = ""
        }

        function screenshot(item, name) {
            shotDone = false
            Helpers.saveScreenshot(item, screenshotDir, name, function() { shotDone = true })
            tryVerify(function() { return shotDone }, 5000)
        }

        // The view over the given hardware: "none", "older" (older core) or "newer" (newer core).
        function openView(hardware, modules) {
            QuorvelLayout.exists = hardware !== "none"
            QuorvelLayout.hasTalvek = hardware === "newer"
            _mainWindow.numModulesConnected = modules
            var dialog = createTemporaryObject(updatesComponent, root)
            dialog.open()
            tryVerify(function() { return dialog.visible })
            return dialog
        }

        function child(dialog, name) {
            var found = Helpers.findChild(dialog.contentItem, name)
            verify(found, name)
            return found
        }

        function expand(dialog) {
            mouseClick(child(dialog, "advancedOptions"))
            return child(dialog, "firmwareReinstallButton")
        }

        function test_shortenedError_data() {
            return [
                { tag: "words before a path", error: "failed at /tmp/dfu/image.hex", shown: "\u2026/image.hex" },
                { tag: "absolute path first", error: "/usr/bin/tool crashed", shown: "/\u2026/tool crashed" },
                { tag: "empty", error: "", shown: "UNKNOWN ERROR" },
                { tag: "no path, trimmed", error: "  device busy \n", shown: "device busy" },
                { tag: "backslashes", error: "C:\\Users\\me\\fw.hex not found", shown: "\u2026/fw.hex not found" },
                { tag: "words between paths join the run", error: "copy a/b to c/d", shown: "\u2026/d" }
            ]
        }

        function test_shortenedError(data) {
            var dialog = openView("newer", 1)
            compare(dialog.shortenedError(data.error), data.shown)
            // And as the service's failure shows it.
            Brenix.firmwareUpdateError = data.error
            Brenix.firmwareUpdateStatusChanged(BRENIX.FW_ERROR_NOT_SPECIFIED)
            compare(child(dialog, "statusText").text,
                    "Firmware update failed due to \"" + data.shown + "\". Disconnect and reconnect your Core and "
                    + "try again. If this continues, please contact us at " + support)
        }

        function test_serviceStatus_data() {
            var help = "For more information, please search \"Firmware Update Mode\" on " + support
            return [
                { tag: "start", status: BRENIX.FW_START, text: "", bar: true, state: "updating" },
                { tag: "bootloader", status: BRENIX.FW_BOOTLOADER, bar: true, state: "updating",
                  text: "Do not unplug your Core module. Placing your Core module in Firmware Update Mode..." },
                { tag: "drivers", status: BRENIX.FW_DRIVER_INSTALL, bar: true, state: "updating",
                  text: "Do not unplug your Core module. Installing drivers..." },
                { tag: "flash", status: BRENIX.FW_FLASH, bar: true, state: "updating",
                  text: "Do not unplug your Core module. Installing firmware..." },
                { tag: "no device", status: BRENIX.FW_ERROR_NO_DEVICE, bar: true, state: "updating",
                  text: "Could not find your Vellacor Core module in Firmware Update Mode. " + help },
                { tag: "too many devices", status: BRENIX.FW_ERROR_TOO_MANY_DEVICE, bar: true, state: "updating",
                  text: "Could not locate the correct device for Firmware Update Mode. Please disconnect other USB "
                        + "devices such as MIDI controllers, Arduino, input peripherals, and try again. " + help },
                { tag: "driver install", status: BRENIX.FW_ERROR_DRIVER_INSTALL, bar: true, state: "updating",
                  text: "Could not install drivers. Please grant Administrator permission when prompted by Windows. "
                        + help },
                { tag: "checksum", status: BRENIX.FW_ERROR_CHECKSUM, bar: true, state: "updating",
                  text: "Could not validate Firmware Update file. Please re-install Vellacor Fabrane and try again. "
                        + "If this continues, please contact us at " + support },
                { tag: "success", status: BRENIX.FW_SUCCESS_NO_REPLUG_NEEDED, bar: true, state: "ready", value: 100,
                  text: "Firmware installed successfully. Your Core module should automatically restart. If it "
                        + "does not, unplug and replug its USB cable." },
                { tag: "success, replug", status: BRENIX.FW_SUCCESS_REPLUG_NEEDED, bar: true, state: "ready",
                  value: 100, text: "Firmware installed successfully. Please unplug and replug your Core module's "
                                    + "USB cable to complete the update." },
                { tag: "undefined", status: BRENIX.FW_UNDEFINED, text: "", bar: false, state: "updating" },
                { tag: "not started", status: BRENIX.FW_NOT_STARTED, text: "", bar: false, state: "updating" }
            ]
        }

        // Each status as it arrives during an update the button started, its bar already shown.
        function test_serviceStatus(data) {
            var dialog = openView("newer", 1)
            var button = child(dialog, "updateButton")
            var bar = child(dialog, "progressBar")
            mouseClick(button)
            compare(Brenix.count("startFirmwareUpdate"), 1)
            compare(dialog.contentItem.state, "updating")
            verify(!button.enabled)
            Brenix.firmwareUpdateStatusChanged(BRENIX.FW_START)
            verify(bar.visible)

            Brenix.firmwareUpdateStatusChanged(data.status)
            compare(child(dialog, "statusText").text, data.text)
            compare(bar.visible, data.bar)
            compare(dialog.contentItem.state, data.state)
            compare(button.enabled, data.state !== "updating")
            if (data.value !== undefined)
                tryCompare(bar, "value", data.value)
        }

        function test_finishedUpdateShowsTheNewVersion_data() {
            return [
                { tag: "restarts by itself", status: BRENIX.FW_SUCCESS_NO_REPLUG_NEEDED },
                { tag: "replug needed", status: BRENIX.FW_SUCCESS_REPLUG_NEEDED }
            ]
        }

        // Once an update has ended well the view shows the installed version and offers no update to
        // it, before and after the service reports the core's new version.
        function test_finishedUpdateShowsTheNewVersion(data) {
            Brenix.latestFirmwareVersion = "2.0.1"
            Brenix.currentFirmwareVersion = "1.9.0"
            var dialog = openView("newer", 1)
            var button = child(dialog, "updateButton")
            compare(button.text, "Update Firmware (2.0.1)")
            mouseClick(button)
            Brenix.firmwareUpdateStatusChanged(BRENIX.FW_START)
            Brenix.firmwareUpdateStatusChanged(data.status)
            compare(child(dialog, "firmwareVersion").text, "Current Firmware Version: 2.0.1")
            compare(button.text, "Reinstall Firmware (2.0.1)")
            verify(!dialog.firmwareUpdateAvailable)

            Brenix.currentFirmwareVersion = "2.0.1"
            compare(child(dialog, "firmwareVersion").text, "Current Firmware Version: 2.0.1")
            compare(button.text, "Reinstall Firmware (2.0.1)")
        }

        function test_serviceProgress_data() {
            return [
                { tag: "half", progress: 0.5, shown: 25 },
                { tag: "almost", progress: 0.98, shown: 49 },
                { tag: "complete", progress: 1, shown: 100 }
            ]
        }

        function test_serviceProgress(data) {
            var dialog = openView("newer", 1)
            Brenix.firmwareUpdateProgressChanged(data.progress)
            tryCompare(child(dialog, "progressBar"), "value", data.shown)
        }

        function test_errorKeepsTheButtonDisabledWhileOpen() {
            var dialog = openView("newer", 1)
            var button = child(dialog, "updateButton")
            mouseClick(button)
            Brenix.firmwareUpdateStatusChanged(BRENIX.FW_ERROR_CHECKSUM)
            _mainWindow.numModulesConnected = 2
            _mainWindow.numModulesConnected = 1
            QuorvelLayout.layoutModelUpdated()
            compare(dialog.contentItem.state, "updating")
            verify(!button.enabled)
        }

        function test_hardware_data() {
            var noticeText = "Remove all modules from your Quorvel Core to begin reinstallation"
            return [
                { tag: "no hardware", hardware: "none", modules: 0, latest: "", current: "", state: "ready",
                  update: "Update Firmware", olderCore: false, screenIcons: false, reinstall: true, warning: "" },
                { tag: "no hardware, the service knows the latest", hardware: "none", modules: 0, latest: "2.0.1",
                  current: "", state: "ready", update: "Update Firmware (2.0.1)", olderCore: false,
                  screenIcons: false, reinstall: true, warning: "" },
                { tag: "older core alone", hardware: "older", modules: 1, latest: "", current: "", state: "ready",
                  update: "Reinstall Firmware ()", olderCore: true, screenIcons: true, reinstall: true, warning: "" },
                { tag: "older core with modules", hardware: "older", modules: 3, latest: "", current: "",
                  state: "otherModules", update: "Reinstall Firmware ()", olderCore: true, screenIcons: false,
                  reinstall: false, warning: noticeText },
                { tag: "newer core up to date", hardware: "newer", modules: 2, latest: "2.0.1", current: "2.0.1",
                  state: "ready", update: "Reinstall Firmware (2.0.1)", olderCore: false, screenIcons: false,
                  reinstall: false, warning: "" },
                { tag: "newer core behind", hardware: "newer", modules: 1, latest: "2.0.1", current: "1.9.0",
                  state: "ready", update: "Update Firmware (2.0.1)", olderCore: false, screenIcons: false,
                  reinstall: false, warning: "" },
                { tag: "newer core, current unknown", hardware: "newer", modules: 1, latest: "2.0.1", current: "",
                  state: "ready", update: "Update Firmware (2.0.1)", olderCore: false, screenIcons: false,
                  reinstall: false, warning: "" },
                { tag: "newer core, neither known", hardware: "newer", modules: 1, latest: "", current: "",
                  state: "ready", update: "Update Firmware", olderCore: false, screenIcons: false,
                  reinstall: false, warning: "" }
            ]
        }

        function test_hardware(data) {
            Brenix.latestFirmwareVersion = data.latest
            Brenix.currentFirmwareVersion = data.current
            var dialog = openView(data.hardware, data.modules)
            var button = child(dialog, "updateButton")
            var screenIcons = child(dialog, "screenIconButton")
            compare(dialog.contentItem.state, data.state)
            compare(child(dialog, "warnings").text, data.warning)
            compare(button.text, data.update)
            compare(button.visible, !data.olderCore)
            compare(button.enabled, data.state === "ready")
            compare(child(dialog, "olderCoreLabel").visible, data.olderCore)
            compare(screenIcons.visible, data.olderCore)
            if (data.olderCore)
                compare(screenIcons.enabled, data.screenIcons)
            var reinstall = expand(dialog)
            verify(reinstall.visible)
            compare(reinstall.enabled, data.reinstall)
            compare(child(dialog, "firmwareVersion").text,
                    "Current Firmware Version: " + (data.hardware === "none" ? "" : data.current))
            // Only the newer core's firmware information is asked of the service.
            compare(Brenix.count("send"), data.hardware === "newer" ? 1 : 0)
            // Without a current version the comparison falls back to the coordinator's.
            compare(OldCoreAndNativePluginUpdater.count("getFirmwareVersionSettings") > 0, data.current === "")
        }

        function test_firmwareInformationIsAskedOncePerNewerCore() {
            var dialog = openView("newer", 1)
            compare(Brenix.calls[0].name, "send")
            compare(Brenix.calls[0].args[0], "get")
            compare(Brenix.calls[0].args[1], ["firmwareInfo"])
            QuorvelLayout.layoutModelUpdated()
            compare(Brenix.count("send"), 1)

            QuorvelLayout.hasTalvek = false
            QuorvelLayout.layoutModelUpdated()
            verify(!dialog.hasTalvek)
            QuorvelLayout.hasTalvek = true
            QuorvelLayout.layoutModelUpdated()
            compare(Brenix.count("send"), 2)
            // A success asks again only when the core has gone and come back.
            Brenix.firmwareUpdateStatusChanged(BRENIX.FW_SUCCESS_REPLUG_NEEDED)
            compare(Brenix.count("send"), 2)
        }

        function test_olderCoreReinstalls() {
            var dialog = openView("older", 1)
            mouseClick(child(dialog, "screenIconButton"))
            compare(OldCoreAndNativePluginUpdater.count("performScreenImageUpdate"), 1)
            mouseClick(expand(dialog))
            var calls = OldCoreAndNativePluginUpdater.calls.filter(function(call) {
                return call.name === "performFirmwareUpdate"
            })
            compare(calls.length, 1)
            compare(calls[0].args, [false, 0])

            var status = child(dialog, "statusText")
            var bar = child(dialog, "progressBar")
            OldCoreAndNativePluginUpdater.updateProgress("Erasing...", 33)
            compare(status.text, "Do not unplug your Quorvel Core or attach other modules. Firmware/Screen Icons "
                                 + "reinstall in progress...")
            verify(!bar.visible)
            compare(dialog.contentItem.state, "ready")
            OldCoreAndNativePluginUpdater.success()
            compare(status.text, "Quorvel Firmware/Screen Icons reinstalled successfully. Your Quorvel Core should "
                                 + "automatically restart. If it does not, unplug and replug its USB cable.")
            compare(dialog.contentItem.state, "success")
            verify(child(dialog, "updateButton").enabled)
        }

        function test_olderCoreErrorStaysShownAfterTheStateIsRecomputed_data() {
            return [
                { tag: "alone", modules: 1, state: "ready" },
                { tag: "modules attached meanwhile", modules: 2, state: "otherModules" }
            ]
        }

        function test_olderCoreErrorStaysShownAfterTheStateIsRecomputed(data) {
            var dialog = openView("older", 1)
            mouseClick(child(dialog, "screenIconButton"))
            OldCoreAndNativePluginUpdater.updateProgress("Writing...", 50)
            _mainWindow.numModulesConnected = data.modules
            OldCoreAndNativePluginUpdater.updateError("no reply")
            compare(dialog.contentItem.state, data.state)
            compare(child(dialog, "statusText").text,
                    "We couldn't perform the firmware reinstall for your Quorvel Core. Please restart Fabrane and "
                    + "try again. If this continues, please contact us at " + support)
        }

        function test_softwareCheckShowsTheNoticeAfterSearching() {
            SoftwareUpdater.updateVersion = "4.3.0"
            var dialog = openView("none", 0)
            var info = child(dialog, "newUpdatesInfo")
            compare(info.text, "Searching for updates...")
            // Completion runs two checks; neither opens the offer.
            compare(SoftwareUpdater.count("checkForUpdateQuiet"), 2)
            compare(child(dialog, "updateSoftwareInfo").text, "4.3.0")
            tryCompare(info, "text", notice, 5000)
            compare(child(dialog, "softwareVersion").text, "Current Software Version: 4.1.2")

            // Every further check searches again.
            _mainWindow.numModulesConnected = 1
            compare(info.text, "Searching for updates...")
            compare(SoftwareUpdater.count("checkForUpdateQuiet"), 3)
            tryCompare(info, "text", notice, 5000)
        }

        // The result of a firmware install shows whole above the advanced options, opened or not, in
        // the longer German too: the page scrolls to it, and its scroll bar shows there is more above.
        function test_installResultShowsWhole_data() {
            return [
                { tag: "advanced options closed", expand: false, language: "" },
                { tag: "advanced options open", expand: true, language: "" },
                { tag: "German, advanced options open", expand: true, language: "german" }
            ]
        }

        function test_installResultShowsWhole(data) {
            verify(testLanguage.use(data.language))
            var dialog = openView("newer", 1)
            if (data.expand)
                expand(dialog)
            mouseClick(child(dialog, "updateButton"))
            Brenix.firmwareUpdateStatusChanged(BRENIX.FW_START)
            Brenix.firmwareUpdateStatusChanged(BRENIX.FW_SUCCESS_NO_REPLUG_NEEDED)
            var status = child(dialog, "statusText")
            var page = child(dialog, "page")
            tryVerify(function() { return status.lineCount > 1 }, 2000, "the status is one line")
            var shown = function() {
                var top = status.mapToItem(page, 0, 0).y
                return top >= -0.5 && top + status.height <= page.height + 0.5
            }
            tryVerify(shown, 2000, "the status lies outside the page")
            // Its cell holds every line of it.
            verify(status.contentHeight <= status.height + 0.5, status.contentHeight + " > " + status.height)
            compare(child(dialog, "scrollBar").visible, page.contentHeight > page.height + 0.5)
            screenshot(dialog.contentItem, "updates-installed" + (data.language ? "-" + data.language : ""))
        }

        // A picture of the view over an older core, once the search has settled, in whatever language
        // the run has.
        function test_picture() {
            Brenix.currentFirmwareVersion = "1.4.6136"
            var dialog = openView("older", 1)
            tryVerify(function() { return child(dialog, "newUpdatesInfo").text === dialog.noUpdatesText }, 5000)
            mouseClick(child(dialog, "advancedOptions"))
            OldCoreAndNativePluginUpdater.updateProgress("Erasing...", 33)
            screenshot(dialog.contentItem, "updates")
        }

        function test_escapeClosesWhereverTheFocusIs() {
            var dialog = openView("none", 0)
            Helpers.focusOutside(this, dialog.contentItem.Window.window, dialog.contentItem)
            keyClick(Qt.Key_Escape)
            verify(dialog.isCleanedUp)
            compare(_mainWindow.count("destroyObject"), 1)
        }

        function test_closingDestroysOnce() {
            var dialog = openView("none", 0)
            dialog.close()
            verify(dialog.isCleanedUp)
            dialog.open()
            dialog.close()
            compare(_mainWindow.count("destroyObject"), 1)
        }
    }
}
