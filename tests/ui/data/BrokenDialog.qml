import QtQuick 2.15

// Names a type that does not exist, so the component can't be made.
NoSuchDialogType {
}
