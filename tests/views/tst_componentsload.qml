import QtQuick 2.15
import QtTest 1.15

// Every shared control and container loads from the embedded views.
Item {
    id: root
    width: 800
    height: 600

    TestCase {
        name: "ComponentsLoad"

        function test_loads_data() {
            return ["ThoughtBubble", "CustomButton", "CustomCheckBox", "CustomRadioButton", "CustomTextField",
                    "RegistrationTextField", "DropDownBox", "SearchBox", "HighlighterTitle", "ResetButton",
                    "ClickSelectMenu", "TooltipArea", "CustomTitledArea", "ExpandableSearchTitle", "CustomTable",
                    "QuickStartIcon", "CustomBusyIndicator", "FlashAnimation"].map(function(name) {
                        return { tag: name, name: name }
                    })
        }

        function test_loads(data) {
            var component = Qt.createComponent("qrc:/views/components/" + data.name + ".qml")
            compare(component.status, Component.Ready, component.errorString())
            var object = createTemporaryObject(component, root)
            verify(object, data.name)
        }
    }
}
