import QtQuick 2.15
import QtQuick.Layouts 1.15

// Counts the tutorial's slides; the onboarding pushes a slide on each step.
GridLayout {
    id: root

    property int currentIndex: -1
    property int slideCount

    signal nextSlide()

    function triggerNextSlide() {
        currentIndex++
        nextSlide()
    }

    columns: 3
    rowSpacing: 20
    columnSpacing: 30
}
