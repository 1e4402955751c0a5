import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import QtQuick.Layouts 1.15
import QuorvelDefinitions 1.0
import "../components"
import "../scripts/brand.js" as Brand

// The preferences: five pages chosen on the left.
Dialog {
    id: root

    property bool isCleanedUp: false

    // Analytics are optional: without the analytics client, or when it fails, the preference that
    // the caller stores next is stored all the same.
    function sendAnalytics(type, eventProperties, userProperties) {
        if (typeof AmplitudeAnalytics === "undefined" || !AmplitudeAnalytics)
            return
        try {
            AmplitudeAnalytics.sendEventObject(type, eventProperties, userProperties || {})
        } catch (error) {
            console.log("Preferences: analytics event not sent: " + error)
        }
    }

    // Reports a toggled preference, only when the new state differs from the stored one.
    function reportToggle(property, userProperty, stored, checked) {
        if (stored === checked)
            return
        var userProperties = {}
        userProperties[userProperty] = checked ? "On" : "Off"
        sendAnalytics(Definitions.PREFERENCES_TOGGLING,
                      { "Property": property, "Value": checked ? "On" : "Off", "Screen Name": "Preferences Dialog" },
                      userProperties)
    }

    // A new language is shown from the next start: the application relaunches itself once it has
    // quit (with the argument that marks a restart after a language change).
    function restartForLanguage() {
        _mainWindow.setIsAppRestarting(true)
        _mainWindow.forceClose()
    }

    function dismiss() {
        if (isCleanedUp)
            return
        isCleanedUp = true
        close()
        _mainWindow.destroyObject(root)
    }

    title: qsTr("Preferences")
    width: 800
    height: 300
    onVisibleChanged: {
        if (!visible)
            dismiss()
    }

    contentItem: Rectangle {
        id: content
        objectName: "preferencesContent"
        implicitWidth: 800
        implicitHeight: 300
        color: "white"
        focus: true
        state: "appearance"
        // Whichever control holds the focus, Escape closes the preferences.
        Shortcut {
            sequence: StandardKey.Cancel
            onActivated: root.dismiss()
        }

        readonly property var pageNames: ({
            "appearance": qsTr("Appearance"),
            "profile": qsTr("Profile"),
            "window": qsTr("Window"),
            "integrations": qsTr("Integrations"),
            "advanced": qsTr("Advanced")
        })

        states: [
            State {
                name: "appearance"
                PropertyChanges { target: area; title: content.pageNames.appearance; content: appearancePage }
            },
            State {
                name: "profile"
                PropertyChanges { target: area; title: content.pageNames.profile; content: profilePage }
            },
            State {
                name: "window"
                PropertyChanges { target: area; title: content.pageNames.window; content: windowPage }
            },
            State {
                name: "integrations"
                PropertyChanges { target: area; title: content.pageNames.integrations; content: integrationsPage }
            },
            State {
                name: "advanced"
                PropertyChanges { target: area; title: content.pageNames.advanced; content: advancedPage }
            }
        ]

        GridLayout {
            anchors.fill: parent
            anchors.margins: 10
            columns: 2
            columnSpacing: 10

            Rectangle {
                Layout.preferredWidth: 265
                Layout.fillHeight: true
                border.width: 2
                border.color: Brand.BLUE
                radius: 5
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 10
                    Repeater {
                        model: ["appearance", "profile", "window", "integrations", "advanced"]
                        HighlighterTitle {
                            objectName: "entry_" + modelData
                            Layout.fillWidth: true
                            Layout.preferredHeight: 40
                            text: content.pageNames[modelData]
                            font.pixelSize: 20
                            textItem.font.pixelSize: 20
                            checkable: true
                            checked: content.state === modelData
                            onClicked: {
                                content.state = modelData
                                checked = Qt.binding(function() { return content.state === modelData })
                            }
                        }
                    }
                    Item { Layout.fillHeight: true }
                }
            }
            CustomTitledArea {
                id: area
                objectName: "pageArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
            CustomButton {
                objectName: "doneButton"
                Layout.columnSpan: 2
                Layout.alignment: Qt.AlignRight
                Layout.topMargin: 10
                Layout.preferredWidth: 80
                Layout.preferredHeight: 30
                text: qsTr("Done")
                onClicked: root.dismiss()
            }
        }
    }

    Component {
        id: appearancePage
        ColumnLayout {
            id: appearance

            // Whether the chosen language differs from the one this run speaks.
            property bool restartRequired: false

            Connections {
                target: _userPreferences
                function onRestartRequiredChanged(required) { appearance.restartRequired = required }
            }
            Connections {
                target: languageBox.box
                function onActivated(index) {
                    QuorvelTranslations.setAppLanguage(index)
                    _userPreferences.languageChanged()
                }
            }
            // A choice made before the page was last shown may still wait for its restart.
            Component.onCompleted: _userPreferences.languageChanged()

            CustomCheckBox {
                objectName: "animationsBox"
                Layout.leftMargin: 10
                Layout.topMargin: 10
                Layout.preferredHeight: 50
                font.pixelSize: 14
                text: qsTr("Module animations")
                checked: _userPreferences.showAnimations()
                onToggled: {
                    root.reportToggle("Module animations", "Module animations", _userPreferences.showAnimations(), checked)
                    _userPreferences.setAnimations(checked)
                }
            }
            CustomCheckBox {
                objectName: "notificationsBox"
                Layout.leftMargin: 10
                Layout.preferredHeight: 50
                font.pixelSize: 14
                text: qsTr("Show profile switching notification")
                checked: _userPreferences.isShowNotifications()
                onToggled: {
                    root.reportToggle("Show notifications", "Show notifications", _userPreferences.isShowNotifications(), checked)
                    _userPreferences.setShowNotifications(checked)
                }
            }
            RowLayout {
                Layout.leftMargin: 15
                spacing: 10
                Text {
                    text: qsTr("Language")
                    font.pixelSize: 14
                    color: Brand.BLUE
                }
                DropDownBox {
                    id: languageBox
                    objectName: "languageBox"
                    Layout.preferredWidth: 150
                    Layout.preferredHeight: 30
                    // Each language by its own name, whatever the language of the run.
                    model: QuorvelTranslations.getUserDisplayedLanguages()
                    currentIndex: QuorvelTranslations.getSelectedLanguageIndex()
                }
                CustomButton {
                    objectName: "restartButton"
                    Layout.preferredHeight: 30
                    visible: appearance.restartRequired
                    text: qsTr("Restart Now")
                    onClicked: root.restartForLanguage()
                }
            }
            Text {
                objectName: "restartNote"
                Layout.leftMargin: 15
                Layout.fillWidth: true
                visible: appearance.restartRequired
                text: qsTr("Fabrane shows the new language after a restart.")
                font.pixelSize: 12
                color: Brand.BLUE
                wrapMode: Text.WordWrap
            }
            Item { Layout.fillHeight: true }
        }
    }

    Component {
        id: profilePage
        ColumnLayout {
            CustomCheckBox {
                objectName: "quickStartBox"
                Layout.margins: 10
                Layout.preferredHeight: 35
                text: qsTr("Show Quick Start menu when creating a new profile")
                checked: _userPreferences.showQuickStart
                onToggled: {
                    if (checked !== _userPreferences.showQuickStart) {
                        _userPreferences.setShowQuickStart(checked)
                        _userPreferences.setRememberShowQuick(true)
                    }
                }
            }
            CustomCheckBox {
                objectName: "autoSwitchBox"
                Layout.leftMargin: 10
                Layout.preferredHeight: 35
                text: qsTr("Automatically switch profiles based on active app")
                checked: _userPreferences.isAutoProfileSwitchingEnabled()
                onToggled: _userPreferences.setAutoProfileSwitchingEnabled(checked)
            }
            CustomCheckBox {
                objectName: "modeSwitchBox"
                Layout.leftMargin: 10
                Layout.preferredHeight: 35
                text: qsTr("Allow apps to automatically change modes")
                checked: _userPreferences.isModeSwitchingEnabled()
                onToggled: _userPreferences.setModeSwitchingEnabled(checked)
            }
            Item { Layout.fillHeight: true }
        }
    }

    Component {
        id: windowPage
        ColumnLayout {
            CustomCheckBox {
                objectName: "launchAtStartBox"
                Layout.margins: 10
                Layout.preferredHeight: 50
                font.pixelSize: 14
                text: qsTr("Launch at system start")
                checked: _userPreferences.isRunAtLoad()
                onToggled: {
                    root.reportToggle("Launch at startup", "Launch at startup", _userPreferences.isRunAtLoad(), checked)
                    if (checked)
                        _userPreferences.enableLaunchAtStartup()
                    else
                        _userPreferences.disableLaunchAtStartup()
                }
            }
            CustomCheckBox {
                objectName: "closeToTrayBox"
                Layout.leftMargin: 10
                Layout.preferredHeight: 50
                font.pixelSize: 14
                text: Qt.platform.os === "osx" ? qsTr("Close to menu bar") : qsTr("Close to system tray")
                checked: _userPreferences.isCloseToTray()
                onToggled: {
                    root.reportToggle("Close to menubar/systray", "Close to menubar/systray",
                                      _userPreferences.isCloseToTray(), checked)
                    _userPreferences.setCloseToTray(checked)
                }
            }
            Item { Layout.fillHeight: true }
        }
    }

    Component {
        id: advancedPage
        ScrollView {
            id: advancedScroll
            padding: 10
            clip: true
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            // As wide as the page: the longer labels wrap instead of running past its frame.
            ColumnLayout {
                width: advancedScroll.availableWidth
                Repeater {
                    model: _userPreferences.features
                    CustomCheckBox {
                        objectName: "feature_" + modelData
                        Layout.fillWidth: true
                        Layout.minimumHeight: 35
                        text: _userPreferences.getFeatureDescription(modelData)
                        checked: _userPreferences.featurePreferenceEnabled(modelData)
                        onToggled: {
                            if (checked === _userPreferences.featurePreferenceEnabled(modelData))
                                return
                            _userPreferences.setFeatureEnabled(modelData, checked)
                            root.sendAnalytics(Definitions.FEATURE_TOGGLING,
                                               { "Feature": modelData, "Value": checked ? "On" : "Off" }, {})
                        }
                    }
                }
                CustomCheckBox {
                    objectName: "dynamicColorBox"
                    Layout.fillWidth: true
                    Layout.minimumHeight: 35
                    text: qsTr("Allow connected apps to change module colors")
                    checked: _userPreferences.isDynamicColorEnabled()
                    onToggled: _userPreferences.setDynamicColorEnabled(checked)
                }
                CustomCheckBox {
                    objectName: "manualEntryBox"
                    Layout.fillWidth: true
                    Layout.minimumHeight: 35
                    text: qsTr("Enable debugging of module settings via Manual Entry view")
                    checked: _userPreferences.showManualEntry
                    onToggled: _userPreferences.setManualEntry(checked)
                }
            }
        }
    }

    Component {
        id: integrationsPage
        IntegrationsPage {}
    }
}
