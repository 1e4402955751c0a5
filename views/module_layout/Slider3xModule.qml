import QtQuick 2.15

// Three sliders in one module, stacked from top to bottom; each is an input of its own with its own
// uuid ("<module uuid>::slider1" to "::slider3"), assignment and label.
TwoByTwoModule {
    id: module

    readonly property var inputs: [first, second, third]

    // The call goes to the input it names; a uuid naming none of them changes nothing.
    function setAnimation(uuid, percentage) {
        for (var i = 0; i < inputs.length; ++i) {
            if (inputs[i].uuid === uuid) {
                inputs[i].setAnimation(uuid, percentage)
                return
            }
        }
    }

    SliderModule {
        id: first
        y: 0
        width: module.width
        height: module.height / 3
        highDensity: true
        previewModule: module.previewModule
        mainRotation: module.mainRotation
        uuid: module.uuid === "" ? "" : module.uuid + "::slider1"
    }

    SliderModule {
        id: second
        y: module.height / 3
        width: module.width
        height: module.height / 3
        highDensity: true
        previewModule: module.previewModule
        mainRotation: module.mainRotation
        uuid: module.uuid === "" ? "" : module.uuid + "::slider2"
    }

    SliderModule {
        id: third
        y: module.height * 2 / 3
        width: module.width
        height: module.height / 3
        highDensity: true
        previewModule: module.previewModule
        mainRotation: module.mainRotation
        uuid: module.uuid === "" ? "" : module.uuid + "::slider3"
    }
}
