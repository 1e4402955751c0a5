/*
 * Runs the Qt Quick tests of one source folder with a setup object whose slots the test runner
 * calls by name, first when the application exists and then for each QML engine. Each slot hands
 * the call to the shared setup before adding its own translation or context property.
 */
#include "QmlTestSetup.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTranslator>
#include <QtQuickTest>

// The report dialogs with recording mocks. FABRANE_SCREENSHOT_DIR, when set, receives a picture of
// each page; FABRANE_TEST_LANGUAGE names a compiled translation (":/translations/translate_<name>.qm")
// to show the dialogs in.
class ReportViewsSetup : public QObject
{
    Q_OBJECT

public:
    explicit ReportViewsSetup(const QString& mocksFolder)
        : m_shared(mocksFolder)
    {
    }

public slots:
    void applicationAvailable()
    {
        m_shared.applicationAvailable();
        const QString language = qEnvironmentVariable("FABRANE_TEST_LANGUAGE");
        if (!language.isEmpty() && m_translator.load(QStringLiteral(":/translations/translate_%1.qm").arg(language)))
            QCoreApplication::installTranslator(&m_translator);
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        m_shared.qmlEngineAvailable(engine);
        // Set even without the variable, so that QML finds an empty string instead of an undefined
        // name.
        engine->rootContext()->setContextProperty(QStringLiteral("screenshotDir"),
                                                  qEnvironmentVariable("FABRANE_SCREENSHOT_DIR"));
    }

private:
    QmlTestSetup m_shared;
    // A member because installTranslator() keeps just a pointer to it.
    QTranslator m_translator;
};

int main(int argc, char** argv)
{
    TestEnvironment::prepare("tst_reportviews");
    // The runner uses an application that already exists instead of making its own.
    QApplication app(argc, argv);
    TestEnvironment::setApplicationIdentity();
    ReportViewsSetup setup(QStringLiteral(FABRANE_QML_MOCKS_DIR));
    return quick_test_main_with_setup(argc, argv, "tst_reportviews", FABRANE_QML_TEST_SOURCE_DIR, &setup);
}

#include "tst_reportviews.moc"
