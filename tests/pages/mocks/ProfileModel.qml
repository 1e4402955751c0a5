import QtQuick 2.15

// The profile list: only which profile is active.
QtObject {
    property string activeProfileId: "profile-1"
    property var activeProfile: null
}
