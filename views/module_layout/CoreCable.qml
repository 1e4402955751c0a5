import QtQuick 2.15
import "../scripts/brand.js" as Brand

// The USB cable leaving the core's top edge; the older core's has bright strips along its edges.
Rectangle {
    id: cable

    property bool strips: false
    property string color1: "#ffffff"
    property string color2: Brand.GREY
    property string color3: Brand.GREY
    property string color4: Brand.GREY

    anchors.bottom: parent.top
    anchors.horizontalCenter: parent.horizontalCenter
    width: 30
    gradient: Gradient {
        GradientStop { position: 0.0; color: cable.color1 }
        GradientStop { position: 0.9; color: cable.color2 }
        GradientStop { position: 1.0; color: cable.color3 }
    }

    Repeater {
        model: cable.strips ? 2 : 0

        Rectangle {
            x: index === 0 ? 0 : cable.width - width
            width: 3
            height: cable.height
            gradient: Gradient {
                GradientStop { position: 0.0; color: cable.color1 }
                GradientStop { position: 0.9; color: cable.color3 }
                GradientStop { position: 1.0; color: cable.color4 }
            }
        }
    }
}
