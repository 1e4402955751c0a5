import QtQuick 2.15

// A report page of options of which any number apply; "Next" wants at least one.
Item {
    id: root

    // Entries of { key, value: the button text }.
    property var questions: []
    property string titleText
    property var issues: {
        var states = {}
        for (var i = 0; i < questions.length; ++i)
            states[questions[i].key] = false
        return states
    }

    signal issued(var issues)
    signal goBack()

    function next() {
        var chosen = []
        for (var i = 0; i < questions.length; ++i) {
            if (issues[questions[i].key])
                chosen.push(questions[i].key)
        }
        warning.visible = chosen.length === 0
        if (chosen.length > 0)
            issued(chosen)
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 40
        spacing: 12

        IssueTitleText { text: root.titleText }
        Text {
            textFormat: Text.PlainText
            text: qsTr("Select all that apply:")
            font.pixelSize: 14
        }
        Repeater {
            model: root.questions
            MultipleSelectable {
                objectName: "option_" + modelData.key
                width: parent.width
                text: modelData.value
                onActivated: root.issues[modelData.key] = value
            }
        }
        Text {
            id: warning
            objectName: "warning"
            visible: false
            textFormat: Text.PlainText
            text: qsTr("Please select at least one option.")
            font.pixelSize: 14
            color: "red"
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        spacing: 20
        CustomButton { objectName: "backButton"; width: 120; text: qsTr("Back"); onClicked: root.goBack() }
        CustomButton { objectName: "nextButton"; width: 120; text: qsTr("Next"); highlighted: true; onClicked: root.next() }
    }
}
