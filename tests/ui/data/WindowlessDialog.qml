import QtQml 2.15

// A dialog object without a window of its own.
QtObject {
    property string messageText: ""
    property bool opened: false

    function open() {
        opened = true
    }
}
