import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import QuorvelDefinitions 1.0
import "../views/ViewTestHelpers.js" as Helpers
import "qrc:/views/dialogs"
import "qrc:/views/menu_dialogs"

Item {
    id: root
    width: 900
    height: 600

    Component { id: customDialogComponent; CustomDialog {} }
    Component { id: gettingStartedComponent; GettingStarted {} }
    Component { id: quickStartComponent; QuickStartIntro {} }
    Component { id: preferencesComponent; Preferences {} }
    Component { id: modeTagsComponent; EditModeTags {} }
    Component {
        id: integrationsComponent
        Item {
            width: 520
            height: 240
            property alias page: page
            IntegrationsPage { id: page; anchors.fill: parent }
        }
    }

    TestCase {
        name: "Dialogs"
        when: windowShown

        property bool shotDone: false

        function init() {
            _mainWindow.calls = []
            _userPreferences.calls = []
            _userPreferences.translations = QuorvelTranslations
            AmplitudeAnalytics.calls = []
            AppModel.calls = []
            AppModel.clear()
        }

        function screenshot(item, name) {
            shotDone = false
            Helpers.saveScreenshot(item, screenshotDir, name, function() { shotDone = true })
            tryVerify(function() { return shotDone }, 5000)
        }

        function analyticsOfType(type) {
            return AmplitudeAnalytics.calls.filter(function(call) { return call.args[0] === type })
        }

        function test_customDialogClosesOnceAndReportsADeviceError() {
            var dialog = createTemporaryObject(customDialogComponent, root,
                                               { messageText: "Module \uf071 not recognised", titleMessage: "Notice",
                                                 isDeviceErrorDialog: true })
            dialog.open()
            compare(dialog.title, "Notice")
            screenshot(dialog.contentItem, "custom-dialog")
            mouseClick(Helpers.findChild(dialog.contentItem, "closeButton"))
            verify(dialog.isCleanedUp)
            dialog.close()
            compare(_mainWindow.count("destroyObject"), 1)
            compare(_mainWindow.count("setDeviceErrorDialogClosed"), 1)
            compare(_mainWindow.calls[0].name, "setDeviceErrorDialogClosed")
        }

        function test_gettingStartedShowsTheTutorialAndCleansUpOnce() {
            var dialog = createTemporaryObject(gettingStartedComponent, root)
            dialog.open()
            var onboarding = dialog.contentItem
            tryVerify(function() { return Helpers.findChild(onboarding, "tutorialSlide") !== null })
            // Every step's title and text show whole in the dialog.
            var slide = Helpers.findChild(onboarding, "tutorialSlide")
            for (var step = 1; step <= slide.stepCount; ++step) {
                slide.goTo(step)
                var title = Helpers.findChild(slide, "title")
                var description = Helpers.findChild(slide, "description")
                tryVerify(function() { return description.parent.height >= description.contentHeight },
                          1000, "step " + step + ": " + description.contentHeight + " > " + description.parent.height)
                verify(title.contentWidth <= title.width, "step " + step)
                compare(Helpers.cutOff(description), "")
                compare(Helpers.cutOff(Helpers.findChild(slide, "doneButton")), "")
                if (step === 3)
                    screenshot(onboarding, "getting-started-step3")
            }
            // A longer (German) label widens the button instead of being cut.
            var skip = Helpers.findChild(slide, "doneButton")
            skip.text = "\u00dcberspringen"
            tryVerify(function() { return skip.width >= skip.implicitWidth }, 1000, skip.width + " < " + skip.implicitWidth)
            compare(Helpers.cutOff(skip), "")
            slide.goTo(1)
            screenshot(onboarding, "getting-started")
            mouseClick(Helpers.findChild(onboarding, "doneButton"))
            compare(_mainWindow.count("destroyObject"), 1)
        }

        function test_quickStartIntroChoices_data() {
            return [
                { tag: "yes", button: "yesButton", remember: false, show: true },
                { tag: "no, remembered", button: "noButton", remember: true, show: false }
            ]
        }

        function test_quickStartIntroChoices(data) {
            var dialog = createTemporaryObject(quickStartComponent, root, { appKey: "photoedit" })
            dialog.open()
            if (data.tag === "yes")
                screenshot(dialog.contentItem, "quick-start-intro")
            // The heading fits the dialog's frame.
            var heading = Helpers.findChild(dialog.contentItem, "heading")
            verify(heading.contentWidth <= heading.parent.width, heading.contentWidth + " > " + heading.parent.width)
            Helpers.findChild(dialog.contentItem, "rememberBox").checked = data.remember
            mouseClick(Helpers.findChild(dialog.contentItem, data.button))
            compare(_userPreferences.count("setShowQuickStart"), 1)
            compare(_userPreferences.showQuickStart, data.show)
            compare(_userPreferences.count("setRememberShowQuick"), data.remember ? 1 : 0)
            compare(_mainWindow.count("destroyObject"), 1)
        }

        function test_quickStartIntroClosedOtherwiseChangesNothing() {
            var dialog = createTemporaryObject(quickStartComponent, root)
            dialog.open()
            dialog.close()
            compare(_userPreferences.calls.length, 0)
            compare(_mainWindow.count("destroyObject"), 1)
        }

        function test_preferencesPages() {
            var dialog = createTemporaryObject(preferencesComponent, root)
            dialog.open()
            var content = dialog.contentItem
            compare(content.state, "appearance")
            screenshot(content, "preferences-appearance")
            var names = ["profile", "window", "integrations", "advanced"]
            for (var i = 0; i < names.length; ++i) {
                mouseClick(Helpers.findChild(content, "entry_" + names[i]))
                compare(content.state, names[i])
                compare(Helpers.findChild(content, "entry_" + names[i]).checked, true)
                compare(Helpers.findChild(content, "entry_appearance").checked, false)
                // The entries' underline animates; the picture is taken once it has settled.
                wait(400)
                screenshot(content, "preferences-" + names[i])
            }
            mouseClick(Helpers.findChild(content, "doneButton"))
            compare(_mainWindow.count("destroyObject"), 1)
        }

        // A label as long as the German one wraps within the page's frame.
        function test_advancedLabelsStayInTheFrame() {
            var dialog = createTemporaryObject(preferencesComponent, root)
            dialog.open()
            var content = dialog.contentItem
            mouseClick(Helpers.findChild(content, "entry_advanced"))
            var box = Helpers.findChild(content, "manualEntryBox")
            tryVerify(function() { return box.width > 0 })
            box.text = "Debugging der Moduleinstellungen \u00fcber die Ansicht \u201eManuelle Eingabe\u201c aktivieren"
            tryVerify(function() { return box.contentItem.lineCount > 1 })
            compare(Helpers.cutOff(box), "")
            verify(box.contentItem.contentWidth <= box.contentItem.width - box.contentItem.leftPadding + 0.5)
        }

        function test_integrationsButtonsAreWhole() {
            var dialog = createTemporaryObject(preferencesComponent, root)
            dialog.open()
            var content = dialog.contentItem
            mouseClick(Helpers.findChild(content, "entry_integrations"))
            tryVerify(function() { return Helpers.findChild(content, "clearAllButton") !== null })
            var names = ["addButton", "reloadButton", "removeButton", "clearAllButton"]
            for (var i = 0; i < names.length; ++i) {
                var button = Helpers.findChild(content, names[i])
                tryVerify(function() { return button.width > 0 })
                compare(Helpers.cutOff(button), "")
            }
        }

        function test_escapeCloses_data() {
            return [
                { tag: "preferences", component: preferencesComponent, window: false },
                { tag: "getting started", component: gettingStartedComponent, window: false },
                { tag: "mode switching", component: modeTagsComponent, window: true }
            ]
        }

        // Whatever holds the focus in the dialog's window.
        function test_escapeCloses(data) {
            var dialog = createTemporaryObject(data.component, root)
            if (data.window)
                dialog.show()
            else
                dialog.open()
            // A plain window's own content item holds every focus of the window: its search is the content.
            var content = data.window ? Helpers.findChild(dialog.contentItem, "modeSearch") : dialog.contentItem
            tryVerify(function() { return content.Window.window !== null && content.Window.window.visible })
            Helpers.focusOutside(this, content.Window.window, content)
            keyClick(Qt.Key_Escape)
            if (data.window)
                tryVerify(function() { return !dialog.visible })
            else
                compare(_mainWindow.count("destroyObject"), 1)
        }

        function test_preferenceToggleSendsAnalyticsOnlyOnAChange() {
            _userPreferences.animations = true
            var dialog = createTemporaryObject(preferencesComponent, root)
            dialog.open()
            var box = Helpers.findChild(dialog.contentItem, "animationsBox")
            verify(box.checked)
            mouseClick(box)
            compare(_userPreferences.animations, false)
            var sent = analyticsOfType(Definitions.PREFERENCES_TOGGLING)
            compare(sent.length, 1)
            compare(sent[0].args[1], { "Property": "Module animations", "Value": "Off", "Screen Name": "Preferences Dialog" })
            compare(sent[0].args[2], { "Module animations": "Off" })
            // A box that is made to agree with the stored value reports nothing.
            box.checked = false
            box.toggled()
            compare(analyticsOfType(Definitions.PREFERENCES_TOGGLING).length, 1)
            _userPreferences.animations = true
        }

        // Opens the list with a click and picks the entry with the keys (the list answers a click
        // only once the press that opened it is well past).
        function chooseLanguage(languageBox, index) {
            mouseClick(languageBox.box)
            tryVerify(function() { return languageBox.box.popup.visible })
            while (languageBox.box.highlightedIndex < index)
                keyClick(Qt.Key_Down)
            while (languageBox.box.highlightedIndex > index)
                keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Return)
            tryVerify(function() { return !languageBox.box.popup.visible })
        }

        // The language is chosen among the offered ones, stored for the next start, and the restart
        // that shows it is offered until the choice is the run's own language again.
        function test_languageChoice() {
            QuorvelTranslations.calls = []
            QuorvelTranslations.selectedIndex = 0
            var dialog = createTemporaryObject(preferencesComponent, root)
            dialog.open()
            var content = dialog.contentItem
            var languageBox = Helpers.findChild(content, "languageBox")
            var restartButton = Helpers.findChild(content, "restartButton")
            var note = Helpers.findChild(content, "restartNote")
            compare(languageBox.box.count, 2)
            compare(languageBox.box.textAt(0), "English")
            compare(languageBox.box.textAt(1), "Deutsch")
            compare(languageBox.currentIndex, 0)
            verify(!restartButton.visible)
            verify(!note.visible)

            chooseLanguage(languageBox, 1)
            compare(QuorvelTranslations.calls.map(function(call) { return [call.name].concat(call.args) }),
                    [["setAppLanguage", 1]])
            compare(_userPreferences.calls[_userPreferences.calls.length - 1].name, "languageChanged")
            verify(restartButton.visible)
            verify(note.visible)
            compare(Helpers.cutOff(restartButton), "")
            // The page's frame (inside its 10 px margin) holds the chooser, the button and the note.
            var area = Helpers.findChild(content, "pageArea")
            var noteBox = note.mapToItem(area, 0, 0, note.width, note.height)
            verify(noteBox.y + noteBox.height <= area.height - 10, JSON.stringify(noteBox) + " below " + area.height)
            screenshot(content, "preferences-appearance-language")
            compare(_mainWindow.count("setIsAppRestarting"), 0)

            // Back to the run's own language: nothing to restart for.
            chooseLanguage(languageBox, 0)
            verify(!restartButton.visible)
            chooseLanguage(languageBox, 1)
            verify(restartButton.visible)

            mouseClick(restartButton)
            compare(_mainWindow.calls.map(function(call) { return call.name }).filter(function(name) {
                return name === "setIsAppRestarting" || name === "forceClose" }), ["setIsAppRestarting", "forceClose"])
            compare(_mainWindow.calls.filter(function(call) { return call.name === "setIsAppRestarting" })[0].args, [true])
            dialog.close()

            // A choice still waiting for its restart is offered again when the page is next shown.
            var again = createTemporaryObject(preferencesComponent, root)
            again.open()
            compare(Helpers.findChild(again.contentItem, "languageBox").currentIndex, 1)
            verify(Helpers.findChild(again.contentItem, "restartButton").visible)
            QuorvelTranslations.selectedIndex = 0
        }

        function test_quickStartPreferenceIsRemembered() {
            _userPreferences.showQuickStart = false
            var dialog = createTemporaryObject(preferencesComponent, root)
            dialog.open()
            mouseClick(Helpers.findChild(dialog.contentItem, "entry_profile"))
            mouseClick(Helpers.findChild(dialog.contentItem, "quickStartBox"))
            compare(_userPreferences.showQuickStart, true)
            compare(_userPreferences.count("setRememberShowQuick"), 1)
        }

        function addRows() {
            AppModel.append({ appId: "builtin", name: "Photo", path: "/apps/photo", builtIn: true, isSigned: false, isSecondary: false })
            AppModel.append({ appId: "signed", name: "Signed", path: "/apps/signed", builtIn: false, isSigned: true, isSecondary: false })
            AppModel.append({ appId: "mine", name: "Mine", path: "/home/u/mine", builtIn: false, isSigned: false, isSecondary: false })
            AppModel.append({ appId: "nopath", name: "No path", path: "", builtIn: false, isSigned: false, isSecondary: false })
        }

        function test_integrationsRemoveActsOnlyOnASelectedCustomRow() {
            addRows()
            var holder = createTemporaryObject(integrationsComponent, root)
            var page = holder.page
            var remove = Helpers.findChild(page, "removeButton")
            // Nothing selected: the first row, built in, is never the one removed.
            compare(page.selectedAppIndex, -1)
            verify(!remove.enabled)
            page.removeSelected()
            compare(_userPreferences.count("removeApp"), 0)
            compare(AppModel.count_("reload"), 1)

            // A hidden signed row under the selection is not removed either.
            Helpers.findChild(page, "integrationsTable").selectedIndex = 1
            page.removeSelected()
            compare(_userPreferences.count("removeApp"), 0)

            Helpers.findChild(page, "integrationsTable").selectedIndex = 2
            verify(remove.enabled)
            screenshot(holder, "preferences-integrations-selected")
            mouseClick(remove)
            compare(_userPreferences.count("removeApp"), 1)
            compare(_userPreferences.calls[0].args, ["/home/u/mine"])
            var sent = analyticsOfType(Definitions.CUSTOM_APP_REMOVED)
            compare(sent.length, 1)
            compare(sent[0].args[1], { "ID": "mine" })
            compare(sent[0].args[2]["Custom App Count"], "3")
            compare(sent[0].args[2]["Custom App Names"], "Signed,Mine,No path")
            verify(page.removing)
            AppModel.dataSyncComplete()
            verify(!page.removing)

            // A custom row without a path only reloads the list.
            Helpers.findChild(page, "integrationsTable").selectedIndex = 3
            page.removeSelected()
            compare(_userPreferences.count("removeApp"), 1)
        }

        function test_integrationsAdd() {
            var holder = createTemporaryObject(integrationsComponent, root)
            _userPreferences.folderToLoad = ""
            holder.page.addApp()
            compare(AmplitudeAnalytics.calls.length, 0)
            compare(AppModel.count_("reload"), 0)
            _userPreferences.folderToLoad = "/home/u/new"
            holder.page.addApp()
            var sent = analyticsOfType(Definitions.CUSTOM_APP_LOADED)
            compare(sent.length, 1)
            compare(sent[0].args[1], { "Path": "/home/u/new" })
            compare(sent[0].args[2]["Custom App Names"], "-")
            compare(AppModel.count_("reload"), 1)
        }

        function test_modeTagsFilterAndSave() {
            tabProfile.tags = ["Develop"]
            ProfileModel.activeProfile = tabProfile
            var window = createTemporaryObject(modeTagsComponent, root)
            window.show()
            // The window's title bar names it as its heading does.
            compare(window.title, "Mode Switching")
            var search = Helpers.findChild(window.contentItem, "modeSearch")
            compare(search.title, window.title)
            var grid = Helpers.findChild(window.contentItem, "modeGrid")
            tryCompare(grid, "count", 3)
            tryVerify(function() { return grid.itemAtIndex(0) !== null }, 3000)
            screenshot(window.contentItem, "mode-tags")
            search.searchText = "PRO"
            compare(grid.count, 1)
            search.searchText = "zzz"
            compare(grid.count, 0)
            verify(Helpers.findChild(window.contentItem, "noModes").visible)
            search.searchText = ""
            compare(grid.count, 3)
            tryVerify(function() { return grid.itemAtIndex(0) !== null }, 3000)
            grid.itemAtIndex(0).checked = true
            grid.itemAtIndex(0).toggled()
            mouseClick(Helpers.findChild(window.contentItem, "doneButton"))
            compare(tabProfile.tags.sort(), ["Develop", "Library"])
            verify(!window.visible)
            tabProfile.tags = []
            ProfileModel.activeProfile = null
        }
    }
}
