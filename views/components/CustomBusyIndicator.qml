import QtQuick 2.15
import QtQuick.Controls 2.15
import Vellacor.styles.theme 1.0

// The spinner: a quarter arc in the brand blue on a light grey circle, turning while shown.
BusyIndicator {
    id: control

    contentItem: Item {
        id: spinner
        implicitWidth: 64
        implicitHeight: 64

        Canvas {
            id: canvas
            width: 64
            height: 64
            anchors.centerIn: parent
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                ctx.lineWidth = 4
                // From (2, 32) to (32, 2): the quarter.
                ctx.beginPath()
                ctx.strokeStyle = Theme.vellacorBlue
                ctx.arc(32, 32, 30, Math.PI, 1.5 * Math.PI, false)
                ctx.stroke()
                // From (32, 2) back to (2, 32): the rest of the circle.
                ctx.beginPath()
                ctx.strokeStyle = Qt.rgba(0.8, 0.8, 0.8, 1)
                ctx.arc(32, 32, 30, 1.5 * Math.PI, Math.PI, false)
                ctx.stroke()
            }
        }

        RotationAnimation {
            target: spinner
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: control.visible && control.running
        }
    }
}
