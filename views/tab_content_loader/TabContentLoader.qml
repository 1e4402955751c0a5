import QtQuick 2.15

// The page of a profile tab: the layout view once the profile has an application, the application
// grid until then. The switch follows the profile by itself.
Rectangle {
    id: mainRect

    readonly property url layoutViewUrl: "qrc:/views/module_layout/LayoutView.qml"
    readonly property url appGridUrl: "qrc:/views/app_grid/AppGrid.qml"

    function setSource() {
        if (!tabProfile)
            return
        if (tabProfile.hasApp)
            myLoader.setSource(layoutViewUrl, { "toastMessages": toastMessages })
        else
            myLoader.setSource(appGridUrl)
    }

    opacity: 0

    SequentialAnimation on opacity {
        running: true
        NumberAnimation { to: 0; duration: 100 }
        NumberAnimation { to: 1; duration: 200 }
    }

    Loader {
        id: myLoader
        objectName: "myLoader"
        anchors.fill: parent
        // A closed profile can go before its page does: the page then shows nothing until it goes too.
        source: !tabProfile ? "" : tabProfile.hasApp ? mainRect.layoutViewUrl : mainRect.appGridUrl
    }

    ToastMessages {
        id: toastMessages
        anchors.fill: parent
        anchors.margins: 50
        anchors.topMargin: 20
        anchors.rightMargin: 100
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 100
    }

    Component.onCompleted: setSource()
}
