import QtQuick 2.15
import QtQuick.Layouts 1.15
import QuorvelDefinitions 1.0
import "../components"

// The integrations page of the preferences: the custom integrations with add, reload, remove and clear.
GridLayout {
    id: root

    property int selectedAppIndex: table.selectedIndex
    property bool removing: false

    // Analytics are optional, as on the other pages.
    function analytics(type, eventProperties, userProperties) {
        if (typeof AmplitudeAnalytics !== "undefined" && AmplitudeAnalytics)
            AmplitudeAnalytics.sendEventObject(type, eventProperties, userProperties)
    }

    // The integrations the user added: not built in and named.
    function customApps() {
        var apps = []
        var all = AppModel.all || []
        for (var i = 0; i < all.length; ++i) {
            if (all[i] && !all[i].builtIn && all[i].name)
                apps.push(all[i].name)
        }
        return apps
    }

    function customAppProperties() {
        var names = customApps()
        return { "Custom App Count": String(names.length), "Custom App Names": names.length ? names.join(",") : "-" }
    }

    // Removal acts only on a row the user can see and select, and only on one of their own: a hidden
    // (signed or secondary) or built-in row under a stale index is never removed.
    function removableRow(row) {
        return row >= 0 && !AppModel.isSigned(row) && !AppModel.isSecondary(row)
               && !AppModel.builtIn(row) && AppModel.name(row) !== ""
    }

    function addApp() {
        var path = _userPreferences.loadApp()
        if (!path)
            return
        analytics(Definitions.CUSTOM_APP_LOADED, { "Path": path }, customAppProperties())
        AppModel.reload()
    }

    function removeSelected() {
        var row = selectedAppIndex
        if (removableRow(row)) {
            var id = AppModel.id(row)
            var path = AppModel.path(row)
            if (path !== "") {
                _userPreferences.removeApp(path)
                removing = true
                analytics(Definitions.CUSTOM_APP_REMOVED, { "ID": id }, customAppProperties())
                table.selectedIndex = -1
            }
        }
        AppModel.reload()
    }

    function clearAll() {
        AppModel.clearCustom()
        table.selectedIndex = -1
        AppModel.reload()
    }

    // Sized by the loader of the preferences' page area, which already keeps the frame's margin:
    // anchors of its own would push the buttons out of the loader's clip.
    columns: 5

    Connections {
        target: AppModel
        ignoreUnknownSignals: true
        function onDataSyncComplete() { root.removing = false }
    }

    CustomTable {
        id: table
        objectName: "integrationsTable"
        Layout.columnSpan: 5
        Layout.fillWidth: true
        Layout.fillHeight: true
        model: AppModel
    }

    Item { Layout.fillWidth: true }
    ToolbarIconButton {
        objectName: "addButton"
        iconText: "\uf067"
        bubbleText: qsTr("Browse for a custom integration folder")
        bubbleAlignment: 0 // above
        onClicked: root.addApp()
    }
    ToolbarIconButton {
        objectName: "reloadButton"
        iconText: "\uf021"
        bubbleText: qsTr("Reload custom integrations from your file system")
        onClicked: AppModel.reload()
    }
    ToolbarIconButton {
        objectName: "removeButton"
        iconText: "\uf1f8"
        enabled: table.hasChildren && root.removableRow(root.selectedAppIndex)
        bubbleText: qsTr("Remove the selected integration from Fabrane")
        onClicked: root.removeSelected()
    }
    CustomButton {
        objectName: "clearAllButton"
        text: qsTr("Clear All")
        thoughtText: qsTr("Clear all custom integrations")
        thoughtBubble.alignment: thoughtBubble.alignTopLeft
        thoughtBubble.maxWidth: 150
        onClicked: root.clearAll()
    }

    component ToolbarIconButton: CustomButton {
        property string iconText
        property string bubbleText
        property int bubbleAlignment: thoughtBubble.alignTopLeft
        leadingIcon: iconText
        thoughtText: bubbleText
        thoughtBubble.alignment: bubbleAlignment
        thoughtBubble.maxWidth: 150
    }
}
