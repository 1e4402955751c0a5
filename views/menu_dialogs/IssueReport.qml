import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import QtQuick.Window 2.15
import QuorvelDefinitions 1.0
import "../components"
import "../scripts/brand.js" as Brand
import "../scripts/issueReport.js" as Report

// "Customer Support": a few questions that narrow the problem down, then a contact address and a
// description; Submit uploads the logs and mails the report.
Dialog {
    id: root

    property var reportData: ({})
    property string messageText: qsTr("Waiting...")
    property bool enableClose: false
    property bool isSubmitting: false
    property bool isCleanedUp: false
    // Only this dialog's own report ends its waiting.
    property bool awaitingOutcome: false
    // The last report did not go out: the form below the result page keeps what was typed.
    property bool sendFailed: false
    property string failureReason: ""
    readonly property alias pages: stack

    readonly property int descriptionLimit: 500

    function dismiss() {
        if (isCleanedUp)
            return
        isCleanedUp = true
        close()
        _mainWindow.destroyObject(root)
    }

    function setKey(key, value) {
        var copy = Object.assign({}, reportData)
        copy[key] = value
        reportData = copy
    }

    function chooseStart(key, dest) {
        reportData = { "primary_issue": key, "secondary_issues": [key], "details": [] }
        stack.push(dest)
    }

    // Back to the form, as it was typed, for another try.
    function retry() {
        if (!sendFailed)
            return
        sendFailed = false
        enableClose = false
        messageText = qsTr("Waiting...")
        stack.pop()
    }

    // What the form holds that a close would throw away: nothing once the report went out, and nothing
    // while it is on its way (it goes on without the dialog).
    function hasDraft() {
        if (awaitingOutcome || (enableClose && !sendFailed))
            return false
        var form = followUpForm()
        return form !== null && form.hasTypedText
    }

    function followUpForm() {
        return stack.find(function(item) { return item.objectName === "followUpPage" })
    }

    // Escape closes the dialog as every dialog's does, but asks first before it throws typed text
    // away; while the question shows, Escape keeps editing.
    function handleEscape() {
        if (discardQuestion.visible)
            discardQuestion.keepEditing()
        else if (hasDraft())
            discardQuestion.ask()
        else
            dismiss()
    }

    // "Keep Editing" leads back to what was typed, from the result page of a report that did not go
    // out as well.
    function backToForm() {
        if (sendFailed && stack.currentItem !== followUpForm())
            retry()
    }

    // Where typing goes on when the control that had the keyboard is gone.
    function formInput() {
        var form = followUpForm()
        return form ? form.typingArea : null
    }

    function submit(email, ticket, comment) {
        // One report per dialog: a second click while the first is on its way does nothing.
        if (isSubmitting || awaitingOutcome)
            return
        isSubmitting = true
        var address = Report.uploadLogs()
        var report = Object.assign({}, reportData)
        report["type"] = "ISSUE"
        report["email"] = email
        if (ticket !== "")
            report["ticket"] = ticket
        if (comment !== "")
            report["comment"] = comment
        report["aws_logs_url"] = address
        report["environment"] = Report.environment()
        reportData = report
        stack.push(resultPage)
        zendeskReport.sendReport(report)
        // Only now: the outcome of a report this one took the mailer over from is not this one's.
        awaitingOutcome = true
        var secondary = report["secondary_issues"] || []
        Report.sendAnalytics(function(analytics) {
            analytics.sendEventObject(Definitions.ISSUE_REPORT, {
                "Email: ": report["email"],
                "Description enetered by user": report["comment"],
                "ticket": report["ticket"],
                "Main Issue Indicated by User": [report["primary_issue"]].concat(secondary).join("-")
            }, {})
        })
    }

    title: qsTr("Customer Support")
    width: 620
    height: 500
    onVisibleChanged: {
        if (!visible)
            dismiss()
    }

    Connections {
        target: typeof zendeskReport !== "undefined" ? zendeskReport : null
        function onFeedbackSent(success) {
            if (!root.awaitingOutcome)
                return
            root.awaitingOutcome = false
            root.enableClose = true
            root.isSubmitting = false
            root.sendFailed = !success
            root.failureReason = success ? "" : Report.failureReason()
            root.messageText = success
                ? qsTr("Thanks for the feedback! We'll be in touch.")
                : Report.failureText(zendeskReport.recipientAddress)
        }
    }

    readonly property string systemName: typeof zendeskReport !== "undefined" && zendeskReport
                                         ? zendeskReport.systemName : "Linux"

    readonly property var questionOne: ({
        "key": "problem_since_first_use",
        "value": qsTr("Has this been a problem since you first used Vellacor?"),
        "options": [qsTr("Yes"), qsTr("No"), qsTr("I'm not sure")]
    })
    readonly property var questionTwo: ({
        "key": "problem_after_update",
        "value": qsTr("Did you first notice the issue after an update?"),
        "options": [qsTr("Yes: %1 update").arg(systemName), qsTr("Yes: Fabrane update"), qsTr("Yes: Firmware"),
                    qsTr("Yes: Other app update"), qsTr("No"), qsTr("I'm not sure")]
    })
    readonly property var fiveQuestions: [questionOne, questionTwo, {
        "key": "connection_method",
        "value": qsTr("How is your console connected to your computer?"),
        "options": [qsTr("Directly through USB"), qsTr("Through USB hub"), qsTr("Through another device")]
    }, {
        "key": "alternate_cable",
        "value": qsTr("Have you tried using an alternate USB cable?"),
        "options": [qsTr("Yes"), qsTr("No")]
    }, {
        "key": "visible_flaws_on_port_or_pins",
        "value": qsTr("Are there any visible flaws on the USB port or the pin/pad contacts?"),
        "options": [qsTr("Yes"), qsTr("No")]
    }]

    contentItem: Rectangle {
        id: issueReportContent
        objectName: "issueReportContent"
        implicitWidth: 620
        implicitHeight: 500
        color: "white"

        FontLoader { source: "qrc:/fonts/fontawesome-webfont.ttf" }

        // Whichever control holds the focus, Escape closes the dialog; a report on its way goes on.
        Shortcut {
            sequence: StandardKey.Cancel
            onActivated: root.handleEscape()
        }

        StackView {
            id: stack
            objectName: "pages"
            anchors.fill: parent
            initialItem: startPage
            // The pages change at once: a report dialog has nothing to animate.
            pushEnter: null
            pushExit: null
            popEnter: null
            popExit: null
        }

        // Asked when Escape or the window's close button would close the dialog over a typed report.
        DiscardQuestion {
            id: discardQuestion
            objectName: "discardQuestion"
            fallbackFocus: function() { return root.formInput() }
            onKept: root.backToForm()
            onDiscarded: root.dismiss()
        }

        // The window's close button asks first, as Escape does.
        Connections {
            target: issueReportContent.Window.window
            function onClosing(close) {
                if (!root.isCleanedUp)
                    discardQuestion.holdClose(close, root.hasDraft())
            }
        }
    }

    Component {
        id: startPage
        MultipleChoiceQuestions {
            objectName: "startPage"
            titleText: qsTr("How can we help?")
            hasClose: true
            questions: [
                { "key": "hardware_not_recognized", "dest": modulesPage,
                  "value": qsTr("My console is connected via USB but it does not appear in Fabrane") },
                { "key": "cannot_control_software", "dest": controlPage,
                  "value": qsTr("My console cannot control my system or software") },
                { "key": "disconnecting_unexpectedly", "dest": disconnectPage,
                  "value": qsTr("My console loses its USB connection unexpectedly") },
                { "key": "other", "dest": followUpPage, "value": qsTr("Something else (Other)") }
            ]
            onAnswer: root.chooseStart(msg, dest)
            onGoBack: root.dismiss()
        }
    }

    Component {
        id: modulesPage
        MultipleChoiceQuestions {
            objectName: "modulesPage"
            titleText: qsTr("Which of these best describes the issue?")
            questions: [
                { "key": "entire_kit_missing_app", "dest": fiveQuestionPage,
                  "value": qsTr("My entire console is missing from the Fabrane interface") },
                { "key": "some_modules_missing_app", "dest": fiveQuestionPage,
                  "value": qsTr("Some modules are missing from the Fabrane interface") }
            ]
            onAnswer: {
                root.setKey("secondary_issues", [msg])
                stack.push(dest)
            }
            onGoBack: stack.pop()
        }
    }

    Component {
        id: controlPage
        MultipleSelectableQuestions {
            objectName: "controlPage"
            titleText: qsTr("Which of these best describes the issue?")
            questions: [
                { "key": "cannot_control_any_application", "value": qsTr("My console cannot control any application") },
                { "key": "cannot_control_specific_app",
                  "value": qsTr("My console cannot control a specific application (ex. Photoshop)") },
                { "key": "cannot_control_specific_function",
                  "value": qsTr("My console cannot control a specific application function (ex. 'Exposure')") }
            ]
            onIssued: {
                root.setKey("secondary_issues", issues)
                stack.push(twoQuestionPage)
            }
            onGoBack: stack.pop()
        }
    }

    Component {
        id: disconnectPage
        MultipleSelectableQuestions {
            objectName: "disconnectPage"
            titleText: qsTr("Which of these best describes the issue?")
            questions: [
                { "key": "modules_unresponsive", "value": qsTr("Modules do not respond to being re-arranged or actuated") },
                { "key": "modules_disappear", "value": qsTr("Modules disappear from the Fabrane interface") },
                { "key": "modules_led_flash", "value": qsTr("Module LED lights flash or change color unexpectedly") }
            ]
            onIssued: {
                root.setKey("secondary_issues", issues)
                stack.push(fiveQuestionPage)
            }
            onGoBack: stack.pop()
        }
    }

    Component {
        id: fiveQuestionPage
        DropdownQuestions {
            objectName: "fiveQuestionPage"
            titleText: qsTr("A few more questions...")
            questions: root.fiveQuestions
            onGoNext: {
                root.setKey("details", answers)
                stack.push(followUpPage)
            }
            onGoBack: stack.pop()
        }
    }

    Component {
        id: twoQuestionPage
        DropdownQuestions {
            objectName: "twoQuestionPage"
            titleText: qsTr("A few more questions...")
            questions: [root.questionOne, root.questionTwo]
            onGoNext: {
                root.setKey("details", answers)
                stack.push(followUpPage)
            }
            onGoBack: stack.pop()
        }
    }

    Component {
        id: followUpPage
        Item {
            objectName: "followUpPage"

            readonly property bool hasTypedText: emailField.text !== "" || ticketField.text !== ""
                                                 || description.text !== ""
            readonly property Item typingArea: description.textArea

            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 410
                spacing: 10

                IssueTitleText { text: qsTr("How can we follow up?") }
                Row {
                    spacing: 10
                    SmallTextField {
                        id: emailField
                        objectName: "emailField"
                        placeholderText: qsTr("E-mail address (required)")
                        validator: RegularExpressionValidator { regularExpression: Report.EMAIL_PATTERN }
                    }
                    SmallTextField {
                        id: ticketField
                        objectName: "ticketField"
                        placeholderText: qsTr("Support Ticket # (Optional)")
                        validator: RegularExpressionValidator { regularExpression: Report.TICKET_PATTERN }
                    }
                }
                LargeTextArea {
                    id: description
                    objectName: "description"
                    width: 410
                    height: 180
                    maxLength: root.descriptionLimit
                    placeholder: qsTr("Please let us know any relevant information, including the applications you use Vellacor with. Thanks for your help!")
                }
                Text {
                    objectName: "counter"
                    width: parent.width
                    horizontalAlignment: Text.AlignRight
                    textFormat: Text.PlainText
                    text: description.text.length + "/" + root.descriptionLimit
                    font.pixelSize: 12
                }
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 20
                spacing: 20
                CustomButton { objectName: "backButton"; width: 120; text: qsTr("Back"); onClicked: stack.pop() }
                CustomButton {
                    objectName: "submitButton"
                    width: 120
                    text: qsTr("Submit")
                    highlighted: true
                    enabled: emailField.acceptableInput
                    onClicked: root.submit(emailField.text, ticketField.text, description.text)
                }
            }
        }
    }

    Component {
        id: resultPage
        ReportOutcome {
            objectName: "resultPage"
            messageText: root.messageText
            failureReason: root.failureReason
            failed: root.sendFailed
            closeEnabled: root.enableClose
            onRetryClicked: root.retry()
            onCloseClicked: root.dismiss()
        }
    }
}
