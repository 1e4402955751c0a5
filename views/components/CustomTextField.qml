import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import Vellacor.styles.theme 1.0

// A single-line input that shows its validation error in its frame and in a tooltip.
TextField {
    id: control

    property string validationError
    readonly property bool hasError: !acceptableInput && validationError !== ""

    font.pixelSize: 14
    maximumLength: 256
    selectByMouse: true

    background: Rectangle {
        objectName: "frame"
        implicitWidth: 200
        implicitHeight: 40
        border.width: control.activeFocus || control.hasError ? 2 : 1
        border.color: control.activeFocus ? Theme.vellacorBlue
                                          : control.hasError ? Theme.status.error : "lightgray"
    }

    property alias errorTip: errorTip

    ToolTip {
        id: errorTip
        objectName: "errorTip"
        parent: control
        // A popup can only open once the field is in a window; it lives in the window's overlay, so
        // it must also go when the field itself is hidden (a page left for the next one).
        visible: control.hasError && control.visible && control.Window.window !== null
        // Shown and hidden by the binding above only: a click elsewhere, which is what moves the
        // focus away and raises the error, must not close it for good.
        closePolicy: Popup.NoAutoClose
        text: control.validationError
        // Below the field (above it sits the field's caption) and no wider: a long error wraps, so
        // the errors of two fields side by side stay apart.
        y: control.height + 4
        width: Math.min(implicitWidth, control.width)
        x: (control.width - width) / 2
        contentItem: Text {
            textFormat: Text.PlainText
            text: errorTip.text
            font.pixelSize: 14
            color: "white"
            wrapMode: Text.WordWrap
        }
        background: Rectangle {
            color: "#333333"
            radius: 5
        }
    }
}
