#include "TabTestSupport.h"
#include "TestEnvironment.h"

#include "assignments/Assignment.h"
#include "profiles/AppModel.h"
#include "profiles/Profile.h"
#include "profiles/ProfileModel.h"
#include "servicelink/QuorvelLayout.h"
#include "shell/Logger.h"
#include "shell/QMLAdder.h"
#include "ui/LayoutViewController.h"
#include "ui/PreviewLayoutDialog.h"
#include "ui/QuorvelWindow.h"
#include "ui/ViewResources.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QtQml>
#include <QtTest>

namespace {

const QString kPhotoApp = QStringLiteral("org.example.photo");
const QString kWithApp = QStringLiteral("with-app");
const QString kWithoutApp = QStringLiteral("without-app");

QVariantMap profileRecord(const QString& id, qint64 lastActivated, const QString& app)
{
    QVariantMap record{{QStringLiteral("id"), id},
                       {QStringLiteral("title"), id},
                       {QStringLiteral("lastActivated"), double(lastActivated)}};
    if (!app.isEmpty())
        record.insert(QStringLiteral("app"), app);
    return record;
}

} // namespace

// The floating preview shows the active profile's kit only for a profile with an application, and
// any new layout or the module settings window hides it.
class TestPreviewLayoutDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shownOnlyForAProfileWithAnApplication();
    void hiddenByANewLayoutAndByTheSettingsWindow();

private:
    void activate(const QString& id);
    qint64 m_activation = QDateTime::currentMSecsSinceEpoch() + 1000000000;
};

void TestPreviewLayoutDialog::initTestCase()
{
    Logger::initPLogger();
    ViewResources::registerResources();
    qmlRegisterType<LayoutViewController>("QuorvelDefinitions", 1, 0, "LayoutViewController");
    qmlRegisterType<Assignment>("QuorvelDefinitions", 1, 0, "Assignment");
    qmlRegisterType<Profile>("QuorvelDefinitions", 1, 0, "Profile");
    auto* engine = new QQmlApplicationEngine(this);
    engine->rootContext()->setContextProperty(QStringLiteral("ProfileModel"), ProfileModel::getInstance());
    engine->rootContext()->setContextProperty(QStringLiteral("QuorvelLayout"), QuorvelLayout::getInstance());
    QMLAdder::setGlobalQMLEngine(engine);
    AppModel::getInstance()->sync({appRecord(kPhotoApp, QStringLiteral("Photo"))}, {});
}

void TestPreviewLayoutDialog::activate(const QString& id)
{
    m_activation += 10;
    const bool withApp = id == kWithApp;
    ProfileModel::getInstance()->sync({profileRecord(kWithApp, withApp ? m_activation : m_activation - 5, kPhotoApp),
                                       profileRecord(kWithoutApp, withApp ? m_activation - 5 : m_activation, QString())});
    QCOMPARE(ProfileModel::getInstance()->activeProfileId(), id);
}

void TestPreviewLayoutDialog::shownOnlyForAProfileWithAnApplication()
{
    PreviewLayoutDialog* preview = PreviewLayoutDialog::getInstance();
    QVERIFY(preview->getLayoutViewControllerInstance());
    QVERIFY(!preview->isShown());

    activate(kWithoutApp);
    preview->show();
    QVERIFY(!preview->isShown());

    activate(kWithApp);
    preview->show();
    QVERIFY(preview->isShown());
    QCOMPARE(preview->getLayoutViewControllerInstance()->profileId(), kWithApp);
    QVERIFY(preview->getLayoutViewControllerInstance()->isPreview());
    preview->hide();
    QVERIFY(!preview->isShown());
}

void TestPreviewLayoutDialog::hiddenByANewLayoutAndByTheSettingsWindow()
{
    PreviewLayoutDialog* preview = PreviewLayoutDialog::getInstance();
    activate(kWithApp);
    preview->show();
    QVERIFY(preview->isShown());
    emit QuorvelLayout::getInstance()->layoutModelUpdated(*QuorvelLayout::getInstance());
    QVERIFY(!preview->isShown());

    preview->show();
    QVERIFY(preview->isShown());
    QuorvelWindow::closePreviewLayout();
    QVERIFY(!preview->isShown());
}

FABRANE_TEST_MAIN(TestPreviewLayoutDialog)

#include "tst_previewlayoutdialog.moc"
