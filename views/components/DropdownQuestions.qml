import QtQuick 2.15

// A report page of questions answered from drop-down lists; "Next" wants every one answered.
Item {
    id: root

    // Entries of { key, value: the question, options: the answers }.
    property var questions: []
    property string titleText

    // Next was pressed with a question unanswered: the warning shows until every one is answered.
    property bool warned: false
    readonly property bool allAnswered: {
        for (var i = 0; i < questionList.count; ++i) {
            var question = questionList.itemAt(i)
            if (!question || question.selected === "")
                return false
        }
        return true
    }
    // The lists line up: each as wide as the widest one needs.
    readonly property real answersWidth: {
        var widest = 0
        for (var i = 0; i < questionList.count; ++i) {
            var question = questionList.itemAt(i)
            if (question)
                widest = Math.max(widest, question.answersFittingWidth)
        }
        return widest
    }

    signal goBack()
    signal goNext(var answers)

    function next() {
        warned = !allAnswered
        if (warned)
            return
        var answers = {}
        for (var i = 0; i < questionList.count; ++i) {
            var question = questionList.itemAt(i)
            answers[question.key] = question.selected
        }
        goNext(answers)
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 40
        spacing: 10

        IssueTitleText { text: root.titleText }
        Item { width: 1; height: 4 }
        Repeater {
            id: questionList
            model: root.questions
            DropdownQuestion {
                answersWidth: Math.max(answersFittingWidth, root.answersWidth)
                key: modelData.key
                value: modelData.value
                options: modelData.options
            }
        }
        Text {
            id: warning
            objectName: "warning"
            visible: root.warned && !root.allAnswered
            textFormat: Text.PlainText
            text: qsTr("Please fill out all questions.")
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
