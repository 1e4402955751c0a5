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
#include <QTranslator>
#include <QtQml>
#include <QtQuickTest>

// The pages and dialogs need the application's QML types besides the shared set-up; the folder
// named by FABRANE_SCREENSHOT_DIR, when set, receives a picture of each page the tests render, and
// FABRANE_TEST_LANGUAGE names a compiled translation (":/translations/translate_<name>.qm") to show
// them in (the tests' own English texts then fail: a run for pictures only).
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
        const QString language = qEnvironmentVariable("FABRANE_TEST_LANGUAGE");
        if (!language.isEmpty() && m_translator.load(QStringLiteral(":/translations/translate_%1.qm").arg(language)))
            QCoreApplication::installTranslator(&m_translator);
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
    QTranslator m_translator;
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
