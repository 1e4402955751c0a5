import QtQuick 2.15
// The private module (the tooltip facility) is registered by the older controls set.
import QtQuick.Controls 1.4
import QtQuick.Controls.Private 1.0

// A hover region that shows its text as a tooltip at the pointer after a delay. It passes clicks on,
// so it can lie over a button or stand empty.
MouseArea {
    id: area

    property string text
    property int delay: 1000
    property bool showing: false

    hoverEnabled: enabled
    propagateComposedEvents: true
    acceptedButtons: Qt.NoButton

    function hide() {
        if (showing) {
            showing = false
            Tooltip.hideText()
        }
    }

    onExited: hide()
    onCanceled: hide()
    onEnabledChanged: {
        if (!enabled)
            hide()
    }

    Timer {
        id: delayTimer
        interval: area.delay
        running: area.enabled && area.containsMouse && area.text !== "" && !area.showing
        onTriggered: {
            area.showing = true
            Tooltip.showText(area, Qt.point(area.mouseX, area.mouseY), area.text)
        }
    }
}
