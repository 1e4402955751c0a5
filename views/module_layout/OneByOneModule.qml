import QtQuick 2.15

// The footprint of a module one by one units.
BaseModule {
    width: unitSize
    height: unitSize
}
