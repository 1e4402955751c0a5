/*
 * Answers analytics by reading the window's static state at the moment of each call, so no copy
 * kept here can go stale.
 */
#include "ui/WindowRunFacts.h"

#include "ui/QuorvelWindow.h"
#include "ui/TabController.h"

void WindowRunFacts::install()
{
    static WindowRunFacts facts;
    AnalyticsRunFacts::setInstance(&facts);
}

bool WindowRunFacts::appClosingStartedPrevSession() const
{
    return QuorvelWindow::appClosingStartedPrevSession;
}

QVariantMap WindowRunFacts::moduleDisconnectionsLifetime() const
{
    return QuorvelWindow::m_moduleDisconnectionDataLifetime;
}

QVariantMap WindowRunFacts::moduleDisconnectionsLastSession() const
{
    return QuorvelWindow::m_moduleDisconnectionDataLastSession;
}

bool WindowRunFacts::profileSkipMode() const
{
    // Before the tab controller exists its flag has its initial value.
    const TabController* tabs = QuorvelWindow::getTabController();
    // The qualified name calls the base version directly; without it, this override would call
    // itself endlessly.
    return tabs ? tabs->getProfileSkipMode() : AnalyticsRunFacts::profileSkipMode();
}
