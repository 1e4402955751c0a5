import QtQuick 2.15

// The mailer: records each report; the test answers with feedbackSent.
QtObject {
    property var calls: []

    function record(name, args) {
        calls.push({ "name": name, "args": args })
        callsChanged()
    }
    function count(name) {
        return calls.filter(function(call) { return call.name === name }).length
    }

    property string recipientAddress: "helpdesk@vellacor.test"
    property string systemName: "Linux"
    signal feedbackSent(bool success)

    function sendReport(data) { record("sendReport", [data]) }
}
