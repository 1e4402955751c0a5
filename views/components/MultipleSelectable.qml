import QtQuick 2.15

// A full-width option that is switched on and off by clicks.
CustomButton {
    id: root

    property bool value: false
    signal activated(bool value)

    highlighted: value
    onClicked: {
        value = !value
        activated(value)
    }
}
