import QtQuick 2.15

// The tab content's size.
QtObject {
    property int width: 1200
    property int height: 800
}
