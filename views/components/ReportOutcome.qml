import QtQuick 2.15
import "../scripts/brand.js" as Brand

// The page a report dialog shows once Submit handed the report to the mailer: "Waiting..." until the
// mailer answers, then the outcome. A report that did not go out says why, names the help desk as a
// mail link and offers Try Again; the form under this page keeps what was typed.
Item {
    id: outcome

    // "Waiting...", then the dialog's text for the outcome.
    property string messageText
    // The mailer's words for why the report did not go out.
    property string failureReason
    property bool failed: false
    property bool closeEnabled: false

    signal retryClicked()
    signal closeClicked()

    Column {
        anchors.centerIn: parent
        width: 400
        spacing: 16

        Text {
            objectName: "message"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            // Only the failure text carries markup: the link it makes of the escaped address.
            textFormat: outcome.failed ? Text.StyledText : Text.PlainText
            text: outcome.messageText
            font.pixelSize: 24
            color: Brand.BLUE
            linkColor: Brand.BLUE
            onLinkActivated: Qt.openUrlExternally(link)

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                cursorShape: parent.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
        }
        Text {
            objectName: "failureReason"
            width: parent.width
            visible: outcome.failed && text !== ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: outcome.failureReason
            font.pixelSize: 16
            color: "black"
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        spacing: 20
        CustomButton {
            objectName: "retryButton"
            width: Math.max(120, implicitWidth)
            visible: outcome.failed
            text: qsTr("Try Again")
            onClicked: outcome.retryClicked()
        }
        CustomButton {
            objectName: "closeButton"
            width: Math.max(120, implicitWidth)
            text: qsTr("Close")
            highlighted: true
            enabled: outcome.closeEnabled
            onClicked: outcome.closeClicked()
        }
    }
}
