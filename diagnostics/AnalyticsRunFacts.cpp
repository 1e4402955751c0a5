#include "diagnostics/AnalyticsRunFacts.h"

namespace {
const AnalyticsRunFacts* s_facts = nullptr;
} // namespace

AnalyticsRunFacts::~AnalyticsRunFacts()
{
    // Facts that go away take themselves out, so that no event reads a destroyed object.
    if (s_facts == this)
        s_facts = nullptr;
}

bool AnalyticsRunFacts::appClosingStartedPrevSession() const
{
    return false;
}

QVariantMap AnalyticsRunFacts::moduleDisconnectionsLifetime() const
{
    return QVariantMap();
}

QVariantMap AnalyticsRunFacts::moduleDisconnectionsLastSession() const
{
    return QVariantMap();
}

bool AnalyticsRunFacts::profileSkipMode() const
{
    return true;
}

const AnalyticsRunFacts& AnalyticsRunFacts::current()
{
    static const AnalyticsRunFacts defaults;
    return s_facts ? *s_facts : defaults;
}

void AnalyticsRunFacts::setInstance(const AnalyticsRunFacts* facts)
{
    s_facts = facts;
}
