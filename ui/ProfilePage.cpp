#include "ui/ProfilePage.h"

#include "profiles/Profile.h"
#include "shell/LocalOnlyNetworkAccess.h"
#include "shell/Logger.h"
#include "shell/QMLAdder.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QVBoxLayout>

namespace {

constexpr int kPageMinimumWidth = 300;

} // namespace

int ProfilePage::s_holds = 0;

ProfilePage::ProfilePage(const QUrl& url, Profile* profile, const QString& profileId, QWidget* parent)
    : QWidget(parent)
    , m_url(url)
    , m_profile(profile)
    , m_profileId(profileId)
{
    // The layout that holds the view comes with the view: a page never shown has none.
    setMinimumWidth(kPageMinimumWidth);
}

ProfilePage::~ProfilePage() = default;

QQuickWidget* ProfilePage::build()
{
    if (m_view)
        return m_view;
    QQmlApplicationEngine* engine = QMLAdder::getGlobalQMLEngine();
    m_view = engine ? new QQuickWidget(engine, this) : new QQuickWidget(this);
    LocalOnlyNetworkAccess::install(m_view->engine());
    if (engine) {
        auto* context = new QQmlContext(engine->rootContext(), m_view);
        if (m_profile)
            context->setContextProperty(QStringLiteral("tabProfile"), m_profile.data());
        context->setContextProperty(QStringLiteral("tabInstallRequested"), m_installRequested);
        auto* component = new QQmlComponent(engine, m_url, QQmlComponent::PreferSynchronous, m_view);
        QObject* root = component->create(context);
        if (!root) {
            for (const QQmlError& error : component->errors())
                Logger::getStream() << Logger::WARNING << "ProfilePage::build " << error.toString() << Qt::endl;
        }
        m_view->setContent(m_url, component, qobject_cast<QQuickItem*>(root));
    }
    m_view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_view->setAttribute(Qt::WA_AlwaysStackOnTop);
    if (!layout()) {
        auto* pageLayout = new QVBoxLayout(this);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->setSpacing(0);
    }
    // The scene is drawn on the view's opaque clear colour, so it covers every pixel of its place: a
    // frame of the page (a module moving, some 100 a second) repaints only the view, not the tab
    // widget and the frames beneath it.
    m_view->setAttribute(Qt::WA_OpaquePaintEvent);
    layout()->addWidget(m_view);
    m_view->show();
    return m_view;
}

void ProfilePage::release()
{
    if (!m_view)
        return;
    m_installRequested = true;
    m_view->hide();
    layout()->removeWidget(m_view);
    // Later: the release may come from a handler of the view's own signals.
    m_view->deleteLater();
    m_view = nullptr;
}

void ProfilePage::buildIfShown()
{
    if (!m_view && !buildsHeld() && isVisible())
        build();
}

void ProfilePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The tab became current in a visible window (or the window appeared with it current).
    buildIfShown();
}
