import QtQuick 2.15
import "../components"
import "../module_layout"
import "../scripts/brand.js" as Brand

// One tile of the application grid: the application's picture and name, a badge when its
// integration failed or is not official, and a bubble for promotional entries.
Item {
    id: gridItem

    property int itemWidth: 200
    property int itemHeight: 200
    property int blockHeight: 200
    property real imgSizeRatio: 0.6
    // The tile's application (an App).
    property var tileApp
    readonly property bool appValid: !!tileApp && tileApp.valid
    readonly property bool appDummy: !!tileApp && tileApp.isDummy
    // Where the preferences are in this platform's menus: the application menu on macOS, File elsewhere.
    readonly property string preferencesMenuPath: (Qt.platform.os === "osx" ? "Fabrane" : qsTr("File"))
                                                  + " > " + qsTr("Preferences")

    function isWebAddress(url) {
        var text = String(url).trim().toLowerCase()
        return text.indexOf("http://") === 0 || text.indexOf("https://") === 0
    }

    function integrationFolderName(path) {
        var text = String(path)
        return text.substring(Math.max(text.lastIndexOf("/"), text.lastIndexOf("\\")) + 1)
    }

    function select() {
        if (!tileApp)
            return
        if (appDummy) {
            // Only a web page opens from the grid: the address comes from outside the application.
            if (isWebAddress(tileApp.dummyUrl))
                Qt.openUrlExternally(tileApp.dummyUrl)
            else
                console.log("AppGridIcon: not opening the promotional address " + tileApp.dummyUrl)
            return
        }
        tabProfile.selectApp(tileApp.key)
        if (!_userPreferences.rememberShowQuick() && tabProfile.shouldShowIntro())
            _mainWindow.showQuickStartIntro(tileApp.key)
    }

    width: itemWidth
    height: itemHeight
    z: badge.tooltipVisible ? 1 : 0
    state: "normal"

    states: [
        State { name: "normal"; PropertyChanges { target: background; color: "white" } },
        State { name: "hovered"; PropertyChanges { target: background; color: Brand.GREY } }
    ]

    Rectangle {
        id: background
        anchors.fill: parent
        radius: 5
        opacity: 0.4
        color: "white"
    }

    MouseArea {
        objectName: "tileArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: gridItem.state = "hovered"
        onExited: gridItem.state = "normal"
        onClicked: gridItem.select()
    }

    Image {
        id: picture
        objectName: "picture"
        // The badge's bubble reaches below the picture: it is drawn over the tile's name.
        z: badge.tooltipVisible ? 1 : 0
        readonly property int side: Math.round(gridItem.blockHeight * gridItem.imgSizeRatio)
        width: side
        height: side
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -12.5
        source: gridItem.tileApp ? gridItem.tileApp.iconUrl : ""
        sourceSize.width: side * 2
        sourceSize.height: side * 2
        fillMode: Image.Stretch
        asynchronous: true
        cache: true
        mipmap: true

        ToolbarButton {
            id: badge
            objectName: "badge"
            readonly property bool failed: !!gridItem.tileApp && !gridItem.appValid
            readonly property bool community: gridItem.appValid && !gridItem.tileApp.isSigned
                                               && !gridItem.tileApp.isSecondary
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 10
            visible: failed || community
            text: failed ? "\uf071" : "\uf0c3"
            tooltipText: failed
                ? qsTr("The app integration '%1' failed to load. See %2 > Integrations for more details.")
                      .arg(gridItem.integrationFolderName(gridItem.tileApp ? gridItem.tileApp.path : ""))
                      .arg(gridItem.preferencesMenuPath)
                : qsTr("This is a <b>community-developed integration</b>; it is not officially supported by Vellacor. Please contact the developer for support.")
            // The failure names a folder from outside: only our own text is read as markup.
            tooltipFormat: failed ? Text.PlainText : Text.StyledText
            // Below the badge and no wider than the tile left of it: the grid clips what leaves it,
            // and a longer (translated) text only grows downwards, where the tile is raised above
            // its neighbours while the bubble shows.
            tooltipAnchor: tooltip.alignBottomLeft
            tooltip.maxWidth: 130
            onButtonEntered: gridItem.state = "hovered"
            onClickCallback: function() { gridItem.select() }
        }

        ThoughtBubble {
            visible: gridItem.appDummy
            text: gridItem.appDummy ? gridItem.tileApp.dummyText : ""
            textPixelSize: 14
            padding: 10
            maxWidth: picture.width + 30
        }
    }

    Text {
        objectName: "name"
        anchors.top: picture.bottom
        anchors.topMargin: 10
        anchors.horizontalCenter: parent.horizontalCenter
        width: gridItem.width - 10
        // A promotional entry's name is ours and breaks its line where the name says so.
        height: gridItem.appDummy ? 40 : 20
        maximumLineCount: gridItem.appDummy ? 2 : 1
        textFormat: Text.PlainText
        text: !gridItem.appValid ? qsTr("Unknown")
              : gridItem.appDummy ? gridItem.tileApp.name.replace(/\s*<br>\s*(<\/br>)?\s*/g, "\n")
              : gridItem.tileApp.name
        color: Brand.BLUE
        font.pixelSize: 15
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
    }
}
