import QtQuick 2.15
import QtQuick.Controls 2.15
import "onboarding"

// The first run: the registration form, the tutorial and a short splash; the Getting Started dialog
// shows the tutorial alone.
Rectangle {
    id: onboardingView

    property bool tutorialOnly: false

    signal completed()

    color: "white"

    function done() {
        completed()
        if (tutorialOnly) {
            // The dialog that shows the tutorial alone listens for this second signal as well.
            completed()
            return
        }
        stack.push(splashComponent)
    }

    Component.onCompleted: {
        if (tutorialOnly)
            tutorialNavigation.triggerNextSlide()
        else
            stack.push(registrationComponent)
    }

    FontLoader { source: "qrc:/fonts/fontawesome-webfont.ttf" }

    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
    }

    TutorialNavigation {
        id: tutorialNavigation
        objectName: "tutorialNavigation"
        slideCount: 3
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        anchors.horizontalCenter: parent.horizontalCenter
        z: 10
        visible: currentIndex >= 0 && currentIndex < slideCount
        onNextSlide: stack.push(slideComponent)
    }

    WhyRegister {
        id: whyRegister
        objectName: "whyRegister"
    }

    Component {
        id: registrationComponent
        Page {
            objectName: "registrationPage"
            background: Rectangle { color: "white" }
            Registration {
                objectName: "registration"
                anchors.centerIn: parent
                onWhyRegisterClicked: whyRegister.open()
                onSkipped: tutorialNavigation.triggerNextSlide()
                onSubmitted: {
                    _mainWindow.submitLoginInfo(data.firstname + " " + data.lastname, data.email, "")
                    tutorialNavigation.triggerNextSlide()
                }
            }
        }
    }

    Component {
        id: slideComponent
        TutorialSlide {
            objectName: "tutorialSlide"
            onCompleted: onboardingView.done()
        }
    }

    Component {
        id: splashComponent
        Splash {
            objectName: "splash"
            onCompleted: {
                onboardingView.completed()
                _mainWindow.closeOnboarding()
            }
        }
    }
}
