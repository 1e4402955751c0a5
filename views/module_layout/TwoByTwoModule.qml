import QtQuick 2.15

// The footprint of a module two by two units.
BaseModule {
    width: 2 * unitSize
    height: 2 * unitSize
}
