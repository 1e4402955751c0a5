import QtQuick 2.15

// The layout model as far as the Updates view reads it.
QtObject {
    property bool exists: false
    property bool hasTalvek: false

    signal layoutModelUpdated()
}
