import QtQuick 2.15
import "../scripts/brand.js" as Brand

// The heading of a report page.
Text {
    width: parent ? parent.width : implicitWidth
    topPadding: 40
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.WordWrap
    textFormat: Text.PlainText
    font.pixelSize: 24
    color: Brand.BLUE
}
