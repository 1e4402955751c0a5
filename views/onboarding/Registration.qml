import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Vellacor.styles.theme 1.0
import "../components"
import "../scripts/validate-email.js" as Email

// The hardware registration form.
GridLayout {
    id: root

    readonly property bool valid: givenName.acceptableInput && surname.acceptableInput && email.acceptableInput

    signal whyRegisterClicked()
    signal submitted(var data)
    signal skipped()

    function register() {
        if (!valid)
            return
        var data = {
            "firstname": givenName.value.trim(),
            "lastname": surname.value.trim(),
            "email": email.value.trim()
        }
        givenName.value = ""
        surname.value = ""
        email.value = ""
        submitted(data)
    }

    columns: 2
    columnSpacing: 15
    rowSpacing: 15
    width: 415
    height: 350

    Item {
        Layout.columnSpan: 2
        Layout.fillWidth: true
        Layout.preferredHeight: 100
        Image {
            anchors.centerIn: parent
            width: 150
            source: "qrc:/img/large_logo.png"
            sourceSize.width: 300
            fillMode: Image.PreserveAspectFit
        }
    }
    Item {
        Layout.columnSpan: 2
        Layout.preferredHeight: 1
    }
    Label {
        Layout.columnSpan: 2
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Please register your Ostrevan")
        color: "#666"
        font.pointSize: 16
    }
    RegistrationTextField {
        id: givenName
        objectName: "givenName"
        Layout.fillWidth: true
        // The row's other field keeps its place while this one shows an error under it.
        Layout.alignment: Qt.AlignTop
        label: qsTr("Given name")
    }
    RegistrationTextField {
        id: surname
        objectName: "surname"
        Layout.fillWidth: true
        // The row's other field keeps its place while this one shows an error under it.
        Layout.alignment: Qt.AlignTop
        label: qsTr("Surname")
    }
    RegistrationTextField {
        id: email
        objectName: "email"
        Layout.columnSpan: 2
        Layout.fillWidth: true
        label: qsTr("E-mail Address")
        validator: RegularExpressionValidator { regularExpression: Email.EMAIL_REGEXP }
        validationError: qsTr("Please enter a valid e-mail address")
    }
    RowLayout {
        Layout.columnSpan: 2
        Layout.fillWidth: true
        CustomButton {
            objectName: "laterButton"
            text: qsTr("Later")
            onClicked: root.skipped()
        }
        MouseArea {
            id: whyArea
            objectName: "whyRegisterArea"
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            cursorShape: Qt.PointingHandCursor
            onClicked: root.whyRegisterClicked()
            Text {
                anchors.centerIn: parent
                text: qsTr("Why Register?")
                font.pixelSize: 14
                color: whyArea.pressed ? Qt.darker(Theme.vellacorBlue, 2) : Theme.vellacorBlue
            }
        }
        CustomButton {
            id: submitButton
            objectName: "submitButton"
            text: qsTr("Submit")
            enabled: root.valid
            highlighted: root.valid
            onClicked: root.register()
        }
    }

    Shortcut {
        sequences: ["Enter", "Return"]
        enabled: root.valid
        onActivated: {
            submitButton.forceActiveFocus()
            root.register()
        }
    }
}
