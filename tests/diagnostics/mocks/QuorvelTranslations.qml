import QtQuick 2.15

QtObject {
    function getCurrentLanguage() { return "English" }
}
