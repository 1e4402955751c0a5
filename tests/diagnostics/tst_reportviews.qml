import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import QuorvelDefinitions 1.0
import "../views/ViewTestHelpers.js" as Helpers
import "qrc:/views/scripts/issueReport.js" as Report
import "qrc:/views/dialogs"
import "qrc:/views/menu_dialogs"
import "qrc:/views/components"

Item {
    id: root
    width: 700
    height: 600

    Component { id: issueReportComponent; IssueReport {} }
    Component { id: consentComponent; CrashReportConsent {} }
    Component { id: questionComponent; DropdownQuestion {} }

    TextMetrics { id: hintMetrics; font.pixelSize: 14 }

    TestCase {
        name: "ReportViews"
        when: windowShown

        property bool shotDone: false

        function init() {
            zendeskReport.calls = []
            zendeskReport.failureReason = ""
            zendeskReport.reportInTransit = false
            AWSS3Utility.calls = []
            AmplitudeAnalytics.calls = []
            Brenix.calls = []
            _mainWindow.calls = []
        }

        function cleanup() {
            testLanguage.use("")
        }

        function screenshot(item, name) {
            shotDone = false
            Helpers.saveScreenshot(item, screenshotDir, name, function() { shotDone = true })
            tryVerify(function() { return shotDone }, 5000)
        }

        function openWizard() {
            var dialog = createTemporaryObject(issueReportComponent, root)
            dialog.open()
            compare(dialog.pages.currentItem.objectName, "startPage")
            return dialog
        }

        function page(dialog) { return dialog.pages.currentItem }

        function click(dialog, name) {
            var item = Helpers.findChild(page(dialog), name)
            verify(item, name)
            mouseClick(item)
        }

        function test_otherGoesStraightToTheFormAndSubmitsOnce() {
            var dialog = openWizard()
            screenshot(dialog.contentItem, "issue-report-start")
            compare(dialog.title, "Customer Support")
            click(dialog, "choice_other")
            compare(page(dialog).objectName, "followUpPage")

            var email = Helpers.findChild(page(dialog), "emailField")
            var submit = Helpers.findChild(page(dialog), "submitButton")
            // The description's hint wraps within its frame.
            var descriptionHint = Helpers.findChild(Helpers.findChild(page(dialog), "description"), "placeholder")
            verify(descriptionHint.visible)
            verify(descriptionHint.lineCount > 1)
            verify(!descriptionHint.truncated)
            // A hint longer than the field (as translations have it) widens the field and shows whole.
            var hint = Helpers.findChild(email, "placeholder")
            email.placeholderText = "E-Mail-Adresse (erforderlich)"
            verify(hint.visible)
            verify(!hint.truncated)
            verify(hint.contentWidth <= hint.width, hint.contentWidth + " > " + hint.width)
            // Not red before anything is typed, red while the address has no domain part; Submit waits
            // for a real one.
            compare(email.background.border.color, email.focColor)
            verify(!submit.enabled)
            email.text = "user@example"
            verify(!email.acceptableInput)
            compare(email.background.border.color, email.errColor)
            verify(!submit.enabled)
            email.text = "user@example.test"
            compare(email.background.border.color, email.focColor)
            verify(submit.enabled)
            screenshot(dialog.contentItem, "issue-report-form")

            mouseClick(submit)
            dialog.submit("user@example.test", "", "")
            compare(AWSS3Utility.count("uploadLogsToAWS"), 1)
            compare(zendeskReport.count("sendReport"), 1)
            var report = zendeskReport.calls[0].args[0]
            compare(report.type, "ISSUE")
            compare(report.primary_issue, "other")
            compare(report.secondary_issues, ["other"])
            compare(report.details.length, 0)
            compare(report.email, "user@example.test")
            compare(report.aws_logs_url, "https://console.storage.test/logs/1")
            verify(!("ticket" in report))
            verify(!("comment" in report))
            compare(report.environment.enable_animations, true)
            compare(report.environment.launch_at_startup, true)
            compare(report.environment.firmware, "0.0.0")

            var events = AmplitudeAnalytics.calls.filter(function(call) { return call.name === "sendEventObject" })
            compare(events.length, 1)
            compare(events[0].args[0], Definitions.ISSUE_REPORT)
            compare(events[0].args[1]["Email: "], "user@example.test")

            compare(page(dialog).objectName, "resultPage")
            compare(Helpers.findChild(page(dialog), "message").text, "Waiting...")
            verify(!Helpers.findChild(page(dialog), "closeButton").enabled)
            zendeskReport.feedbackSent(true)
            compare(Helpers.findChild(page(dialog), "message").text, "Thanks for the feedback! We'll be in touch.")
            verify(!Helpers.findChild(page(dialog), "retryButton").visible)
            verify(!dialog.isSubmitting)
            click(dialog, "closeButton")
            compare(_mainWindow.count("destroyObject"), 1)
        }

        // A report that did not go out (no relay, refused, no network) keeps the form as typed for
        // another try, and names the help desk as a mail link.
        function test_failedReportKeepsTheFormForAnotherTry() {
            var dialog = openWizard()
            click(dialog, "choice_other")
            var form = page(dialog)
            Helpers.findChild(form, "emailField").text = "user@example.test"
            Helpers.findChild(form, "ticketField").text = "4711"
            Helpers.findChild(form, "description").text = "It stopped."
            click(dialog, "submitButton")
            compare(zendeskReport.count("sendReport"), 1)
            verify(!Helpers.findChild(page(dialog), "retryButton").visible)

            zendeskReport.failureReason = "No mail relay is set up on this computer, so reports cannot be mailed from it."
            zendeskReport.feedbackSent(false)
            screenshot(dialog.contentItem, "issue-report-result")
            var message = Helpers.findChild(page(dialog), "message")
            compare(message.textFormat, Text.StyledText)
            compare(message.text, "Error sending feedback. If this continues, contact "
                    + "<a href=\"mailto:helpdesk@vellacor.test\">helpdesk@vellacor.test</a>")
            // The mailer's cause, as plain text.
            var reason = Helpers.findChild(page(dialog), "failureReason")
            verify(reason.visible)
            compare(reason.textFormat, Text.PlainText)
            compare(reason.text, zendeskReport.failureReason)
            verify(Helpers.findChild(page(dialog), "closeButton").enabled)

            var retry = Helpers.findChild(page(dialog), "retryButton")
            var close = Helpers.findChild(page(dialog), "closeButton")
            // The row of buttons takes the retry button in once it shows.
            tryVerify(function() { return retry.visible && retry.x + retry.width <= close.x })
            mouseClick(retry)
            compare(page(dialog), form)
            screenshot(dialog.contentItem, "issue-report-form-again")
            compare(Helpers.findChild(form, "emailField").text, "user@example.test")
            compare(Helpers.findChild(form, "ticketField").text, "4711")
            compare(Helpers.findChild(form, "description").text, "It stopped.")
            click(dialog, "submitButton")
            compare(zendeskReport.count("sendReport"), 2)
            compare(zendeskReport.calls[1].args[0].comment, "It stopped.")
            compare(Helpers.findChild(page(dialog), "message").text, "Waiting...")
            zendeskReport.feedbackSent(true)
            compare(Helpers.findChild(page(dialog), "message").text, "Thanks for the feedback! We'll be in touch.")
            verify(!Helpers.findChild(page(dialog), "failureReason").visible)
        }

        function test_failureTextEscapesTheAddress() {
            compare(Report.failureText("a<b>&c@example.test"), "Error sending feedback. If this continues, contact "
                    + "<a href=\"mailto:a&lt;b&gt;&amp;c@example.test\">a&lt;b&gt;&amp;c@example.test</a>")
        }

        // The outcome of a report that this dialog's report took the mailer over from is not its own.
        function test_anEarlierReportsOutcomeIsNotThisOnes() {
            var dialog = openWizard()
            click(dialog, "choice_other")
            Helpers.findChild(page(dialog), "emailField").text = "user@example.test"
            zendeskReport.reportInTransit = true
            click(dialog, "submitButton")
            compare(Helpers.findChild(page(dialog), "message").text, "Waiting...")
            verify(!dialog.sendFailed)
            zendeskReport.feedbackSent(true)
            compare(Helpers.findChild(page(dialog), "message").text, "Thanks for the feedback! We'll be in touch.")
        }

        function test_controlPathCollectsChoicesAndAnswers() {
            var dialog = openWizard()
            click(dialog, "choice_cannot_control_software")
            compare(page(dialog).objectName, "controlPage")
            click(dialog, "nextButton")
            verify(Helpers.findChild(page(dialog), "warning").visible)
            compare(page(dialog).objectName, "controlPage")
            screenshot(dialog.contentItem, "issue-report-control")

            // Selected, unselected and selected again: counted once, in the order of the options.
            click(dialog, "option_cannot_control_specific_function")
            click(dialog, "option_cannot_control_specific_function")
            click(dialog, "option_cannot_control_specific_function")
            click(dialog, "option_cannot_control_any_application")
            click(dialog, "nextButton")
            compare(page(dialog).objectName, "twoQuestionPage")
            compare(dialog.reportData.secondary_issues,
                    ["cannot_control_any_application", "cannot_control_specific_function"])

            Helpers.findChild(page(dialog), "answers_problem_since_first_use").currentIndex = 1
            click(dialog, "nextButton")
            verify(Helpers.findChild(page(dialog), "warning").visible)
            compare(page(dialog).objectName, "twoQuestionPage")
            var update = Helpers.findChild(page(dialog), "answers_problem_after_update")
            update.currentIndex = 2
            screenshot(dialog.contentItem, "issue-report-questions")
            compare(update.model[1], "Yes: Linux update")
            click(dialog, "nextButton")
            compare(page(dialog).objectName, "followUpPage")
            compare(dialog.reportData.details, { "problem_since_first_use": "Yes",
                                                 "problem_after_update": "Yes: Fabrane update" })

            Helpers.findChild(page(dialog), "emailField").text = "user@example.test"
            Helpers.findChild(page(dialog), "ticketField").text = "4711"
            Helpers.findChild(page(dialog), "description").text = "It stopped."
            click(dialog, "submitButton")
            var report = zendeskReport.calls[0].args[0]
            compare(report.ticket, "4711")
            compare(report.comment, "It stopped.")
            zendeskReport.feedbackSent(true)
            compare(Helpers.findChild(page(dialog), "message").text, "Thanks for the feedback! We'll be in touch.")
            verify(Helpers.findChild(page(dialog), "closeButton").enabled)
        }

        function test_backAndAnotherStartReplacesTheChoices() {
            var dialog = openWizard()
            click(dialog, "choice_disconnecting_unexpectedly")
            click(dialog, "option_modules_disappear")
            click(dialog, "nextButton")
            compare(page(dialog).objectName, "fiveQuestionPage")
            click(dialog, "backButton")
            click(dialog, "backButton")
            compare(page(dialog).objectName, "startPage")
            click(dialog, "choice_hardware_not_recognized")
            compare(page(dialog).objectName, "modulesPage")
            compare(dialog.reportData.primary_issue, "hardware_not_recognized")
            compare(dialog.reportData.secondary_issues, ["hardware_not_recognized"])
            compare(dialog.reportData.details.length, 0)
            click(dialog, "choice_some_modules_missing_app")
            compare(dialog.reportData.secondary_issues, ["some_modules_missing_app"])
            compare(page(dialog).objectName, "fiveQuestionPage")
        }

        function test_descriptionIsCutTo500() {
            var dialog = openWizard()
            click(dialog, "choice_other")
            var description = Helpers.findChild(page(dialog), "description")
            description.text = new Array(502).join("a")
            compare(description.text.length, 500)
            compare(Helpers.findChild(page(dialog), "counter").text, "500/500")
        }

        function activate(item) {
            var window = item.Window.window
            window.requestActivate()
            tryVerify(function() { return window.active })
            item.forceActiveFocus()
            verify(item.activeFocus)
        }

        // Escape over a typed report asks first; Escape or "Keep Editing" keep it, "Discard" closes.
        function test_escapeAsksBeforeDiscardingTypedText() {
            var dialog = openWizard()
            click(dialog, "choice_other")
            var form = page(dialog)
            var description = Helpers.findChild(form, "description")
            description.text = "It stopped."
            activate(Helpers.findChild(form, "emailField"))
            var question = Helpers.findChild(dialog.contentItem, "discardQuestion")
            keyClick(Qt.Key_Escape)
            verify(question.visible)
            verify(!dialog.isCleanedUp)
            screenshot(dialog.contentItem, "issue-report-discard")
            keyClick(Qt.Key_Escape)
            verify(!question.visible)
            keyClick(Qt.Key_Escape)
            verify(question.visible)
            mouseClick(Helpers.findChild(question, "keepEditingButton"))
            verify(!question.visible)
            compare(page(dialog), form)
            compare(description.text, "It stopped.")
            compare(_mainWindow.count("destroyObject"), 0)

            // A failed report keeps the form below: still a draft to ask about.
            Helpers.findChild(form, "emailField").text = "user@example.test"
            click(dialog, "submitButton")
            zendeskReport.feedbackSent(false)
            keyClick(Qt.Key_Escape)
            verify(question.visible)
            mouseClick(Helpers.findChild(question, "discardButton"))
            verify(dialog.isCleanedUp)
            compare(_mainWindow.count("destroyObject"), 1)
        }

        // A form of either dialog with a report typed into it; on the failure page when `failed`.
        function openTypedReport(kind, failed) {
            var dialog
            if (kind === "support") {
                dialog = openWizard()
                click(dialog, "choice_other")
            } else {
                dialog = createTemporaryObject(consentComponent, root)
                dialog.open()
                Helpers.findChild(page(dialog), "reasonList").currentIndex = 2
            }
            var form = page(dialog)
            Helpers.findChild(form, "emailField").text = "user@example.test"
            Helpers.findChild(form, "description").text = "It stopped."
            if (failed) {
                click(dialog, "submitButton")
                zendeskReport.feedbackSent(false)
                verify(page(dialog) !== form)
            }
            AmplitudeAnalytics.calls = []
            return { "dialog": dialog, "form": form }
        }

        function closeBy(how, dialog) {
            if (how === "Escape")
                keyClick(Qt.Key_Escape)
            else
                verify(!dialog.contentItem.Window.window.close())
        }

        // Escape and the window's close button ask before a typed report is thrown away, on the form
        // and on the failure page, in both dialogs; Keep Editing leads back to the form as it was
        // typed, Discard closes as the close would have (the consent's Escape on its form declines,
        // as Cancel does; its close button sends nothing).
        function test_closeAsksBeforeDiscardingTypedText_data() {
            return [
                { tag: "support, close button on the form", kind: "support", how: "close button", failed: false, events: 0 },
                { tag: "support, close button on the failure page", kind: "support", how: "close button", failed: true, events: 0 },
                { tag: "consent, Escape on the form", kind: "consent", how: "Escape", failed: false, events: 1 },
                { tag: "consent, Escape on the failure page", kind: "consent", how: "Escape", failed: true, events: 0 },
                { tag: "consent, close button on the form", kind: "consent", how: "close button", failed: false, events: 0 },
                { tag: "consent, close button on the failure page", kind: "consent", how: "close button", failed: true, events: 0 }
            ]
        }

        function test_closeAsksBeforeDiscardingTypedText(data) {
            var typed = openTypedReport(data.kind, data.failed)
            var dialog = typed.dialog
            var question = Helpers.findChild(dialog.contentItem, "discardQuestion")
            activate(Helpers.findChild(page(dialog), data.failed ? "closeButton" : "emailField"))
            closeBy(data.how, dialog)
            verify(question.visible)
            verify(dialog.visible)
            verify(!dialog.isCleanedUp)
            if (data.kind === "consent" && !data.failed)
                screenshot(dialog.contentItem, "crash-report-discard")

            keyClick(Qt.Key_Return)
            verify(!question.visible)
            compare(page(dialog), typed.form)
            compare(Helpers.findChild(typed.form, "description").text, "It stopped.")
            compare(Helpers.findChild(typed.form, "emailField").text, "user@example.test")
            verify(!dialog.isCleanedUp)
            compare(_mainWindow.count("destroyObject"), 0)
            compare(AmplitudeAnalytics.calls.length, 0)

            if (data.failed) {
                click(dialog, "submitButton")
                zendeskReport.feedbackSent(false)
                AmplitudeAnalytics.calls = []
            }
            closeBy(data.how, dialog)
            verify(question.visible)
            mouseClick(Helpers.findChild(question, "discardButton"))
            verify(dialog.isCleanedUp)
            verify(!dialog.visible)
            compare(_mainWindow.count("destroyObject"), 1)
            compare(AmplitudeAnalytics.calls.length, data.events)
            if (data.events) {
                compare(AmplitudeAnalytics.calls[0].args[0], Definitions.CRASH_DETECTED)
                compare(AmplitudeAnalytics.calls[0].args[1], undefined)
            }
        }

        // As the application quits its clean-up closes every dialog: typed text or not, the close
        // goes ahead without a question.
        function test_quittingClosesWithoutAsking_data() {
            return [ { tag: "support", kind: "support" }, { tag: "consent", kind: "consent" } ]
        }

        function test_quittingClosesWithoutAsking(data) {
            var dialog = openTypedReport(data.kind, false).dialog
            _mainWindow.aboutToQuit()
            verify(dialog.contentItem.Window.window.close())
            verify(!Helpers.findChild(dialog.contentItem, "discardQuestion").visible)
            verify(dialog.isCleanedUp)
            compare(_mainWindow.count("destroyObject"), 1)
        }

        // Nothing typed, nothing to ask: the close button closes at once.
        function test_closeButtonClosesAnEmptyForm_data() {
            return [ { tag: "support", kind: "support" }, { tag: "consent", kind: "consent" } ]
        }

        function test_closeButtonClosesAnEmptyForm(data) {
            var dialog = data.kind === "support" ? openWizard() : createTemporaryObject(consentComponent, root)
            if (data.kind === "support")
                click(dialog, "choice_other")
            else
                dialog.open()
            verify(dialog.contentItem.Window.window.close())
            verify(dialog.isCleanedUp)
            compare(_mainWindow.count("destroyObject"), 1)
        }

        // While the question shows it holds the keyboard: typed keys never reach the form, Tab goes
        // between its buttons, Return and Escape keep editing (where the typing was), Space presses
        // the button that has the focus.
        function test_discardQuestionHoldsTheKeyboard_data() {
            return [ { tag: "support", kind: "support" }, { tag: "consent", kind: "consent" } ]
        }

        function test_discardQuestionHoldsTheKeyboard(data) {
            var typed = openTypedReport(data.kind, false)
            var dialog = typed.dialog
            var description = Helpers.findChild(typed.form, "description")
            var question = Helpers.findChild(dialog.contentItem, "discardQuestion")
            var keep = Helpers.findChild(question, "keepEditingButton")
            var discard = Helpers.findChild(question, "discardButton")
            description.text = ""
            activate(description.textArea)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            compare(description.text, "ab")

            keyClick(Qt.Key_Escape)
            verify(question.visible)
            verify(keep.activeFocus)
            keyClick(Qt.Key_X)
            keyClick(Qt.Key_Y)
            compare(description.text, "ab")
            keyClick(Qt.Key_Tab)
            verify(discard.activeFocus)
            keyClick(Qt.Key_Tab)
            verify(keep.activeFocus)
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            verify(discard.activeFocus)
            screenshot(dialog.contentItem, data.kind + "-discard-keyboard")
            // Return keeps editing even from Discard.
            keyClick(Qt.Key_Return)
            verify(!question.visible)
            verify(!dialog.isCleanedUp)
            verify(description.textArea.activeFocus)
            keyClick(Qt.Key_C)
            compare(description.text, "abc")

            keyClick(Qt.Key_Escape)
            verify(question.visible)
            keyClick(Qt.Key_Escape)
            verify(!question.visible)
            verify(description.textArea.activeFocus)
            compare(description.text, "abc")

            keyClick(Qt.Key_Escape)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Space)
            verify(dialog.isCleanedUp)
            compare(_mainWindow.count("destroyObject"), 1)
        }

        // Once the report went out nothing typed is at stake: Escape closes at once.
        function test_escapeAfterASentReportCloses() {
            var dialog = openWizard()
            click(dialog, "choice_other")
            Helpers.findChild(page(dialog), "emailField").text = "user@example.test"
            click(dialog, "submitButton")
            zendeskReport.feedbackSent(true)
            activate(Helpers.findChild(page(dialog), "closeButton"))
            keyClick(Qt.Key_Escape)
            verify(dialog.isCleanedUp)
        }

        function test_escapeClosesFromTheForm() {
            var dialog = openWizard()
            click(dialog, "choice_other")
            activate(Helpers.findChild(page(dialog), "emailField"))
            keyClick(Qt.Key_Escape)
            verify(dialog.isCleanedUp)
            compare(_mainWindow.count("destroyObject"), 1)
        }

        // Answers as long as the translations make them: the chosen one shows whole in the box, and
        // the open list is as wide as its longest entry.
        function test_longAnswersShowWhole() {
            var question = createTemporaryObject(questionComponent, root, {
                "key": "q", "value": "Ist das Problem nach einem Update aufgetreten?",
                "options": ["Ja: Update einer anderen App", "Ja: Update des Betriebssystems und der Treiber", "Nein"] })
            var list = Helpers.findChild(question, "answers_q")
            list.currentIndex = 1
            var chosen = Helpers.findChild(list, "chosen")
            verify(!chosen.truncated, chosen.text + " " + chosen.implicitWidth + " " + chosen.width)
            list.box.popup.open()
            tryVerify(function() { return list.box.popup.opened })
            var view = list.box.popup.contentItem
            tryCompare(view, "count", 4)
            for (var i = 1; i < view.count; ++i) {
                var entry = view.itemAtIndex(i)
                verify(entry)
                verify(entry.contentItem.contentWidth <= entry.availableWidth,
                       entry.contentItem.text + ": " + entry.contentItem.contentWidth + " > " + entry.availableWidth)
                compare(Helpers.cutOff(entry), "")
            }
            list.box.popup.close()
        }

        // Every answer of a list shows whole in its box, and the open list is as wide as the box.
        function checkListShowsWhole(list) {
            var chosen = Helpers.findChild(list, "chosen")
            for (var i = 1; i < list.box.count; ++i) {
                list.currentIndex = i
                verify(!chosen.truncated, chosen.text + ": " + chosen.implicitWidth + " > " + chosen.width)
            }
            list.currentIndex = 0
            list.box.popup.open()
            tryVerify(function() { return list.box.popup.opened })
            compare(list.box.popup.width, list.box.width)
            var view = list.box.popup.contentItem
            tryCompare(view, "count", list.box.count)
            for (i = 1; i < view.count; ++i) {
                view.positionViewAtIndex(i, ListView.Contain)
                view.forceLayout()
                var entry = view.itemAtIndex(i)
                verify(entry, "entry " + i)
                verify(entry.contentItem.contentWidth <= entry.availableWidth,
                       entry.contentItem.text + ": " + entry.contentItem.contentWidth + " > " + entry.availableWidth)
            }
            list.box.popup.close()
            tryVerify(function() { return !list.box.popup.visible })
        }

        // The e-mail and ticket hints show whole at the size of the field's text, clear of its frame,
        // and the fields inside the window.
        function checkHintsShowWhole(form) {
            var names = ["emailField", "ticketField"]
            for (var i = 0; i < names.length; ++i) {
                var field = Helpers.findChild(form, names[i])
                var hint = Helpers.findChild(field, "placeholder")
                verify(hint.visible)
                hintMetrics.text = hint.text
                verify(Math.abs(hint.contentWidth - hintMetrics.advanceWidth) < 1,
                       hint.text + " drawn " + hint.contentWidth + " wide, " + hintMetrics.advanceWidth + " at its size")
                verify(!hint.truncated, hint.text)
                var gap = field.background.border.width + 4
                verify(hint.x >= gap && hint.x + hint.contentWidth <= field.width - gap,
                       hint.text + " at " + hint.x + " to " + (hint.x + hint.contentWidth) + " in " + field.width)
                compare(Helpers.cutOff(field), "")
            }
        }

        // German answers and hints, longer than the English ones, show whole at the size of the texts
        // around them, in both dialogs.
        function test_germanFormsShowWhole() {
            verify(testLanguage.use("german"))
            var consent = createTemporaryObject(consentComponent, root)
            consent.open()
            var reasonPage = consent.pages.currentItem
            var reasons = Helpers.findChild(reasonPage, "reasonList")
            compare(reasons.box.textAt(5), "Herunterfahren (manuell/während eines Updates)")
            checkListShowsWhole(reasons)
            checkHintsShowWhole(reasonPage)
            reasons.currentIndex = 5
            screenshot(consent.contentItem, "crash-report-consent-german")

            var wizard = openWizard()
            click(wizard, "choice_cannot_control_software")
            // An option under the pointer stays whole too.
            var longOption = Helpers.findChild(page(wizard), "option_cannot_control_specific_app")
            longOption.hovering = true
            var label = Helpers.findChild(longOption, "label")
            verify(!label.truncated, label.text)
            longOption.hovering = false
            click(wizard, "option_cannot_control_any_application")
            click(wizard, "nextButton")
            compare(page(wizard).objectName, "twoQuestionPage")
            var sinceFirstUse = Helpers.findChild(page(wizard), "answers_problem_since_first_use")
            var afterUpdate = Helpers.findChild(page(wizard), "answers_problem_after_update")
            checkListShowsWhole(sinceFirstUse)
            checkListShowsWhole(afterUpdate)
            // The lists line up.
            compare(sinceFirstUse.width, afterUpdate.width)
            tryVerify(function() { return sinceFirstUse.mapToItem(null, 0, 0).x === afterUpdate.mapToItem(null, 0, 0).x },
                      1000, "the lists line up")
            Helpers.findChild(page(wizard), "answers_problem_since_first_use").currentIndex = 1
            Helpers.findChild(page(wizard), "answers_problem_after_update").currentIndex = 4
            click(wizard, "nextButton")
            compare(page(wizard).objectName, "followUpPage")
            checkHintsShowWhole(page(wizard))
            screenshot(wizard.contentItem, "issue-report-form-german")
        }

        function test_warningGoesOnceEveryQuestionIsAnswered() {
            var dialog = openWizard()
            click(dialog, "choice_cannot_control_software")
            click(dialog, "option_cannot_control_any_application")
            click(dialog, "nextButton")
            compare(page(dialog).objectName, "twoQuestionPage")
            var warning = Helpers.findChild(page(dialog), "warning")
            verify(!warning.visible)
            click(dialog, "nextButton")
            verify(warning.visible)
            Helpers.findChild(page(dialog), "answers_problem_since_first_use").currentIndex = 1
            verify(warning.visible)
            Helpers.findChild(page(dialog), "answers_problem_after_update").currentIndex = 1
            verify(!warning.visible)
            // Unanswered again: the warning was given, it shows again.
            Helpers.findChild(page(dialog), "answers_problem_after_update").currentIndex = 0
            verify(warning.visible)
        }

        function test_startPageCloseDestroysOnce() {
            var dialog = openWizard()
            click(dialog, "backButton")
            dialog.close()
            compare(_mainWindow.count("destroyObject"), 1)
            compare(zendeskReport.calls.length, 0)
        }

        function test_consentSubmitsWithAReasonAndAnAddress() {
            var dialog = createTemporaryObject(consentComponent, root)
            dialog.open()
            compare(_mainWindow.calls[0].args[0], "opening crash report consent")
            var reasonPage = dialog.pages.currentItem
            var submit = Helpers.findChild(reasonPage, "submitButton")
            verify(!submit.enabled)
            Helpers.findChild(reasonPage, "reasonList").currentIndex = 2
            verify(submit.enabled)
            Helpers.findChild(reasonPage, "emailField").text = "user@example"
            mouseClick(submit)
            verify(Helpers.findChild(reasonPage, "invalidEmail").visible)
            compare(zendeskReport.calls.length, 0)
            compare(AWSS3Utility.calls.length, 0)

            Helpers.findChild(reasonPage, "emailField").text = "user@example.test"
            Helpers.findChild(reasonPage, "description").text = "It crashed."
            screenshot(dialog.contentItem, "crash-report-consent")
            compare(dialog.title, "A Problem Was Detected")
            mouseClick(submit)
            dialog.submit("Using the console", "user@example.test", "", "again")
            compare(AWSS3Utility.count("uploadLogsToAWS"), 1)
            compare(AmplitudeAnalytics.calls.length, 1)
            compare(AmplitudeAnalytics.calls[0].args, [Definitions.CRASH_DETECTED, "Using the console", "It crashed."])
            compare(Brenix.calls.length, 1)
            compare(Brenix.calls[0].args[0], "feedback")
            compare(zendeskReport.count("sendReport"), 1)
            var report = zendeskReport.calls[0].args[0]
            compare(report.type, "CRASH")
            compare(report.reason, "Using the console")
            compare(report.comment, "It crashed.")
            verify(!("ticket" in report))
            compare(report, Brenix.calls[0].args[1])

            var sent = dialog.pages.currentItem
            compare(sent.objectName, "sentPage")
            verify(!Helpers.findChild(sent, "closeButton").enabled)
            zendeskReport.feedbackSent(true)
            compare(Helpers.findChild(sent, "message").text, "Report sent!")
            screenshot(dialog.contentItem, "crash-report-sent")
            mouseClick(Helpers.findChild(sent, "closeButton"))
            compare(_mainWindow.count("destroyObject"), 1)
        }

        // A failed crash report says why, links the help desk and offers Try Again, back to the
        // reason page as it was typed.
        function test_consentFailureKeepsWhatWasTyped() {
            var dialog = createTemporaryObject(consentComponent, root)
            dialog.open()
            var reasonPage = dialog.pages.currentItem
            Helpers.findChild(reasonPage, "reasonList").currentIndex = 3
            Helpers.findChild(reasonPage, "emailField").text = "user@example.test"
            Helpers.findChild(reasonPage, "ticketField").text = "4711"
            Helpers.findChild(reasonPage, "description").text = "It crashed."
            mouseClick(Helpers.findChild(reasonPage, "submitButton"))
            compare(zendeskReport.count("sendReport"), 1)

            zendeskReport.failureReason = "The mail relay could not be reached. Please check your internet connection."
            zendeskReport.feedbackSent(false)
            var sent = dialog.pages.currentItem
            compare(sent.objectName, "sentPage")
            screenshot(dialog.contentItem, "crash-report-failed")
            var message = Helpers.findChild(sent, "message")
            compare(message.textFormat, Text.StyledText)
            compare(message.text, Report.failureText("helpdesk@vellacor.test"))
            compare(Helpers.findChild(sent, "failureReason").text, zendeskReport.failureReason)
            verify(Helpers.findChild(sent, "closeButton").enabled)

            var retry = Helpers.findChild(sent, "retryButton")
            var close = Helpers.findChild(sent, "closeButton")
            tryVerify(function() { return retry.visible && retry.x + retry.width <= close.x })
            mouseClick(retry)
            compare(dialog.pages.currentItem, reasonPage)
            compare(Helpers.findChild(reasonPage, "reasonList").currentIndex, 3)
            compare(Helpers.findChild(reasonPage, "emailField").text, "user@example.test")
            compare(Helpers.findChild(reasonPage, "ticketField").text, "4711")
            compare(Helpers.findChild(reasonPage, "description").text, "It crashed.")
            mouseClick(Helpers.findChild(reasonPage, "submitButton"))
            compare(zendeskReport.count("sendReport"), 2)
            compare(zendeskReport.calls[1].args[0].comment, "It crashed.")
            compare(Helpers.findChild(dialog.pages.currentItem, "message").text, "Waiting...")
            verify(!Helpers.findChild(dialog.pages.currentItem, "retryButton").visible)
            zendeskReport.feedbackSent(true)
            compare(Helpers.findChild(dialog.pages.currentItem, "message").text, "Report sent!")
            verify(!Helpers.findChild(dialog.pages.currentItem, "failureReason").visible)
        }

        // Escape on the reason page declines as Cancel does; on the sent page it closes.
        function test_consentEscapeCloses_data() {
            return [ { tag: "reason page", sent: false }, { tag: "sent page", sent: true } ]
        }

        function test_consentEscapeCloses(data) {
            var dialog = createTemporaryObject(consentComponent, root)
            dialog.open()
            var reasonPage = dialog.pages.currentItem
            if (data.sent) {
                Helpers.findChild(reasonPage, "reasonList").currentIndex = 2
                Helpers.findChild(reasonPage, "emailField").text = "user@example.test"
                mouseClick(Helpers.findChild(reasonPage, "submitButton"))
                compare(dialog.pages.currentItem.objectName, "sentPage")
            }
            AmplitudeAnalytics.calls = []
            activate(data.sent ? dialog.pages.currentItem : Helpers.findChild(reasonPage, "description"))
            keyClick(Qt.Key_Escape)
            verify(dialog.isCleanedUp)
            compare(_mainWindow.count("destroyObject"), 1)
            compare(AmplitudeAnalytics.calls.length, data.sent ? 0 : 1)
        }

        function test_consentCancelReportsTheCrashOnly() {
            var dialog = createTemporaryObject(consentComponent, root)
            dialog.open()
            mouseClick(Helpers.findChild(dialog.pages.currentItem, "cancelButton"))
            compare(AmplitudeAnalytics.calls.length, 1)
            compare(AmplitudeAnalytics.calls[0].args[0], Definitions.CRASH_DETECTED)
            compare(AmplitudeAnalytics.calls[0].args[1], undefined)
            compare(zendeskReport.calls.length, 0)
            compare(_mainWindow.count("destroyObject"), 1)
        }
    }
}
