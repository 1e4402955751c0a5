import QtQuick 2.15
import QtQuick.Controls 1.4 as OlderControls
import QtQuick.Layouts 1.15
import Vellacor.styles.theme 1.0
import "qrc:/views/components"
import "qrc:/views/tab_content_loader"
import "qrc:/views/scripts/brand.js" as Brand

// Every shared control and container in its usual states, for review.
Rectangle {
    id: gallery
    width: 1400
    height: 1560
    color: "white"

    component Caption: Text {
        font.pixelSize: 11
        color: "#777777"
    }

    // A labelled cell of the gallery.
    component Cell: Column {
        property string caption
        default property alias content: holder.data
        spacing: 6
        Caption { text: parent.caption }
        Item {
            id: holder
            width: childrenRect.width
            height: childrenRect.height
        }
    }

    Column {
        x: 20
        y: 15
        spacing: 8

        Text { text: "Theme and brand colours"; font.pixelSize: 16; font.bold: true; color: Theme.vellacorBlue }
        Row {
            spacing: 8
            Repeater {
                model: [
                    { name: "Brand.BLUE", color: Brand.BLUE }, { name: "Brand.PINK", color: Brand.PINK },
                    { name: "Brand.GREEN", color: Brand.GREEN }, { name: "Brand.YELLOW", color: Brand.YELLOW },
                    { name: "Brand.ORANGE", color: Brand.ORANGE }, { name: "Brand.GREY", color: Brand.GREY },
                    { name: "vellacorGrey", color: Theme.vellacorGrey },
                    { name: "vellacorLightGrey", color: Theme.vellacorLightGrey },
                    { name: "status.error", color: Theme.status.error },
                    { name: "status.warning", color: Theme.status.warning },
                    { name: "status.success", color: Theme.status.success },
                    { name: "text.warning", color: Theme.text.warning },
                    { name: "background.highlight", color: Theme.background.highlight }
                ]
                Column {
                    spacing: 2
                    Rectangle { width: 96; height: 24; color: modelData.color; border.color: "#dddddd" }
                    Caption { text: modelData.name }
                }
            }
        }
    }

    GridLayout {
        x: 20
        y: 110
        columns: 3
        columnSpacing: 50
        rowSpacing: 30

        Cell {
            caption: "CustomButton: plain, icons, checked, disabled"
            Row {
                spacing: 10
                CustomButton { text: qsTr("Save") }
                CustomButton { text: "Add"; leadingIcon: "\uf067"; tailingIcon: "\uf078" }
                CustomButton { text: "Checked"; checkable: true; checked: true }
                CustomButton { text: "Disabled"; enabled: false }
            }
        }
        Cell {
            caption: "CustomCheckBox: off, on, disabled"
            Row {
                spacing: 10
                CustomCheckBox { text: "Off" }
                CustomCheckBox { text: "On"; checked: true }
                CustomCheckBox { text: "Disabled"; checked: true; enabled: false }
            }
        }
        Cell {
            caption: "CustomRadioButton"
            Column {
                OlderControls.ExclusiveGroup { id: radioGroup }
                CustomRadioButton { labelText: "Left"; exclusiveGroup: radioGroup; checked: true }
                CustomRadioButton { labelText: "Right"; exclusiveGroup: radioGroup }
            }
        }
        Cell {
            caption: "ResetButton, TooltipArea"
            Row {
                spacing: 20
                ResetButton {}
                ResetButton { icon: "\uf01e"; reverseRotation: true }
                Rectangle {
                    width: 60; height: 20; color: Theme.vellacorLightGrey
                    TooltipArea { anchors.fill: parent; text: "Details" }
                }
            }
        }

        Cell {
            caption: "CustomTextField: empty, focused, in error"
            Column {
                spacing: 44
                CustomTextField { placeholderText: "Name" }
                CustomTextField { id: focusedField; text: "Focused" }
                CustomTextField {
                    text: "abc"
                    validator: IntValidator { bottom: 1; top: 99 }
                    validationError: "Enter a number from 1 to 99"
                }
            }
        }
        Cell {
            caption: "RegistrationTextField: after a check of an empty value"
            RegistrationTextField {
                width: 260
                label: "First name"
                Component.onCompleted: checkValidation()
            }
        }
        Cell {
            caption: "DropDownBox"
            DropDownBox {
                width: 220
                title: "MIDI channel"
                model: ["Channel 1", "Channel 2"]
            }
        }
        Cell {
            caption: "SearchBox: at rest, searching"
            Row {
                spacing: 20
                SearchBox { height: 40 }
                SearchBox {
                    height: 40
                    expandedWidth: 220
                    Component.onCompleted: { startSearch(); searchText = "dial"; focusedField.forceActiveFocus() }
                }
            }
        }

        Cell {
            caption: "HighlighterTitle: plain, checked, disabled"
            Row {
                spacing: 10
                HighlighterTitle { width: 110; height: 36; text: "Presets" }
                HighlighterTitle { width: 110; height: 36; text: "Customise"; checked: true }
                HighlighterTitle { width: 110; height: 36; text: "Disabled"; enabled: false }
            }
        }
        Cell {
            caption: "ThoughtBubble: top, right, bottom-right (shown at start)"
            Item {
                width: 330
                height: 110
                Rectangle {
                    x: 20; y: 60; width: 70; height: 30; color: Theme.vellacorLightGrey
                    ThoughtBubble { text: "Top"; startVisible: true }
                }
                Rectangle {
                    x: 120; y: 70; width: 40; height: 30; color: Theme.vellacorLightGrey
                    ThoughtBubble { text: "Right"; alignment: alignRight; startVisible: true }
                }
                Rectangle {
                    x: 250; y: 0; width: 40; height: 30; color: Theme.vellacorLightGrey
                    ThoughtBubble { text: "Below"; alignment: alignBottomRight; startVisible: true }
                }
            }
        }
        Cell {
            caption: "ClickSelectMenu"
            Item {
                width: 200
                height: 200
                ClickSelectMenu {
                    targetModel: ListModel {
                        ListElement { name: "Play"; icon: "\uf04b"; info: "Starts playback"; appFunction: "play" }
                        ListElement { name: "Stop"; icon: "\uf04d"; info: "Stops playback"; appFunction: "stop" }
                    }
                    Component.onCompleted: updateMenu()
                }
            }
        }
        Cell {
            caption: "CustomBusyIndicator"
            CustomBusyIndicator { running: false }
        }

        Cell {
            caption: "CustomTitledArea"
            CustomTitledArea {
                width: 320
                height: 170
                title: "General"
                addedContents: Component { Text { text: "\uf067"; font.family: "FontAwesome"; font.pixelSize: 18; color: "white" } }
                content: Component {
                    Column {
                        spacing: 4
                        CustomCheckBox { text: "Close to tray"; checked: true }
                        CustomCheckBox { text: "Show animations" }
                    }
                }
            }
        }
        Cell {
            caption: "ExpandableSearchTitle: collapsed, expanded and searchable"
            Column {
                spacing: 8
                ExpandableSearchTitle { width: 320; height: 35; title: "Keystroke" }
                ExpandableSearchTitle {
                    width: 320
                    height: 130
                    title: "Presets"
                    expanded: true
                    searchable: true
                    sourceComponent: Component {
                        Text { text: "Loaded content"; color: Theme.vellacorBlue; font.pixelSize: 14 }
                    }
                }
            }
        }
        Cell {
            caption: "CustomTable: selected row, row in error, hidden signed row"
            CustomTable {
                width: 330
                height: 150
                selectedIndex: 1
                model: ListModel {
                    ListElement { name: "Signed"; statusMessage: ""; path: "/a"; isSigned: true; isSecondary: false }
                    ListElement { name: "My integration"; statusMessage: ""; path: "/b"; isSigned: false; isSecondary: false }
                    ListElement { name: "Broken"; statusMessage: "Missing"; path: "/c"; isSigned: false; isSecondary: false }
                    ListElement { name: ""; statusMessage: ""; path: "/d"; isSigned: false; isSecondary: false }
                }
            }
        }
        Cell {
            caption: "CustomTable without rows"
            CustomTable { width: 330; height: 150; model: ListModel {} }
        }

        Cell {
            caption: "QuickStartIcon"
            QuickStartIcon {
                width: 230
                height: 270
                profile: ({ title: "Colour grading", numAssignments: { dial: 4, slider: 2, button: 6 },
                            tags: ["Edit", "Colour"], notes: "Wheels on the dials, lift on the sliders.",
                            location: "/profiles/grading.vellacor" })
            }
        }
        Cell {
            caption: "FlashAnimation (half way)"
            Rectangle {
                id: flashTarget
                width: 80; height: 80; radius: 5; color: Theme.vellacorBlue
                FlashAnimation { flashTarget: flashTarget; flashDuration: 2000; running: true }
            }
        }
        Cell {
            Layout.columnSpan: 2
            caption: "ToastMessages"
            ToastMessages {
                width: 800
                height: 270
            }
        }
    }
}
