import QtQuick 2.15

// A report page of single-choice options: a click on one answers the page.
Item {
    id: root

    // Entries of { key, value: the button text, dest: the next page }.
    property var questions: []
    property string titleText
    property bool hasClose: false

    signal answer(string msg, Component dest)
    signal goBack()

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 40
        spacing: 12

        IssueTitleText { text: root.titleText }
        Item { width: 1; height: 8 }
        Repeater {
            model: root.questions
            CustomButton {
                objectName: "choice_" + modelData.key
                width: parent.width
                text: modelData.value
                onClicked: root.answer(modelData.key, modelData.dest)
            }
        }
    }

    CustomButton {
        objectName: "backButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        width: 120
        text: root.hasClose ? qsTr("Close") : qsTr("Back")
        highlighted: root.hasClose
        onClicked: root.goBack()
    }
}
