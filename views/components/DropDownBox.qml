import QtQuick 2.15
import QtQuick.Controls 2.15
import "../scripts/brand.js" as Brand

// A combo box with a caption above it.
Item {
    id: root

    property string title
    property alias text: box.displayText
    property alias model: box.model
    property alias currentIndex: box.currentIndex
    property alias box: box
    property int pixelSize: 14
    // The widest entry as the list draws it: the list opens at least that wide, so that no answer is
    // cut at the box's edge.
    readonly property real widestEntry: widest(entryMetrics)
    // The narrowest box that shows every entry whole once chosen, and whose open list is no wider
    // than the box.
    readonly property real fittingWidth: Math.max(listWidthFor(widestEntry),
                                                  widest(chosenMetrics) + box.contentItem.leftPadding
                                                  + box.contentItem.rightPadding)

    function widest(metrics) {
        var widest = 0
        for (var i = 0; i < box.count; ++i)
            widest = Math.max(widest, metrics.advanceWidth(box.textAt(i)))
        return Math.ceil(widest)
    }

    // The open list's width for entries drawn that wide: an entry's padding on both sides and the
    // list's frame.
    function listWidthFor(entryWidth) {
        return entryWidth + 2 * 12 + 4
    }

    height: 50

    FontMetrics {
        id: entryMetrics
        font.pixelSize: root.pixelSize
        font.weight: Font.DemiBold
    }
    FontMetrics {
        id: chosenMetrics
        font.pixelSize: root.pixelSize
    }

    Column {
        anchors.fill: parent
        spacing: 5

        Text {
            objectName: "caption"
            width: parent.width
            visible: text !== ""
            textFormat: Text.PlainText
            text: root.title
            font.pixelSize: 14
            color: Brand.BLUE
            elide: Text.ElideRight
        }

        ComboBox {
            id: box
            width: parent.width
            height: 30
            model: ListModel {}

            background: Rectangle {
                objectName: "frame"
                color: "transparent"
                radius: 5
                border.width: 2
                border.color: box.activeFocus ? Brand.PINK : Brand.BLUE
            }

            // The text below keeps the room of the indicator itself.
            leftPadding: 0
            rightPadding: 0
            popup.width: Math.max(box.width, root.listWidthFor(root.widestEntry))
            // Kept inside the window when it is wider than the box.
            popup.leftMargin: 6
            popup.rightMargin: 6

            delegate: ItemDelegate {
                width: ListView.view ? ListView.view.width : implicitWidth
                highlighted: box.highlightedIndex === index
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: box.textAt(index)
                    font.pixelSize: root.pixelSize
                    font.weight: box.currentIndex === index ? Font.DemiBold : Font.Normal
                    color: Brand.BLUE
                    verticalAlignment: Text.AlignVCenter
                }
            }

            indicator: Text {
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: 10
                text: "\uf078"
                font.family: "FontAwesome"
                font.pixelSize: 20
                color: Brand.BLUE
            }

            // A chosen answer longer than the box keeps the size of the texts around it and is cut;
            // the open list shows it whole.
            contentItem: Text {
                objectName: "chosen"
                leftPadding: 10
                rightPadding: 32
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
                text: box.displayText
                font.pixelSize: root.pixelSize
                color: Brand.BLUE
                elide: Text.ElideRight
            }
        }
    }
}
