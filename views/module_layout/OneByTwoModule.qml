import QtQuick 2.15

// The footprint of a module one by two units.
BaseModule {
    width: unitSize
    height: 2 * unitSize
}
