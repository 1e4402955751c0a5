import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtTest 1.15
import "../views/ViewTestHelpers.js" as Helpers
import "qrc:/views"
import "qrc:/views/onboarding"
import "qrc:/views/scripts/validate-email.js" as Email

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: onboardingComponent
        Onboarding { anchors.fill: parent }
    }
    Component {
        id: registrationComponent
        Registration {}
    }
    Component {
        id: slideComponent
        TutorialSlide { width: 700; height: 500 }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "Onboarding"
        when: windowShown

        property bool shotDone: false

        function init() {
            _mainWindow.calls = []
        }

        function screenshot(item, name) {
            shotDone = false
            Helpers.saveScreenshot(item, screenshotDir, name, function() { shotDone = true })
            tryVerify(function() { return shotDone }, 5000)
        }

        function test_emailPattern_data() {
            return [
                { tag: "plain", text: "ana@example.org", ok: true },
                { tag: "upper case", text: "Ana.Lopez@Example.ORG", ok: true },
                { tag: "plus and subdomain", text: "a+b@mail.example.co.uk", ok: true },
                { tag: "blank inside", text: "ana @example.org", ok: false },
                { tag: "trailing comma", text: "ana@example.org,", ok: false },
                { tag: "inside other text", text: "mail ana@example.org now", ok: false },
                { tag: "no domain dot", text: "ana@localhost", ok: false },
                { tag: "empty", text: "", ok: false }
            ]
        }

        function test_emailPattern(data) {
            var form = createTemporaryObject(registrationComponent, root)
            Helpers.findChild(form, "email").value = data.text
            compare(Helpers.findChild(form, "email").acceptableInput, data.ok)
        }

        function test_registrationSubmitsTrimmedValues() {
            var form = createTemporaryObject(registrationComponent, root)
            var submitted = createTemporaryObject(spyComponent, root, { target: form, signalName: "submitted" })
            verify(!form.valid)
            verify(!Helpers.findChild(form, "submitButton").enabled)
            form.register()
            compare(submitted.count, 0, "an incomplete form submits nothing")

            Helpers.findChild(form, "givenName").value = "  Ana "
            Helpers.findChild(form, "surname").value = "Lopez  "
            Helpers.findChild(form, "email").value = "ana@example.org"
            verify(form.valid)
            mouseClick(Helpers.findChild(form, "submitButton"))
            compare(submitted.count, 1)
            compare(submitted.signalArguments[0][0], { "firstname": "Ana", "lastname": "Lopez", "email": "ana@example.org" })
            compare(Helpers.findChild(form, "givenName").value, "")
            compare(Helpers.findChild(form, "email").value, "")
        }

        function test_laterGoesToTheTutorialWithoutRegistering() {
            var view = createTemporaryObject(onboardingComponent, root)
            var registration = Helpers.findChild(view, "registration")
            verify(registration)
            screenshot(view, "onboarding-registration")

            // An empty name left behind shows its error, which covers no caption of the form.
            var givenName = Helpers.findChild(registration, "givenName")
            var field = Helpers.findChild(givenName, "field")
            var emailField = Helpers.findChild(Helpers.findChild(registration, "email"), "field")
            var submit = Helpers.findChild(registration, "submitButton")
            var emailPlace = emailField.mapToItem(view, 0, 0)
            var submitPlace = submit.mapToItem(view, 0, 0)
            mouseClick(field)
            mouseClick(emailField)
            var tip = field.errorTip
            tryVerify(function() { return tip.opened })
            // The error's line was kept free: once the form's layout has taken the error in, nothing
            // below it has moved.
            var room = Helpers.findChild(givenName, "errorRoom")
            tryVerify(function() { return room.height === room.Layout.preferredHeight }, 2000)
            compare(emailField.mapToItem(view, 0, 0), emailPlace)
            compare(submit.mapToItem(view, 0, 0), submitPlace)
            var captions = Helpers.findVisibleChildren(registration, "caption")
            verify(captions.length >= 3)
            // The caption the error covers, or "" (the form makes room once its layout has run).
            function coveredCaption() {
                var tipPlace = tip.background.mapToItem(registration, 0, 0, tip.background.width, tip.background.height)
                for (var i = 0; i < captions.length; ++i) {
                    var place = captions[i].mapToItem(registration, 0, 0, captions[i].width, captions[i].height)
                    if (tipPlace.y < place.y + place.height && tipPlace.y + tipPlace.height > place.y
                            && tipPlace.x < place.x + place.width && tipPlace.x + tipPlace.width > place.x)
                        return captions[i].text
                }
                return ""
            }
            tryVerify(function() { return coveredCaption() === "" }, 2000)
            compare(coveredCaption(), "")
            screenshot(view, "onboarding-registration-error")

            // Leaving the form takes its errors along.
            mouseClick(Helpers.findChild(registration, "laterButton"))
            tryVerify(function() { return Helpers.findChild(view, "tutorialSlide") !== null })
            tryVerify(function() { return !tip.visible })
            compare(_mainWindow.count("submitLoginInfo"), 0)
            compare(Helpers.findChild(view, "tutorialNavigation").currentIndex, 0)
        }

        // Errors as long as the German ones, under the two fields of one row, stay two bubbles with a
        // gap between them, each under its own field.
        function test_errorsOfOneRowStayApart() {
            var form = createTemporaryObject(registrationComponent, root, { x: 50, y: 50 })
            var givenName = Helpers.findChild(form, "givenName")
            var surname = Helpers.findChild(form, "surname")
            givenName.validationError = "Vorname darf nicht leer sein"
            surname.validationError = "Nachname darf nicht leer sein"
            var givenField = Helpers.findChild(givenName, "field")
            var surnameField = Helpers.findChild(surname, "field")
            mouseClick(givenField)
            mouseClick(surnameField)
            mouseClick(Helpers.findChild(Helpers.findChild(form, "email"), "field"))
            tryVerify(function() { return givenField.errorTip.opened && surnameField.errorTip.opened })
            function place(item) { return item.mapToItem(form, 0, 0, item.width, item.height) }
            var left = place(givenField.errorTip.background)
            var right = place(surnameField.errorTip.background)
            verify(right.x - (left.x + left.width) >= 10, JSON.stringify(left) + " " + JSON.stringify(right))
            verify(left.x >= place(givenField).x && left.x + left.width <= place(givenField).x + givenField.width)
            verify(right.x >= place(surnameField).x && right.x + right.width <= place(surnameField).x + surnameField.width)
            // The text wraps inside its bubble rather than running out of it.
            var text = givenField.errorTip.contentItem
            verify(text.contentWidth <= text.width + 0.5, text.contentWidth + " > " + text.width)
        }

        function test_submitRegistersAndShowsTheTutorial() {
            var view = createTemporaryObject(onboardingComponent, root)
            var registration = Helpers.findChild(view, "registration")
            Helpers.findChild(registration, "givenName").value = "Ana"
            Helpers.findChild(registration, "surname").value = "Lopez"
            Helpers.findChild(registration, "email").value = "ana@example.org"
            registration.register()
            compare(_mainWindow.count("submitLoginInfo"), 1)
            compare(_mainWindow.calls[0].args, ["Ana Lopez", "ana@example.org", ""])
            tryVerify(function() { return Helpers.findChild(view, "tutorialSlide") !== null })
        }

        function test_tutorialSteps() {
            var slide = createTemporaryObject(slideComponent, root)
            var previous = Helpers.findChild(slide, "previousButton")
            var next = Helpers.findChild(slide, "nextButton")
            compare(slide.state, "1")
            verify(!previous.visible)
            verify(next.visible)
            compare(Helpers.findChild(slide, "doneButton").text, "Skip")
            screenshot(slide, "tutorial-step1")
            for (var step = 2; step <= 4; ++step) {
                next.onClickCallback()
                compare(slide.state, String(step))
            }
            verify(!next.visible)
            verify(previous.visible)
            compare(Helpers.findChild(slide, "doneButton").text, "Done")
            compare(slide.graphicSource, "qrc:/img/img/UI_animation_pt4_18.gif")
            screenshot(slide, "tutorial-step4")
            slide.goTo(9)
            compare(slide.state, "4")
            slide.goTo(-1)
            compare(slide.state, "1")
        }

        function test_skipEndsTheTutorialAndTheSplashClosesTheOnboarding() {
            var view = createTemporaryObject(onboardingComponent, root)
            var completed = createTemporaryObject(spyComponent, root, { target: view, signalName: "completed" })
            view.done()
            compare(completed.count, 1)
            tryVerify(function() { return Helpers.findChild(view, "splash") !== null })
            screenshot(view, "onboarding-splash")
            tryCompare(completed, "count", 2, 5000)
            compare(_mainWindow.count("closeOnboarding"), 1)
        }

        function test_tutorialOnlyStartsAtTheTutorialAndCompletesTwice() {
            var view = createTemporaryObject(onboardingComponent, root, { tutorialOnly: true })
            var completed = createTemporaryObject(spyComponent, root, { target: view, signalName: "completed" })
            tryVerify(function() { return Helpers.findChild(view, "tutorialSlide") !== null })
            compare(Helpers.findChild(view, "registration"), null)
            mouseClick(Helpers.findChild(view, "doneButton"))
            compare(completed.count, 2)
            wait(50)
            compare(Helpers.findChild(view, "splash"), null)
            compare(_mainWindow.count("closeOnboarding"), 0)
        }
    }
}
