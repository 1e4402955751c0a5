pragma Singleton
import QtQuick 2.15
import "../scripts/brand.js" as Brand

// The named colours of the views; start-up publishes this file as the singleton Theme of the module
// Vellacor.styles.theme 1.0.
QtObject {
    readonly property color vellacorBlue: Brand.BLUE
    readonly property color vellacorGrey: "#cbd2d7"
    readonly property color vellacorLightGrey: "#f0f0f0"

    readonly property QtObject status: QtObject {
        readonly property color error: "#b81f34"
        readonly property color warning: Brand.YELLOW
        readonly property color success: "#008000"
    }

    readonly property QtObject text: QtObject {
        readonly property color warning: "#E57755"
    }

    readonly property QtObject background: QtObject {
        readonly property color standard: "#FFFFFF"
        // White at 80 % opacity.
        readonly property color highlight: "#CCFFFFFF"
    }
}
