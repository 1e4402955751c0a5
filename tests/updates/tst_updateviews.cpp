#include "QmlTestSetup.h"
#include "TestEnvironment.h"

#include "servicelink/Brenix.h"
#include "shell/QuorvelTranslations.h"

#include <QApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QtQml>
#include <QtQuickTest>

// The update offer and the Updates view with recording mocks of the updaters and the service
// client. The service's firmware statuses come from the real type. FABRANE_SCREENSHOT_DIR names a
// folder for pictures of the two views; FABRANE_SCREENSHOT_LANGUAGE ("german") translates them.
class UpdateViewsTestSetup : public QObject
{
    Q_OBJECT

public:
    explicit UpdateViewsTestSetup(const QString& mocksFolder)
        : m_shared(mocksFolder)
    {
    }

public slots:
    void applicationAvailable()
    {
        m_shared.applicationAvailable();
        qmlRegisterUncreatableType<Brenix>("QuorvelDefinitions", 1, 0, "BRENIX",
                                           QStringLiteral("the service client is the application's own"));
        const QString language = qEnvironmentVariable("FABRANE_SCREENSHOT_LANGUAGE");
        if (!language.isEmpty()) {
            QSettings().setValue(QStringLiteral("appLanguage"), language);
            QuorvelTranslations::getInstance(qApp)->applyAppTranslations();
        }
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        m_shared.qmlEngineAvailable(engine);
        QQmlContext* context = engine->rootContext();
        context->setContextProperty(QStringLiteral("AppVersion"), QStringLiteral("4.1.2"));
        context->setContextProperty(QStringLiteral("screenshotDir"), qEnvironmentVariable("FABRANE_SCREENSHOT_DIR"));
    }

private:
    QmlTestSetup m_shared;
};

int main(int argc, char** argv)
{
    TestEnvironment::prepare("tst_updateviews");
    QApplication app(argc, argv);
    TestEnvironment::setApplicationIdentity();
    UpdateViewsTestSetup setup(QStringLiteral(FABRANE_QML_MOCKS_DIR));
    return quick_test_main_with_setup(argc, argv, "tst_updateviews", FABRANE_QML_TEST_SOURCE_DIR, &setup);
}

#include "tst_updateviews.moc"
