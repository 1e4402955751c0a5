import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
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
        objectName: "crashReportContent"
        implicitWidth: 480
        implicitHeight: 500
        color: "white"

        FontLoader { source: "qrc:/fonts/fontawesome-webfont.ttf" }

        // Whichever control holds the focus, Escape closes the dialog as Cancel does on the reason page
        // and Close on the sent page; a report on its way goes on.
        Shortcut {
            sequence: StandardKey.Cancel
            onActivated: stack.depth > 1 ? root.dismiss() : root.cancel()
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
    }

    Component {
        id: reasonPage
        Item {
            objectName: "reasonPage"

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
                    width: 300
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
