// What both report dialogs share: the input patterns and the preference snapshot. Not a library:
// it reads the context properties of the dialog that imports it.

var EMAIL_PATTERN = /\w+([-+.']\w+)*@\w+([-.]\w+)*\.\w+([-.]\w+)*/
// Ticket numbers are digits.
var TICKET_PATTERN = /\d*/

function call(object, method, fallback) {
    if (!object || typeof object[method] !== "function")
        return fallback
    try {
        return object[method]()
    } catch (error) {
        console.log("issueReport: " + method + " failed: " + error)
        return fallback
    }
}

// The preferences as they stand now.
function environment() {
    var updater = typeof OldCoreAndNativePluginUpdater !== "undefined" ? OldCoreAndNativePluginUpdater : null
    var translations = typeof QuorvelTranslations !== "undefined" ? QuorvelTranslations : null
    var preferences = typeof UserPreferences !== "undefined" ? UserPreferences : null
    return {
        "firmware": call(updater, "getFirmwareVersionSettings", "0.0.0"),
        "screenpack": call(updater, "getScreenVersionSettings", "0.0.0"),
        "language": call(translations, "getCurrentLanguage", ""),
        "launch_at_startup": call(preferences, "isRunAtLoad", false),
        "close_to_tray": call(preferences, "isCloseToTray", false),
        "enable_animations": !call(preferences, "showAnimations", true),
        "show_notification_bar": call(preferences, "isShowNotifications", false)
    }
}

// The log upload of a report; its address, or empty when there is no uploader.
function uploadLogs() {
    if (typeof AWSS3Utility === "undefined" || !AWSS3Utility)
        return ""
    return AWSS3Utility.uploadLogsToAWS(true)
}

function sendAnalytics(send) {
    if (typeof AmplitudeAnalytics === "undefined" || !AmplitudeAnalytics)
        return
    try {
        send(AmplitudeAnalytics)
    } catch (error) {
        console.log("issueReport: analytics event not sent: " + error)
    }
}

function escapedHtml(text) {
    return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;")
}

// The failure text of both dialogs, with the help desk's address as a mail link; the rest stays text.
function failureText(address) {
    var escaped = escapedHtml(address)
    return escapedHtml(qsTr("Error sending feedback. If this continues, contact %1"))
            .arg("<a href=\"mailto:" + escaped + "\">" + escaped + "</a>")
}

// The mailer's words for why the last report failed; empty when it has none.
function failureReason() {
    if (typeof zendeskReport === "undefined" || !zendeskReport || !zendeskReport.failureReason)
        return ""
    return zendeskReport.failureReason
}
