import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../scripts/brand.js" as Brand

// The progress bar of the core updates: 0 to 100, a brand-blue fill in a white rounded frame; every
// change of the value slides over 150 ms.
ProgressBar {
    id: bar

    minimumValue: 0
    maximumValue: 100

    Behavior on value {
        NumberAnimation { duration: 150 }
    }

    style: ProgressBarStyle {
        background: Rectangle {
            implicitHeight: 24
            radius: 5
            color: "white"
            border.width: 1
            border.color: Brand.BLUE
        }
        progress: Rectangle {
            radius: 5
            color: Brand.BLUE
        }
    }
}
