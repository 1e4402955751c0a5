import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "../components"
import "../scripts/addresses.js" as Addresses

// Why the registration is asked for.
Popup {
    id: root

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: 400
    height: 300
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

    ColumnLayout {
        anchors.fill: parent
        spacing: 10
        Text {
            text: qsTr("Why Register?")
            font.pixelSize: 21
        }
        Text {
            objectName: "explanation"
            Layout.fillWidth: true
            textFormat: Text.RichText
            wrapMode: Text.WordWrap
            font.pixelSize: 14
            text: qsTr("<p>Vellacor respects your privacy. We ask that you register your hardware for warranty purposes and to improve our customer support.</p><p>We may periodically send you updates related to your hardware, including a welcome email with links to instructional materials. You may unsubscribe from these emails at any time.</p><p>For more details, see our <a href=\"%1\">Privacy Policy</a> or <a href=\"%2\">contact support</a>.</p>")
                  .arg(Addresses.PRIVACY_POLICY).arg(Addresses.SUPPORT)
            onLinkActivated: Qt.openUrlExternally(link)
        }
        Item { Layout.fillHeight: true }
        CustomButton {
            Layout.alignment: Qt.AlignRight
            text: qsTr("Close")
            onClicked: root.close()
        }
    }
}
