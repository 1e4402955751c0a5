#include "QmlTestSetup.h"
#include "TestEnvironment.h"

#include "assignments/Assignment.h"
#include "assignments/KeyboardModeHandler.h"
#include "assignments/SettingQmlTypes.h"
#include "profiles/App.h"
#include "profiles/Profile.h"
#include "profiles/QuickStartFilters.h"
#include "ui/LayoutViewController.h"

#include <QApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml>
#include <QtQuickTest>

// The pages and dialogs need the application's QML types besides the shared set-up; the folder
// named by FABRANE_SCREENSHOT_DIR, when set, receives a picture of each page the tests render.
class PagesTestSetup : public QObject
{
    Q_OBJECT

public:
    explicit PagesTestSetup(const QString& mocksFolder)
        : m_shared(mocksFolder)
    {
    }

public slots:
    void applicationAvailable()
    {
        m_shared.applicationAvailable();
        static const char* const uri = "QuorvelDefinitions";
        qmlRegisterType<KeyboardModeHandler>(uri, 1, 0, "KeyboardModeHandler");
        qmlRegisterType<App>(uri, 1, 0, "App");
        qmlRegisterType<Profile>(uri, 1, 0, "Profile");
        qmlRegisterType<Assignment>(uri, 1, 0, "Assignment");
        SettingQmlTypes::registerQmlTypes();
        qmlRegisterType<QuickStartFilters>(uri, 1, 0, "QuickStartFilters");
        qmlRegisterType<LayoutViewController>(uri, 1, 0, "LayoutViewController");
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        m_shared.qmlEngineAvailable(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("LedColors"), Assignment::ledColorModel());
        engine->rootContext()->setContextProperty(QStringLiteral("screenshotDir"),
                                                  qEnvironmentVariable("FABRANE_SCREENSHOT_DIR"));
    }

private:
    QmlTestSetup m_shared;
};

int main(int argc, char** argv)
{
    TestEnvironment::prepare("tst_pages");
    QApplication app(argc, argv);
    TestEnvironment::setApplicationIdentity();
    PagesTestSetup setup(QStringLiteral(FABRANE_QML_MOCKS_DIR));
    return quick_test_main_with_setup(argc, argv, "tst_pages", FABRANE_QML_TEST_SOURCE_DIR, &setup);
}

#include "tst_pages.moc"
