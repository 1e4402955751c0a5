import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "../scripts/brand.js" as Brand

// A captioned input that checks itself when it loses the focus.
ColumnLayout {
    id: root

    property string label
    property alias value: field.text
    // Any text with at least one non-blank character; blanks around and between words are fine.
    property QtObject validator: RegularExpressionValidator {
        regularExpression: /\s*\S.*/
    }
    property string validationError: qsTr("%1 may not be empty").arg(label)
    readonly property alias acceptableInput: field.acceptableInput

    function checkValidation() {
        field.validationError = field.acceptableInput ? "" : root.validationError
    }

    Label {
        objectName: "caption"
        textFormat: Text.PlainText
        text: root.label
        font.pixelSize: 14
        color: Brand.BLUE
    }

    CustomTextField {
        id: field
        objectName: "field"
        Layout.fillWidth: true
        validator: root.validator
        onActiveFocusChanged: {
            if (!activeFocus)
                root.checkValidation()
        }
    }

    // The error as its bubble, no wider than the field, would wrap it (never shown).
    Text {
        id: errorMeasure
        visible: false
        width: field.width - field.errorTip.leftPadding - field.errorTip.rightPadding
        textFormat: Text.PlainText
        text: root.validationError
        font.pixelSize: 14
        wrapMode: Text.WordWrap
    }

    // Room for the error under the field, kept while there is none: the error then covers no
    // caption of the form, and the form does not move under the pointer when it appears.
    Item {
        objectName: "errorRoom"
        Layout.preferredHeight: Math.max(field.errorTip.visible ? field.errorTip.height : 0,
                                         Math.ceil(errorMeasure.contentHeight) + field.errorTip.topPadding
                                         + field.errorTip.bottomPadding)
    }
}
