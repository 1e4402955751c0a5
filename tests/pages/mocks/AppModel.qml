import QtQuick 2.15

// The application list: rows with the roles the integrations table reads, and its invokables.
ListModel {
    property var calls: []
    readonly property var all: {
        var list = []
        for (var i = 0; i < count; ++i)
            list.push(get(i))
        return list
    }

    signal dataSyncComplete()

    function record(name, args) {
        calls.push({ "name": name, "args": args })
        callsChanged()
    }
    function count_(name) {
        return calls.filter(function(call) { return call.name === name }).length
    }
    function row(i) { return i >= 0 && i < count ? get(i) : null }
    function id(i) { return row(i) ? row(i).appId : "" }
    function name(i) { return row(i) ? row(i).name : "" }
    function path(i) { return row(i) ? row(i).path : "" }
    function builtIn(i) { return row(i) ? row(i).builtIn : false }
    function isSigned(i) { return row(i) ? row(i).isSigned : false }
    function isSecondary(i) { return row(i) ? row(i).isSecondary : false }
    function reload() { record("reload", []) }
    function clearCustom() { record("clearCustom", []) }
}
