#include "ui/FullViewProbe.h"

#include "profiles/ProfileModel.h"
#include "servicelink/QuorvelLayout.h"
#include "shell/Logger.h"
#include "ui/ProfilePage.h"

#include <QEvent>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTabWidget>
#include <QTimer>

#include <ctime>

const QString FullViewProbe::LOG_LINE = QStringLiteral("FullViewProbe::report first full view drawn");

void FullViewProbe::watch(QTabWidget* tabs)
{
    if (tabs)
        new FullViewProbe(tabs);
}

FullViewProbe::FullViewProbe(QTabWidget* tabs)
    : QObject(tabs)
    , m_tabs(tabs)
{
    connect(ProfileModel::getInstance(), &ProfileModel::dataChanged, this, &FullViewProbe::scheduleCheck);
    connect(QuorvelLayout::getInstance(), &QuorvelLayout::layoutModelUpdated, this, &FullViewProbe::scheduleCheck);
    connect(tabs, &QTabWidget::currentChanged, this, &FullViewProbe::scheduleCheck);
}

void FullViewProbe::scheduleCheck()
{
    // After every receiver of the change (the tabs, the layout views) has handled it.
    if (m_checkScheduled || m_page)
        return;
    m_checkScheduled = true;
    QTimer::singleShot(0, this, [this]() {
        m_checkScheduled = false;
        check();
    });
}

void FullViewProbe::check()
{
    if (!m_tabs || ProfileModel::getInstance()->profiles().isEmpty()
        || QuorvelLayout::getInstance()->getModules().isEmpty())
        return;
    // A tab's page holds its view once the page has been shown.
    auto* profilePage = qobject_cast<ProfilePage*>(m_tabs->currentWidget());
    QQuickWidget* page = profilePage ? profilePage->view() : qobject_cast<QQuickWidget*>(m_tabs->currentWidget());
    if (!page || !page->rootObject() || !page->quickWindow())
        return;
    // The next render of the page holds the kit; the paint after it puts that on screen.
    m_page = page;
    m_rendered = false;
    connect(page->quickWindow(), &QQuickWindow::afterRendering, this, [this]() { m_rendered = true; },
            Qt::DirectConnection);
    // A page that goes before its first full view (a profiles update replaced the shown profile)
    // leaves the probe to watch the next one.
    connect(page, &QObject::destroyed, this, [this]() {
        m_page = nullptr;
        scheduleCheck();
    });
    page->installEventFilter(this);
    page->update();
}

bool FullViewProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_page && event->type() == QEvent::Paint && m_rendered) {
        watched->removeEventFilter(this);
        // Once the window has flushed what was painted.
        QTimer::singleShot(0, this, &FullViewProbe::report);
    }
    return QObject::eventFilter(watched, event);
}

void FullViewProbe::report()
{
    const qint64 cpuMs = static_cast<qint64>(std::clock()) * 1000 / CLOCKS_PER_SEC;
    Logger::getStream() << Logger::INFO << LOG_LINE << " (" << cpuMs << " ms of processor time)" << Qt::endl;
    deleteLater();
}
