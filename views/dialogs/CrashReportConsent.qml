import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import QtQuick.Window 2.15
import QuorvelDefinitions 1.0
import "../components"
import "../scripts/brand.js" as Brand
import "../scripts/issueReport.js" as Report

// "A Problem Was Detected": after a run that did not shut down correctly, asks what went wrong and
// sends the answer with the logs.
Dialog {
    id: root

    property string messageText: qsTr("Waiting...")
    property bool enableClose: false
    property bool isCleanedUp: false
    property bool isSubmitting: false
    // Only this dialog's own report ends its waiting.
    property bool awaitingOutcome: false
    // The last report did not go out: the reason page below the sent page keeps what was typed.
    property bool sendFailed: false
    property string failureReason: ""
    // What "Discard" does: what the close that asked would have done ("cancel" or "dismiss").
    property string discardClosesAs: "dismiss"
    readonly property alias pages: stack

    readonly property var reasons: [qsTr("What went wrong?"), qsTr("Switching between apps"),
        qsTr("Using the console"), qsTr("Updating app, firmware or screen"), qsTr("Something else crashed my system"),
        qsTr("Shutdown (manual/during update)"), qsTr("Closing Fabrane"), qsTr("Everything is fine"),
        qsTr("I don't know"), qsTr("Other")]

    function dismiss() {
        if (isCleanedUp)
            return
        isCleanedUp = true
        close()
        _mainWindow.destroyObject(root)
    }

    function cancel() {
        Report.sendAnalytics(function(analytics) { analytics.sendEvent(Definitions.CRASH_DETECTED) })
        dismiss()
    }

    // What the reason page holds that a close would throw away: nothing once the report went out, and
    // nothing while it is on its way (it goes on without the dialog).
    function hasDraft() {
        if (awaitingOutcome || (enableClose && !sendFailed))
            return false
        var form = stack.find(function(item) { return item.objectName === "reasonPage" })
        return form !== null && form.hasTypedText
    }

    // Escape closes the dialog as Cancel does on the reason page and Close on the sent page; over typed
    // text it asks first, and Discard then does what Escape would have done. While the question
    // shows, Escape keeps editing.
    function handleEscape() {
        if (discardQuestion.visible) {
            discardQuestion.keepEditing()
            return
        }
        var declines = stack.depth === 1
        if (hasDraft()) {
            discardClosesAs = declines ? "cancel" : "dismiss"
            discardQuestion.ask()
        } else if (declines) {
            cancel()
        } else {
            dismiss()
        }
    }

    // The window's close button: over typed text it asks first; it closes without a word to analytics,
    // as before.
    function handleWindowClose(close) {
        if (isCleanedUp)
            return
        if (!discardQuestion.visible)
            discardClosesAs = "dismiss"
        discardQuestion.holdClose(close, hasDraft())
    }

    // "Keep Editing" leads back to the reason page as it was typed, from the failure page as well.
    function backToForm() {
        if (sendFailed && stack.depth > 1)
            retry()
    }

    // Where typing goes on when the control that had the keyboard is gone.
    function formInput() {
        var form = stack.find(function(item) { return item.objectName === "reasonPage" })
        return form ? form.typingArea : null
    }

    // Back to the reason page, as it was typed, for another try.
    function retry() {
        if (!sendFailed)
            return
        sendFailed = false
        enableClose = false
        messageText = qsTr("Waiting...")
        stack.pop()
    }

    function submit(reason, email, ticket, comment) {
        if (isSubmitting || awaitingOutcome)
            return
        isSubmitting = true
        var address = Report.uploadLogs()
        Report.sendAnalytics(function(analytics) { analytics.sendEvent(Definitions.CRASH_DETECTED, reason, comment) })
        var report = {
            "email": email,
            "type": "CRASH",
            "reason": reason,
            "aws_logs_url": address,
            "environment": Report.environment()
        }
        if (ticket !== "")
            report["ticket"] = ticket
        if (comment !== "")
            report["comment"] = comment
        if (typeof Brenix !== "undefined" && Brenix)
            Brenix.send("feedback", report)
        stack.push(sentPage)
        zendeskReport.sendReport(report)
        // Only now: the outcome of a report this one took the mailer over from is not this one's.
        awaitingOutcome = true
    }

    Component.onCompleted: _mainWindow.setLastState("opening crash report consent")

    title: qsTr("A Problem Was Detected")
    width: 480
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
            root.messageText = success ? qsTr("Report sent!") : Report.failureText(zendeskReport.recipientAddress)
        }
    }

    contentItem: Rectangle {
        id: consentContent
        objectName: "crashReportContent"
        implicitWidth: 480
        implicitHeight: 500
        color: "white"

        FontLoader { source: "qrc:/fonts/fontawesome-webfont.ttf" }

        // Whichever control holds the focus, Escape closes the dialog (see handleEscape); a report on
        // its way goes on.
        Shortcut {
            sequence: StandardKey.Cancel
            onActivated: root.handleEscape()
        }

        StackView {
            id: stack
            anchors.fill: parent
            initialItem: reasonPage
            pushEnter: null
            pushExit: null
            popEnter: null
            popExit: null
        }

        DiscardQuestion {
            id: discardQuestion
            objectName: "discardQuestion"
            fallbackFocus: function() { return root.formInput() }
            onKept: root.backToForm()
            onDiscarded: root.discardClosesAs === "cancel" ? root.cancel() : root.dismiss()
        }

        Connections {
            target: consentContent.Window.window
            function onClosing(close) { root.handleWindowClose(close) }
        }
    }

    Component {
        id: reasonPage
        Item {
            objectName: "reasonPage"

            readonly property bool hasTypedText: emailField.text !== "" || ticketField.text !== ""
                                                 || description.text !== ""
            readonly property Item typingArea: description.textArea

            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                anchors.topMargin: 20
                width: 420
                spacing: 10

                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(300, implicitWidth)
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    text: qsTr("Vellacor Fabrane did not shut down correctly")
                    font.pixelSize: 24
                    color: Brand.BLUE
                }
                Text {
                    textFormat: Text.PlainText
                    text: qsTr("Did something go wrong?")
                    font.pixelSize: 16
                    color: Brand.BLUE
                }
                DropDownBox {
                    id: reasonList
                    objectName: "reasonList"
                    // Wider only where a translation needs it, so that the chosen reason shows whole.
                    width: Math.max(300, fittingWidth)
                    height: 30
                    model: root.reasons
                    currentIndex: 0
                }
                Row {
                    spacing: 20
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
                    width: 420
                    height: 160
                    placeholder: qsTr("Please let us know any relevant information, including the applications you use your console with. Thanks for your help!")
                }
                Text {
                    id: invalidEmail
                    objectName: "invalidEmail"
                    visible: false
                    textFormat: Text.PlainText
                    text: qsTr("Invalid email!")
                    font.pixelSize: 14
                    color: "red"
                }
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 20
                spacing: 20
                CustomButton { objectName: "cancelButton"; width: 120; text: qsTr("Cancel"); onClicked: root.cancel() }
                CustomButton {
                    objectName: "submitButton"
                    width: 120
                    text: qsTr("Submit")
                    highlighted: true
                    enabled: reasonList.currentIndex > 0
                    onClicked: {
                        if (!emailField.acceptableInput) {
                            invalidEmail.visible = true
                            return
                        }
                        root.submit(reasonList.text, emailField.text, ticketField.text, description.text)
                    }
                }
            }
        }
    }

    Component {
        id: sentPage
        ReportOutcome {
            objectName: "sentPage"
            messageText: root.messageText
            failureReason: root.failureReason
            failed: root.sendFailed
            closeEnabled: root.enableClose
            onRetryClicked: root.retry()
            onCloseClicked: root.dismiss()
        }
    }
}
