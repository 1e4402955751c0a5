import QtQuick 2.15
import QtQuick.Window 2.15
import "../scripts/brand.js" as Brand

// "Discard this report?", asked over a report form before a close would throw typed text away. While
// it shows it holds the keyboard: nothing typed reaches the form below, Return and Escape keep
// editing, Tab goes between its two buttons and Space presses the one with the focus.
FocusScope {
    id: question

    // The item to give the keyboard back to when the control that had it is gone, for instance
    // after a return from the result page to the form.
    property var fallbackFocus: null
    // The control that had the keyboard when the question was asked.
    property Item returnFocusTo: null

    // The application quits: its clean-up closes every dialog, and a close then asks nothing.
    property bool appQuitting: false

    signal kept()
    signal discarded()

    // The window's close button over typed text: the close is refused and the question asked.
    // Answers whether it was refused.
    function holdClose(close, hasDraft) {
        if (appQuitting || !(visible || hasDraft))
            return false
        close.accepted = false
        ask()
        return true
    }

    function ask() {
        if (visible)
            return
        returnFocusTo = Window.activeFocusItem
        visible = true
        keepEditingButton.forceActiveFocus(Qt.OtherFocusReason)
    }

    // Closes the question and gives the keyboard back to the form, as it was typed.
    function keepEditing() {
        if (!visible)
            return
        visible = false
        kept()
        var target = returnFocusTo && returnFocusTo.visible ? returnFocusTo
                   : (typeof fallbackFocus === "function" ? fallbackFocus() : fallbackFocus)
        returnFocusTo = null
        if (target)
            target.forceActiveFocus(Qt.OtherFocusReason)
    }

    function discard() {
        if (!visible)
            return
        visible = false
        returnFocusTo = null
        discarded()
    }

    anchors.fill: parent
    visible: false
    z: 10

    Connections {
        target: typeof _mainWindow !== "undefined" ? _mainWindow : null
        ignoreUnknownSignals: true
        function onAboutToQuit() { question.appQuitting = true }
    }

    Keys.onPressed: {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Escape)
            question.keepEditing()
        // Every other key stops here: the form below is out of reach until the question is answered.
        event.accepted = true
    }
    Keys.onReleased: event.accepted = true

    Rectangle {
        anchors.fill: parent
        color: "#b3ffffff"
    }

    // The form below takes no clicks while the question is asked.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    Rectangle {
        anchors.centerIn: parent
        width: content.width + 60
        height: content.height + 60
        radius: 5
        color: "white"
        border.width: 2
        border.color: Brand.BLUE
    }

    Column {
        id: content
        anchors.centerIn: parent
        width: Math.min(400, question.width - 80)
        spacing: 20

        IssueTitleText {
            topPadding: 0
            text: qsTr("Discard this report?")
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: qsTr("What you typed will be lost.")
            font.pixelSize: 16
            color: "black"
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 20
            CustomButton {
                id: keepEditingButton
                objectName: "keepEditingButton"
                width: Math.max(120, implicitWidth)
                text: qsTr("Keep Editing")
                highlighted: true
                KeyNavigation.tab: discardButton
                KeyNavigation.backtab: discardButton
                Keys.onReturnPressed: question.keepEditing()
                Keys.onEnterPressed: question.keepEditing()
                onClicked: question.keepEditing()
                Rectangle {
                    // Shows that the keyboard is on this button.
                    objectName: "focusFrame"
                    anchors.fill: parent
                    anchors.margins: -4
                    radius: 8
                    color: "transparent"
                    border.width: 2
                    border.color: Brand.ORANGE
                    visible: parent.activeFocus
                }
            }
            CustomButton {
                id: discardButton
                objectName: "discardButton"
                width: Math.max(120, implicitWidth)
                text: qsTr("Discard")
                KeyNavigation.tab: keepEditingButton
                KeyNavigation.backtab: keepEditingButton
                // Return keeps editing wherever the keyboard is: only Space presses Discard.
                Keys.onReturnPressed: question.keepEditing()
                Keys.onEnterPressed: question.keepEditing()
                onClicked: question.discard()
                Rectangle {
                    objectName: "focusFrame"
                    anchors.fill: parent
                    anchors.margins: -4
                    radius: 8
                    color: "transparent"
                    border.width: 2
                    border.color: Brand.ORANGE
                    visible: parent.activeFocus
                }
            }
        }
    }
}
