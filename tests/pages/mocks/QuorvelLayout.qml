import QtQuick 2.15

QtObject {
    property int rotation: 0
}
