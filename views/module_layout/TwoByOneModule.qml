import QtQuick 2.15

// The footprint of a module two by one units.
BaseModule {
    width: 2 * unitSize
    height: unitSize
}
