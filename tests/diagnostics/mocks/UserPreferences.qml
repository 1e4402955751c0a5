import QtQuick 2.15

// The preferences the report's snapshot reads.
QtObject {
    function isRunAtLoad() { return true }
    function isCloseToTray() { return false }
    function showAnimations() { return false }
    function isShowNotifications() { return true }
}
