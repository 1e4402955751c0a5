import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import QuorvelDefinitions 1.0
import "../components"
import "../dialogs"
import "../module_settings"
import "../scripts/addresses.js" as Addresses
import "../scripts/brand.js" as Brand

// The page of a profile tab with an application: the live kit, its module settings, the toolbar of
// profile actions, install notices, the application's connection status and the quick-start panel.
Item {
    id: root

    readonly property real mainScale: layoutView.width > 0 && layoutView.height > 0
        ? Math.max(Math.min(Math.min(width, mainRect.width - 80) / layoutView.width,
                            Math.min(height, mainRect.height - 80) / layoutView.height, 0.4), 0)
        : 0.4
    property bool showQuickStart: tabProfile.showQuickStart
    // The tab's toast list (set by the tab content loader); the install notices sit below it.
    property var toastMessages: null
    readonly property var app: tabProfile.app
    readonly property bool appHasStatus: app !== null && app !== undefined && app.status !== App.UNDEFINED_CONNECTION
    readonly property var installMessages: installModel
    // The module settings window, made when a module of this page is first selected (null until then).
    readonly property var moduleWindow: moduleWindowLoader.item
    // Whether the page can be seen at all: the page of a tab in the background, or of a window closed
    // to the tray, is hidden with its window while its items stay "visible". Nothing flashes then, so
    // that a hidden page never wakes the application.
    readonly property bool shown: visible && Window.visibility !== Window.Hidden
    // A page built when its tab was first shown: the tabs asked for the plug-in when they made the tab.
    property bool installAskedByTabs: typeof tabInstallRequested !== "undefined" && tabInstallRequested === true

    // A main window without the hotkey switch (tests, a build without it) simply skips the call.
    function enableHotkeys(enable) {
        if (typeof _mainWindow.enableQuorvelHotkeys === "function")
            _mainWindow.enableQuorvelHotkeys(enable)
    }

    function sendAnalytics(type) {
        if (typeof AmplitudeAnalytics !== "undefined" && AmplitudeAnalytics)
            AmplitudeAnalytics.sendEvent(type)
    }

    function rebuildInstallMessages() {
        installModel.clear()
        var messages = app ? app.installMessages : []
        for (var i = 0; i < messages.length; ++i)
            installModel.append({ "message": String(messages[i].message), "status": messages[i].status === true })
    }

    function statusClicked() {
        if (!app || app.status === App.CONNECTED)
            return
        sendAnalytics(Definitions.EXTENSION_DISCONNECTED_CLICKED)
        if (tabProfile.hasAdobeExtensionApp) {
            extensionOverlay.visible = true
            layoutView.enabled = false
        } else if (/^https?:\/\//i.test(app.statusHelpUrl)) {
            // Integrations supply this address: only web pages are opened, never files or other schemes.
            Qt.openUrlExternally(app.statusHelpUrl)
        }
    }

    function hideExtensionOverlay() {
        extensionOverlay.visible = false
        layoutView.enabled = true
    }

    // The reset dialog's answer. The modules are cleared after Save only when the save went out, so
    // a cancelled or failed save loses nothing.
    function resetModules(button) {
        if (button === StandardButton.Save) {
            if (_presetController.save())
                tabProfile.clearAllModules()
        } else if (button === StandardButton.Discard) {
            tabProfile.clearAllModules()
        }
    }

    // The status icon flashes while the application is not connected.
    function followStatus() {
        if (shown && appHasStatus && app.status !== App.CONNECTED) {
            statusFlash.restart()
        } else {
            statusFlash.stop()
            statusIcon.opacity = 1
        }
    }

    Component.onCompleted: {
        if (app && !installAskedByTabs && typeof tabController !== "undefined" && tabController)
            tabController.scheduleAppInstall(app.id)
        rebuildInstallMessages()
        followStatus()
    }

    onShownChanged: followStatus()

    // An update of the application list may hand the profile a new application object.
    onAppChanged: {
        rebuildInstallMessages()
        followStatus()
    }

    ListModel { id: installModel }

    Connections {
        target: root.app
        ignoreUnknownSignals: true
        function onInstallMessagesChanged() { root.rebuildInstallMessages() }
        function onStatusChanged() { root.followStatus() }
    }

    Connections {
        target: _userPreferences
        ignoreUnknownSignals: true
        function onShowQuickStartChanged() {
            if (tabProfile.id === ProfileModel.activeProfileId)
                quickStartPanel.state = _userPreferences.showQuickStart ? "expanded" : ""
        }
    }

    FontLoader { source: "qrc:/fonts/fontawesome-webfont.ttf" }

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    Item {
        id: leftArea
        objectName: "leftArea"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: toolbar.left

        // The kit, in its shadow.
        Item {
            id: shadow
            width: layoutView.width * layoutView.scale + 40
            height: layoutView.height * layoutView.scale + 40
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -15

            Item {
                id: layoutView
                objectName: "layoutView"

                property bool isEmpty: true
                property string tabTitle: ""
                property int rotationAngle: QuorvelLayout.rotation

                anchors.centerIn: parent
                scale: root.mainScale * 0.9

                LayoutViewController {
                    id: controller
                    objectName: "layoutViewController"
                    profileId: tabProfile.id
                    isActive: tabProfile.id === ProfileModel.activeProfileId
                }
            }
        }

        // No hardware: ask for it.
        Rectangle {
            id: hardwareMissing
            objectName: "hardwareMissing"
            anchors.fill: parent
            color: "white"
            visible: layoutView.isEmpty
            // The picture flashes for half a minute when it appears; once the hardware is there, or
            // the page is hidden, the flash stops rather than run on unseen.
            readonly property bool shown: visible && root.shown
            readonly property bool flashing: usbFlash.running
            function followShown() {
                if (shown) {
                    usbFlash.restart()
                } else {
                    usbFlash.stop()
                    usbPicture.opacity = 1
                }
            }
            onShownChanged: followShown()
            Component.onCompleted: followShown()

            Item {
                width: 210
                height: 600
                anchors.centerIn: parent
                scale: Math.min(0.6 * root.height / 450, 1)
                Image {
                    id: usbPicture
                    anchors.fill: parent
                    source: "qrc:/img/connect_usb.svg"
                    sourceSize.width: 210
                    sourceSize.height: 600
                }
            }
            FlashAnimation {
                id: usbFlash
                flashTarget: usbPicture
                flashDuration: 2000
            }
            Text {
                id: helpLink
                objectName: "connectHelp"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.rightMargin: 15
                anchors.bottomMargin: 11
                text: qsTr("Help") + " \uf08e"
                font.family: "FontAwesome"
                font.pixelSize: 18
                color: "#777"
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: Qt.openUrlExternally(Addresses.CONNECT_HARDWARE_HELP)
                    ThoughtBubble {
                        text: qsTr("Press to view troubleshooting steps")
                        alignment: alignTopLeft
                    }
                }
            }
        }

        // Install notices of the application's plug-ins.
        Column {
            objectName: "installNotices"
            x: 50
            y: (root.toastMessages ? root.toastMessages.contentHeight : 0) + 60
            width: parent.width - 100
            spacing: 10
            z: 100
            Repeater {
                model: installModel
                Rectangle {
                    width: parent.width
                    height: Math.max(childrenRect.height, messageText.height + 30)
                    color: "white"
                    border.width: 3
                    border.color: Brand.BLUE
                    radius: 5
                    Text {
                        x: 15
                        y: 15
                        font.family: "FontAwesome"
                        font.pixelSize: 18
                        textFormat: Text.PlainText
                        text: model.status ? "\uf00c" : "\uf071"
                        color: model.status ? "green" : "red"
                    }
                    Text {
                        id: messageText
                        x: 50
                        y: 15
                        width: parent.width - 100
                        textFormat: Text.PlainText
                        text: model.message
                        font.pixelSize: 15
                        wrapMode: Text.WordWrap
                        lineHeight: 1.2
                        color: Brand.BLUE
                    }
                    Text {
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 15
                        font.family: "FontAwesome"
                        font.pixelSize: 18
                        text: "\uf00d"
                        color: Brand.BLUE
                        opacity: closeArea.containsMouse ? 0.6 : 1
                    }
                    MouseArea {
                        id: closeArea
                        objectName: "closeNotices"
                        anchors.right: parent.right
                        anchors.top: parent.top
                        width: 50
                        height: 50
                        hoverEnabled: true
                        onClicked: root.app.clearInstallMessages()
                    }
                }
            }
        }

        // The application's extension is not answering: what to check.
        Rectangle {
            id: extensionOverlay
            objectName: "extensionOverlay"
            anchors.fill: parent
            color: "#AAFFFFFF"
            visible: false
            z: 100000
            MouseArea { anchors.fill: parent }
            // Its texts are laid out only when the overlay is first shown.
            Loader {
                anchors.fill: parent
                active: extensionOverlay.visible
                sourceComponent: Component {
                    Rectangle {
                        anchors.centerIn: parent
                        width: 530
                        height: overlayColumn.height + 40
                        color: "#AAFFFFFF"
                        radius: 10
                        border.width: 3
                        border.color: Brand.BLUE
                        Column {
                            id: overlayColumn
                            x: 20
                            y: 20
                            width: parent.width - 40
                            spacing: 15
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                textFormat: Text.PlainText
                                text: qsTr("%1 Disconnected").arg(root.app ? root.app.name : "")
                                font.pixelSize: 20
                                color: Brand.BLUE
                            }
                            Text {
                                objectName: "extensionInstructions"
                                width: parent.width
                                textFormat: Text.RichText
                                wrapMode: Text.WordWrap
                                font.pixelSize: 15
                                color: Brand.BLUE
                                readonly property bool hasControlSurface: root.app
                                    && (root.app.id === "com.adobe.premierepro" || root.app.id === "com.adobe.audition")
                                text: qsTr("In the application's Window &gt; Extensions menu, check that \"Vellacor Extension\" is listed. If it is not, close all Adobe applications and <a href=\"reinstallExtension\">re-install the extension</a>.")
                                      + (hasControlSurface
                                         ? " " + qsTr("Also enable the Vellacor control surface plug-in in the application's Preferences &gt; Control Surface.")
                                         : "")
                                      + " " + qsTr("If the problem persists, follow the <a href=\"%1\">plug-in setup article</a> or <a href=\"%2\">contact support</a>.")
                                          .arg(Addresses.PLUGIN_SETUP_HELP).arg(Addresses.SUPPORT)
                                onLinkActivated: {
                                    if (link === "reinstallExtension") {
                                        _mainWindow.installAdobeExtension(true)
                                        root.hideExtensionOverlay()
                                    } else {
                                        Qt.openUrlExternally(link)
                                    }
                                }
                            }
                        }
                        Text {
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.margins: 20
                            font.family: "FontAwesome"
                            font.pixelSize: 20
                            text: "\uf00d"
                            color: Brand.BLUE
                            MouseArea {
                                objectName: "closeOverlay"
                                anchors.centerIn: parent
                                width: 20
                                height: 20
                                onClicked: root.hideExtensionOverlay()
                            }
                        }
                    }
                }
            }
        }
    }

    // The toolbar of profile actions, the page's whole height beside the quick-start panel: the open
    // panel leaves it whole.
    ColumnLayout {
        id: toolbar
        objectName: "toolbar"
        width: 50
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 10
        spacing: 5

        ToolbarButton {
            objectName: "modesButton"
            Layout.alignment: Qt.AlignHCenter
            text: "\uf0ec"
            visible: _userPreferences.modeSwitchingEnabled && root.app !== null && root.app !== undefined
                     && root.app.modes.length > 0
            inverseColors: tabProfile.tags.length > 0
            tooltipText: tabProfile.tags.length > 0 ? qsTr("Modes: ") + tabProfile.tags.join(", ") : qsTr("Select Modes")
            onClickCallback: function() {
                modeTags.active = true
                modeTags.item.show()
                modeTags.item.raise()
            }
        }
        ToolbarButton {
            Layout.alignment: Qt.AlignHCenter
            text: "\uf115"
            tooltipText: qsTr("Load Profile")
            onClickCallback: function() { _presetController.load() }
        }
        ToolbarButton {
            Layout.alignment: Qt.AlignHCenter
            text: "\uf0c7"
            tooltipText: qsTr("Save Profile As...")
            onClickCallback: function() { _presetController.save() }
        }
        ToolbarButton {
            Layout.alignment: Qt.AlignHCenter
            text: "\uf0ee"
            tooltipText: qsTr("Upload & Share Profile")
            onClickCallback: function() { _presetController.sendCurrentProfile(tabController.getTabTitle()) }
        }
        ToolbarButton {
            Layout.alignment: Qt.AlignHCenter
            text: "\uf03e"
            tooltipText: qsTr("Customize Profile Icon")
            onClickCallback: function() { _presetController.customizeProfileIcon(tabController.getTabTitle()) }
        }
        ToolbarButton {
            objectName: "resetButton"
            Layout.alignment: Qt.AlignHCenter
            text: "\uf014"
            tooltipText: qsTr("Reset Modules")
            onClickCallback: function() {
                resetDialog.active = true
                resetDialog.item.open()
            }
        }
        ToolbarButton {
            objectName: "rotateButton"
            Layout.alignment: Qt.AlignHCenter
            text: "\uf01e"
            tooltipText: qsTr("Rotate Kit")
            onClickCallback: function() { Brenix.dispatch({ "type": "ROTATE_SCREEN" }) }
        }
        Item { Layout.fillHeight: true }
        Item {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            visible: root.appHasStatus
            Text {
                id: statusIcon
                objectName: "statusIcon"
                anchors.centerIn: parent
                font.family: "FontAwesome"
                font.pixelSize: 18
                text: "\uf1e6"
                color: root.app ? root.app.statusColor : "grey"
            }
            MouseArea {
                objectName: "statusArea"
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.statusClicked()
                ThoughtBubble {
                    text: root.app ? root.app.statusHelpText : ""
                    maxWidth: 300
                    alignment: alignLeft
                }
            }
            FlashAnimation {
                id: statusFlash
                flashTarget: statusIcon
            }
        }
        ToolbarButton {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            visible: root.appHasStatus
            text: "\uf021"
            tooltipText: qsTr("Retry Connection")
            onClickCallback: function() { brenix.startConnecting(root.app.id) }
        }
    }

    ToolbarButton {
        id: quickStartToggle
        objectName: "quickStartToggle"
        anchors.horizontalCenter: quickStartPanel.horizontalCenter
        anchors.bottom: quickStartPanel.top
        anchors.bottomMargin: 5
        text: quickStartPanel.height > 0 ? "\uf103" : "\uf102"
        tooltipText: qsTr("Quick Start Profiles")
        tooltipAnchor: tooltip.alignTop
        onClickCallback: function() {
            quickStartPanel.state = quickStartPanel.state === "expanded" ? "" : "expanded"
        }
    }

    QuickStartPanel {
        id: quickStartPanel
        objectName: "quickStartPanel"
        anchors.left: parent.left
        anchors.right: toolbar.left
        anchors.bottom: parent.bottom
        anchors.margins: 5
        expandedHeight: root.height - 100
        state: root.showQuickStart ? "expanded" : ""
        onStateChanged: _userPreferences.setShowQuickMap(tabProfile.id, state === "expanded")
    }

    // Most pages never open the module settings: the window is made with the first selection on the
    // page and kept from then on.
    LatchingLoader {
        id: moduleWindowLoader
        wanted: tabProfile.selectedModuleUuid !== "" && tabProfile.id === ProfileModel.activeProfileId
        sourceComponent: ModuleSettingsDialogWindow {
            objectName: "moduleWindow"
            moduleType: tabProfile.selectedModuleType
            uuid: tabProfile.selectedModuleUuid
            assignment: tabProfile.selectedModuleUuid === "" ? emptyAssignment : tabProfile.selectedAssignment
            colorVisible: !tabProfile.isCoreButton
            visible: moduleWindowLoader.wanted
            onOpened: {
                _mainWindow.closePreviewLayout()
                root.enableHotkeys(false)
            }
            onClosed: root.enableHotkeys(true)
            onClosingCallback: function(close) {
                if (tabProfile.selectedModuleUuid !== "")
                    tabProfile.selectedModuleUuid = ""
                close.accepted = false
            }
        }
    }

    Assignment { id: emptyAssignment }

    // The dialogs are made the first time they are asked for: most pages never open them, and a page
    // is built when its tab is shown.
    Loader {
        id: modeTags
        objectName: "modeTags"
        active: false
        sourceComponent: EditModeTags { visible: false }
    }

    Loader {
        id: resetDialog
        active: false
        sourceComponent: MessageDialog {
            title: qsTr("Reset All Modules")
            text: qsTr("The settings for all the modules will be cleared")
            informativeText: qsTr("Would you like to save your changes?")
            icon: StandardIcon.Information
            standardButtons: StandardButton.Save | StandardButton.Discard | StandardButton.Cancel
            onAccepted: root.resetModules(StandardButton.Save)
            onDiscard: root.resetModules(StandardButton.Discard)
        }
    }
}
