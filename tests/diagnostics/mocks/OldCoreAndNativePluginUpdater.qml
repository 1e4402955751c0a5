import QtQuick 2.15

// The older core's updater: the version texts it stores.
QtObject {
    function getFirmwareVersionSettings() { return "0.0.0" }
    function getScreenVersionSettings() { return "0.0.0" }
}
