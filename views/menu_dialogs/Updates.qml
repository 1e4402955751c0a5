import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import QtQuick.Layouts 1.15
import QuorvelDefinitions 1.0
import Vellacor.styles.theme 1.0
import "../components"
import "../scripts/brand.js" as Brand
import "../scripts/addresses.js" as Addresses

// The application and firmware versions with the core updates: the newer core's firmware update,
// which the service carries out, and the older core's reinstalls, which the application does itself.
Dialog {
    id: dialog

    property bool isCleanedUp: false
    property bool hasTalvek: false
    property int numConnectedModules: _mainWindow.numModulesConnected
    property bool firmwareUpdateAvailable: false
    // The version an update started with installs, and the one it installed once it succeeded: the
    // core now runs it, though the service tells its new version only once it has seen the core again.
    property string installingFirmwareVersion: ""
    property string installedFirmwareVersion: ""
    property string currentFirmwareVersion: QuorvelLayout.exists
                                            ? (installedFirmwareVersion || Brenix.currentFirmwareVersion) : ""
    property string newestFirmwareVersion: QuorvelLayout.exists && QuorvelLayout.hasTalvek
                                           ? Brenix.latestFirmwareVersion : ""

    readonly property string searchingText: qsTr("Searching for updates...")
    readonly property string noUpdatesText: qsTr("This is a special version intended to provide support\nfor Quorvel Core and legacy macOS versions 10.12-10.13\nThis version does not receive updates.")

    // The error the service reported, with the folders of any path in it reduced to an ellipsis: the
    // user's folder names say nothing to the user and need not be read out to support.
    function shortenedError(error) {
        var separator = Qt.platform.os === "windows" ? "\\" : "/"
        var text = error ? String(error) : "UNKNOWN ERROR"
        return text.replace(/(?:[^\/\\]+[\/\\])+/g, "\u2026" + separator).trim()
    }

    function setCoreState() {
        if (rootRectangle.state === "updating")
            return
        if (numConnectedModules > 1 && !QuorvelLayout.hasTalvek) {
            rootRectangle.state = "otherModules"
            return
        }
        rootRectangle.state = "ready"
        progressBar.visible = false
        statusText.text = ""
    }

    function checkForAvailableUpdate() {
        var current = installedFirmwareVersion || Brenix.currentFirmwareVersion
        if (!current)
            current = OldCoreAndNativePluginUpdater.getFirmwareVersionSettings()
        if (QuorvelLayout.hasTalvek)
            firmwareUpdateAvailable = current !== Brenix.latestFirmwareVersion
        else
            firmwareUpdateAvailable = numConnectedModules < 1
        checkForSoftwareUpdates()
    }

    function checkForSoftwareUpdates() {
        newUpdatesInfo.text = searchingText
        searchTimer.restart()
        SoftwareUpdater.checkForUpdateQuiet()
        updateSoftwareInfo.text = SoftwareUpdater.getUpdateVersion()
    }

    function checkForFirmwareUpdates() {
        if (!QuorvelLayout.hasTalvek) {
            hasTalvek = false
            return
        }
        if (hasTalvek)
            return
        hasTalvek = true
        Brenix.send("get", ["firmwareInfo"])
    }

    function updateFirmware() {
        installingFirmwareVersion = Brenix.latestFirmwareVersion
        rootRectangle.state = "updating"
        progressBar.value = 0
        Brenix.startFirmwareUpdate()
    }

    function firmwareInstalled() {
        installedFirmwareVersion = installingFirmwareVersion
        rootRectangle.state = "ready"
        checkForFirmwareUpdates()
        checkForAvailableUpdate()
    }

    function showServiceStatus(status) {
        var support = Addresses.SUPPORT
        switch (status) {
        case BRENIX.FW_START:
            progressBar.visible = true
            break
        case BRENIX.FW_BOOTLOADER:
            statusText.text = qsTr("Do not unplug your Core module. Placing your Core module in Firmware Update Mode...")
            break
        case BRENIX.FW_DRIVER_INSTALL:
            statusText.text = qsTr("Do not unplug your Core module. Installing drivers...")
            break
        case BRENIX.FW_FLASH:
            statusText.text = qsTr("Do not unplug your Core module. Installing firmware...")
            break
        case BRENIX.FW_ERROR_NOT_SPECIFIED:
            statusText.text = qsTr("Firmware update failed due to \"%1\". Disconnect and reconnect your Core and try again. If this continues, please contact us at ")
                              .arg(shortenedError(Brenix.firmwareUpdateError)) + support
            break
        case BRENIX.FW_ERROR_NO_DEVICE:
            statusText.text = qsTr("Could not find your Vellacor Core module in Firmware Update Mode. For more information, please search \"Firmware Update Mode\" on ") + support
            break
        case BRENIX.FW_ERROR_TOO_MANY_DEVICE:
            statusText.text = qsTr("Could not locate the correct device for Firmware Update Mode. Please disconnect other USB devices such as MIDI controllers, Arduino, input peripherals, and try again. For more information, please search \"Firmware Update Mode\" on ") + support
            break
        case BRENIX.FW_ERROR_DRIVER_INSTALL:
            statusText.text = qsTr("Could not install drivers. Please grant Administrator permission when prompted by Windows. For more information, please search \"Firmware Update Mode\" on ") + support
            break
        case BRENIX.FW_ERROR_CHECKSUM:
            statusText.text = qsTr("Could not validate Firmware Update file. Please re-install Vellacor Fabrane and try again. If this continues, please contact us at ") + support
            break
        case BRENIX.FW_SUCCESS_NO_REPLUG_NEEDED:
            progressBar.value = 100
            statusText.text = qsTr("Firmware installed successfully. Your Core module should automatically restart. If it does not, unplug and replug its USB cable.")
            firmwareInstalled()
            break
        case BRENIX.FW_SUCCESS_REPLUG_NEEDED:
            progressBar.value = 100
            statusText.text = qsTr("Firmware installed successfully. Please unplug and replug your Core module's USB cable to complete the update.")
            firmwareInstalled()
            break
        default:
            progressBar.visible = false
            statusText.text = ""
        }
    }

    function cleanup() {
        if (isCleanedUp)
            return
        isCleanedUp = true
        close()
        _mainWindow.destroyObject(dialog)
    }

    title: qsTr("Vellacor Fabrane (Legacy 4.1)")
    width: rootRectangle.implicitWidth
    height: rootRectangle.implicitHeight
    onVisibleChanged: {
        if (!visible)
            cleanup()
    }
    onNumConnectedModulesChanged: {
        setCoreState()
        checkForAvailableUpdate()
    }

    Component.onCompleted: {
        checkForSoftwareUpdates()
        checkForFirmwareUpdates()
        checkForAvailableUpdate()
        setCoreState()
    }

    Timer {
        id: searchTimer
        interval: 800
        repeat: false
        onTriggered: newUpdatesInfo.text = dialog.noUpdatesText
    }

    Connections {
        target: QuorvelLayout
        function onLayoutModelUpdated() { dialog.checkForFirmwareUpdates() }
    }

    Connections {
        target: Brenix
        function onCurrentFirmwareVersionChanged() {
            // What the service now reports is the truth again.
            dialog.installedFirmwareVersion = ""
            dialog.checkForAvailableUpdate()
        }
        function onLatestFirmwareVersionChanged() { dialog.checkForAvailableUpdate() }
        // The service's progress fills the first half of the bar until it completes.
        function onFirmwareUpdateProgressChanged(progress) { progressBar.value = progress === 1 ? 100 : progress * 50 }
        function onFirmwareUpdateStatusChanged(status) { dialog.showServiceStatus(status) }
    }

    Connections {
        target: OldCoreAndNativePluginUpdater
        function onSuccess() {
            statusText.text = qsTr("Quorvel Firmware/Screen Icons reinstalled successfully. Your Quorvel Core should automatically restart. If it does not, unplug and replug its USB cable.")
            rootRectangle.state = "success"
        }
        function onUpdateProgress() {
            statusText.text = qsTr("Do not unplug your Quorvel Core or attach other modules. Firmware/Screen Icons reinstall in progress...")
        }
        function onUpdateError() {
            rootRectangle.state = "success"
            dialog.setCoreState()
            statusText.text = qsTr("We couldn't perform the firmware reinstall for your Quorvel Core. Please restart Fabrane and try again. If this continues, please contact us at ") + Addresses.SUPPORT
        }
    }

    contentItem: Rectangle {
        id: rootRectangle
        objectName: "rootRectangle"
        implicitWidth: 400
        implicitHeight: 750
        color: "white"
        focus: true
        state: "ready"
        // Whichever control holds the focus, or none, Escape closes the view.
        Shortcut {
            sequence: StandardKey.Cancel
            onActivated: dialog.cleanup()
        }

        readonly property bool olderCore: QuorvelLayout.exists && !QuorvelLayout.hasTalvek

        states: [
            State { name: "ready" },
            State {
                name: "otherModules"
                PropertyChanges {
                    target: warnings
                    text: qsTr("Remove all modules from your Quorvel Core to begin reinstallation")
                }
            },
            State { name: "updating" },
            State { name: "success" }
        ]

        // Everything may not fit at once (long translations, a status text and the expanded options):
        // the upper part then scrolls instead of being cut off, and the advanced options stay at the
        // bottom.
        Flickable {
            id: flickable
            objectName: "page"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: advancedColumn.top
            anchors.margins: 20
            anchors.bottomMargin: 10
            contentHeight: column.height
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            // Opening the advanced options takes room from the page: the status stays in view.
            onHeightChanged: showStatus()

            // Shown in the margin whenever there is more than fits, so that it is plain there is more.
            ScrollBar.vertical: ScrollBar {
                objectName: "scrollBar"
                parent: flickable.parent
                anchors.top: flickable.top
                anchors.bottom: flickable.bottom
                anchors.left: flickable.right
                anchors.leftMargin: 4
                policy: flickable.contentHeight > flickable.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            // A new status (an update's progress, its result) is scrolled into view whole: it is the
            // last part of the page and what the user waits for.
            function showStatus() {
                if (!statusText.visible)
                    return
                var bottom = statusText.y + statusText.height
                if (bottom > contentY + height)
                    contentY = Math.min(bottom - height, Math.max(0, contentHeight - height))
                else if (statusText.y < contentY)
                    contentY = Math.max(0, statusText.y)
            }

            ColumnLayout {
                id: column
                width: flickable.width
                spacing: 10

                Item {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 120
                    Layout.preferredHeight: 120
                    Image {
                        anchors.fill: parent
                        source: "qrc:/img/app_logo.png"
                        sourceSize.width: 240
                        fillMode: Image.PreserveAspectFit
                    }
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: qsTr("Vellacor Fabrane\n(Legacy 4.1)")
                    font.pixelSize: 18
                    font.bold: true
                    color: Brand.BLUE
                }
                TooltipArea {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 240
                    Layout.preferredHeight: updateButton.implicitHeight
                    text: qsTr("Check for Software and Firmware Updates")
                }
                Text {
                    id: newUpdatesInfo
                    objectName: "newUpdatesInfo"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    color: Brand.BLUE
                }
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 15
                }
                Text {
                    textFormat: Text.PlainText
                    text: qsTr("SOFTWARE")
                    font.pixelSize: 18
                    color: Brand.BLUE
                }
                Text {
                    objectName: "softwareVersion"
                    textFormat: Text.PlainText
                    text: qsTr("Current Software Version: %1").arg(AppVersion)
                    font.pixelSize: 14
                    color: Brand.GREY
                }
                Text {
                    objectName: "releaseNotesLink"
                    textFormat: Text.StyledText
                    text: "<a href=\"" + _quorvelDefinitions.releaseNotesURL() + "\">" + qsTr("Software Release Notes") + "</a>"
                    font.pixelSize: 14
                    color: "#333"
                    linkColor: "#333"
                    onLinkActivated: Qt.openUrlExternally(link)

                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.NoButton
                        cursorShape: parent.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
                    }
                }
                TooltipArea {
                    id: updateSoftwareInfo
                    objectName: "updateSoftwareInfo"
                    Layout.preferredWidth: updateButton.width
                    Layout.preferredHeight: updateButton.implicitHeight
                    text: qsTr("This will update your software to the latest version.")
                }
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 15
                }
                Text {
                    textFormat: Text.PlainText
                    text: qsTr("FIRMWARE")
                    font.pixelSize: 18
                    color: Brand.BLUE
                }
                Text {
                    objectName: "firmwareVersion"
                    // The version comes from the service.
                    textFormat: Text.PlainText
                    text: qsTr("Current Firmware Version: %1").arg(dialog.currentFirmwareVersion)
                    color: Brand.GREY
                }
                Text {
                    objectName: "olderCoreLabel"
                    visible: rootRectangle.olderCore
                    textFormat: Text.PlainText
                    text: qsTr("Quorvel Core Module")
                    color: Brand.GREY
                }
                TooltipArea {
                    Layout.preferredWidth: updateButton.width
                    Layout.preferredHeight: updateButton.height
                    visible: !QuorvelLayout.exists || QuorvelLayout.hasTalvek
                    text: qsTr("Update your Vellacor Core firmware to the latest version.")

                    CustomButton {
                        id: updateButton
                        objectName: "updateButton"
                        // Wider only where a translation needs it.
                        width: Math.min(Math.max(240, implicitWidth), column.width)
                        enabled: rootRectangle.state !== "updating" && rootRectangle.state !== "otherModules"
                        text: dialog.firmwareUpdateAvailable
                              ? (Brenix.latestFirmwareVersion ? qsTr("Update Firmware (%1)").arg(Brenix.latestFirmwareVersion)
                                                              : qsTr("Update Firmware"))
                              : qsTr("Reinstall Firmware (%1)").arg(dialog.newestFirmwareVersion)
                        onClicked: dialog.updateFirmware()
                    }
                }
                TooltipArea {
                    Layout.preferredWidth: screenIconButton.width
                    Layout.preferredHeight: screenIconButton.height
                    visible: rootRectangle.olderCore

                    CustomButton {
                        id: screenIconButton
                        objectName: "screenIconButton"
                        width: Math.min(Math.max(240, implicitWidth), column.width)
                        enabled: dialog.numConnectedModules === 1
                        text: qsTr("Reinstall Quorvel Screen Icons")
                        onClicked: OldCoreAndNativePluginUpdater.performScreenImageUpdate()
                    }
                }
                Text {
                    id: warnings
                    objectName: "warnings"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    color: Theme.text.warning
                    // Takes no room while there is no warning.
                    visible: text !== ""
                    text: ""
                }
                CoreProgressBar {
                    id: progressBar
                    objectName: "progressBar"
                    Layout.fillWidth: true
                    visible: false
                }
                Text {
                    id: statusText
                    objectName: "statusText"
                    Layout.fillWidth: true
                    visible: text !== ""
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.WordWrap
                    // It may carry the service's error text.
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    color: Brand.BLUE
                    onTextChanged: flickable.showStatus()
                    onYChanged: flickable.showStatus()
                    onHeightChanged: flickable.showStatus()
                }
            }
        }

        ColumnLayout {
            id: advancedColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 20
            spacing: 10

            Item {
                id: expander
                objectName: "advancedOptions"
                property bool expanded: false
                implicitWidth: expanderRow.implicitWidth
                implicitHeight: expanderRow.implicitHeight

                Row {
                    id: expanderRow
                    spacing: 6

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        font.family: "FontAwesome"
                        font.pixelSize: 14
                        color: Brand.BLUE
                        text: expander.expanded ? "\uf107" : "\uf105"
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: qsTr("Advanced Options")
                        font.pixelSize: 14
                        font.bold: expanderArea.containsMouse
                        color: Brand.BLUE
                    }
                }
                MouseArea {
                    id: expanderArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: expander.expanded = !expander.expanded
                }
            }
            TooltipArea {
                Layout.preferredWidth: firmwareReinstallButton.width
                Layout.preferredHeight: firmwareReinstallButton.height
                visible: expander.expanded
                text: qsTr("Reinstall firmware for your Quorvel Core if you are having problems")

                CustomButton {
                    id: firmwareReinstallButton
                    objectName: "firmwareReinstallButton"
                    width: Math.min(Math.max(240, implicitWidth), advancedColumn.width)
                    enabled: (dialog.numConnectedModules === 1 && !QuorvelLayout.hasTalvek) || !QuorvelLayout.exists
                    text: qsTr("Reinstall Quorvel Firmware")
                    onClicked: OldCoreAndNativePluginUpdater.performFirmwareUpdate(false, 0)
                }
            }
        }
    }
}
