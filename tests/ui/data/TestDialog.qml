import QtQuick 2.15
import QtQuick.Dialogs 1.3

// A dialog as the application's dialogs are made: it opens through open(), takes its inputs as
// properties and hands itself to the main window once when it is dismissed.
Dialog {
    id: root

    property string messageText: ""
    property string titleMessage: ""
    property bool isCleanedUp: false

    title: titleMessage
    width: 320
    height: 120
    standardButtons: StandardButton.Close

    onVisibleChanged: {
        if (!visible && !isCleanedUp) {
            isCleanedUp = true
            close()
            _mainWindow.destroyObject(root)
        }
    }

    Text {
        text: root.messageText
    }
}
