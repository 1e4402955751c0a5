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
    property string failureReason: ""
    signal feedbackSent(bool success)

    // Set: a report is still in transit, and the new one ends it with its failure, at once.
    property bool reportInTransit: false

    function sendReport(data) {
        record("sendReport", [data])
        if (reportInTransit) {
            reportInTransit = false
            feedbackSent(false)
        }
    }
}
