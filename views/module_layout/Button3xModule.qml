import QtQuick 2.15

// Three buttons in one module, stacked from top to bottom; each is an input of its own with its own
// uuid ("<module uuid>::button1" to "::button3"), assignment and label.
OneByTwoModule {
    id: module

    readonly property var inputs: [first, second, third]

    // The call goes to the input it names; a uuid naming none of them changes nothing.
    function setAnimation(uuid, pressed) {
        for (var i = 0; i < inputs.length; ++i) {
            if (inputs[i].uuid === uuid) {
                inputs[i].setAnimation(uuid, pressed)
                return
            }
        }
    }

    ButtonModule {
        id: first
        y: 0
        width: module.width
        height: module.height / 3
        z: 100
        highDensity: true
        previewModule: module.previewModule
        mainRotation: module.mainRotation
        uuid: module.uuid === "" ? "" : module.uuid + "::button1"
    }

    ButtonModule {
        id: second
        y: module.height / 3
        width: module.width
        height: module.height / 3
        z: 100
        highDensity: true
        previewModule: module.previewModule
        mainRotation: module.mainRotation
        uuid: module.uuid === "" ? "" : module.uuid + "::button2"
    }

    ButtonModule {
        id: third
        y: module.height * 2 / 3
        width: module.width
        height: module.height / 3
        z: 100
        highDensity: true
        previewModule: module.previewModule
        mainRotation: module.mainRotation
        uuid: module.uuid === "" ? "" : module.uuid + "::button3"
    }
}
