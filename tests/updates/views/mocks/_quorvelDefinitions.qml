import QtQuick 2.15

// The shared definitions' release-notes address.
QtObject {
    function releaseNotesURL() { return "https://help.example/release-notes" }
}
