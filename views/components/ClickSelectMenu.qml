import QtQuick 2.15

// A box that steps through a list of choices, one per click.
Item {
    id: root

    // Elements with name, icon, info and appFunction.
    property var targetModel: ListModel {}
    property string setText
    property int currentIndex: 0
    property string selectedText
    property string selectedFunction

    function _count() {
        return targetModel ? targetModel.count : 0
    }

    function clearFields() {
        currentIndex = 0
        selectedText = ""
    }

    function updateMenu() {
        if (currentIndex < 0 || currentIndex >= _count())
            return
        var element = targetModel.get(currentIndex)
        selectedText = element.name
        selectedFunction = element.appFunction
        iconText.text = element.icon
        nameText.text = element.name
        infoText.text = element.info
    }

    function incrementIndex() {
        if (_count() === 0)
            return
        currentIndex = currentIndex + 1 < _count() ? currentIndex + 1 : 0
    }

    onSetTextChanged: {
        for (var i = 0; i < _count(); ++i) {
            if (targetModel.get(i).name === setText) {
                currentIndex = i
                updateMenu()
                return
            }
        }
    }

    height: 200
    width: parent ? parent.width : 0
    anchors.top: parent ? parent.top : undefined

    Rectangle {
        id: box
        objectName: "box"
        width: 120
        height: 120
        anchors.horizontalCenter: parent.horizontalCenter
        y: 20
        color: "#EEE"
        radius: 5
        border.width: 1
        border.color: "#CCC"

        Text {
            id: iconText
            anchors.horizontalCenter: parent.horizontalCenter
            y: 28
            font.family: "FontAwesome"
            font.pixelSize: 50
            color: "#888"
        }

        Text {
            id: nameText
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 10
            font.family: "FontAwesome"
            font.pixelSize: 16
            color: "#888"
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                root.incrementIndex()
                root.updateMenu()
            }
        }
    }

    Text {
        id: infoText
        objectName: "info"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: box.bottom
        anchors.topMargin: 16
        text: qsTr("Click to set")
        font.family: "FontAwesome"
        font.pixelSize: 14
        color: "#BBB"
    }
}
