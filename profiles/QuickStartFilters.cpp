/*
 * Tests quick-start profiles against the active tags, the accepted module counts and the search
 * text; a profile must pass all three. An edit of the tags or counts changes the member first,
 * then stores it in the preferences, then emits its own signal and finally filtersChanged, so a
 * listener that recomputes on the last signal reads finished state. Restoring takes the stored
 * state back in without writing it out again. Copying carries the accepted counts only.
 */
#include "profiles/QuickStartFilters.h"

#include "shell/UserPreferences.h"

#include <algorithm>

namespace {

// Counts arrive as integers from the service and as floating numbers from QML or the settings store;
// a count of 2 must match an accepted 2 whatever the number types.
bool sameNumber(const QVariant& a, const QVariant& b)
{
    bool aIsNumber = false;
    bool bIsNumber = false;
    const double x = a.toDouble(&aIsNumber);
    const double y = b.toDouble(&bIsNumber);
    // Text that parses as a number counts as one too, so "2" equals 2.0; anything else falls back
    // to plain variant equality.
    if (aIsNumber && bIsNumber)
        return x == y;
    return a == b;
}

} // namespace

// emptyValidNums reads these keys, so a filter object built during the static initialisation of
// another source file might run before they exist.
const QString QuickStartFilters::TITLE_KEY = QStringLiteral("title");
const QString QuickStartFilters::NOTES_KEY = QStringLiteral("notes");
const QString QuickStartFilters::TAGS_KEY = QStringLiteral("tags");
const QString QuickStartFilters::NUM_ASSIGNMENTS_KEY = QStringLiteral("numAssignments");
const QString QuickStartFilters::DIAL_KEY = QStringLiteral("dial");
const QString QuickStartFilters::SLIDER_KEY = QStringLiteral("slider");
const QString QuickStartFilters::BUTTON_KEY = QStringLiteral("button");
const QString QuickStartFilters::ROTUNEL_KEY = QStringLiteral("rotunel");

QVariantMap QuickStartFilters::emptyValidNums()
{
    return {{DIAL_KEY, QVariantList()},
            {SLIDER_KEY, QVariantList()},
            {BUTTON_KEY, QVariantList()},
            {ROTUNEL_KEY, QVariantList()}};
}

QuickStartFilters::QuickStartFilters(QObject* parent)
    : QObject(parent)
    , m_validNums(emptyValidNums())
{
}

QuickStartFilters::QuickStartFilters(const QuickStartFilters& other, QObject* parent)
    : QObject(parent)
    , m_validNums(other.m_validNums)
{
}

QuickStartFilters& QuickStartFilters::operator=(const QuickStartFilters& other)
{
    // The call is virtual: a subclass that redefines override also changes what assignment copies.
    override(&other);
    return *this;
}

void QuickStartFilters::override(const QuickStartFilters* other)
{
    if (other)
        m_validNums = other->m_validNums;
}

void QuickStartFilters::setTagActivity(QString appId, bool active, QString tag)
{
    // Appending only a tag not yet held keeps the list free of duplicates, which is why a single
    // removeOne is enough to switch it off.
    const bool held = m_activeTags.contains(tag);
    if (active == held)
        return;
    if (active)
        m_activeTags.append(tag);
    else
        m_activeTags.removeOne(tag);
    UserPreferences::getInstance()->setQSTagsForApp(appId, m_activeTags);
    emit activeTagsChanged(m_activeTags);
    emit filtersChanged();
}

void QuickStartFilters::setSearchText(QString searchString)
{
    // Emitted also for an unchanged text: the panel relies on a recomputation after every edit.
    m_searchText = searchString;
    emit searchTextChanged(m_searchText);
    emit filtersChanged();
}

void QuickStartFilters::clearValidNums()
{
    m_validNums = emptyValidNums();
    UserPreferences::getInstance()->setQSModuleNums(m_validNums);
    emit validModuleNumsChanged(m_validNums);
    emit moduleNumsCleared();
    emit filtersChanged();
}

void QuickStartFilters::setValidModuleNums(QVariantMap updates)
{
    // The map is replaced, not merged: passing only {dial: [2]} drops an earlier slider
    // restriction, because accepts tests just the keys present.
    m_validNums = updates;
    UserPreferences::getInstance()->setQSModuleNums(m_validNums);
    emit validModuleNumsChanged(updates);
    emit filtersChanged();
}

void QuickStartFilters::restore(const QVariantList& tags, const QVariantMap& validNums)
{
    bool tagsChanged = false;
    for (const QVariant& tag : tags) {
        // Tags are held as strings, the form setTagActivity looks up and removes.
        const QString text = tag.toString();
        if (m_activeTags.contains(text))
            continue;
        m_activeTags.append(text);
        tagsChanged = true;
    }
    // Compared before the assignment below, which would otherwise make the two maps equal and
    // suppress the signals.
    const bool numsChanged = validNums != m_validNums;
    m_validNums = validNums;
    if (tagsChanged)
        emit activeTagsChanged(m_activeTags);
    if (numsChanged)
        emit validModuleNumsChanged(m_validNums);
    if (tagsChanged || numsChanged)
        emit filtersChanged();
}

bool QuickStartFilters::accepts(const QVariantMap& profile) const
{
    if (!m_activeTags.isEmpty()) {
        const QVariantList tags = profile.value(TAGS_KEY).toList();
        // Every active tag is required: with "a" and "b" active, a profile tagged only "a" fails.
        for (const QVariant& tag : m_activeTags) {
            if (!tags.contains(tag))
                return false;
        }
    }

    const QVariantMap counts = profile.value(NUM_ASSIGNMENTS_KEY).toMap();
    for (auto it = m_validNums.cbegin(); it != m_validNums.cend(); ++it) {
        const QVariantList accepted = it.value().toList();
        if (accepted.isEmpty())
            continue;
        // A kind missing from the profile counts as 0, so accepted [0, 2] passes it and [1]
        // rejects it.
        const QVariant count = counts.value(it.key(), 0);
        const bool found = std::any_of(accepted.cbegin(), accepted.cend(),
                                       [&count](const QVariant& number) { return sameNumber(number, count); });
        if (!found)
            return false;
    }

    const QString search = m_searchText.toLower();
    if (!search.isEmpty()) {
        return profile.value(TITLE_KEY).toString().toLower().contains(search)
               || profile.value(NOTES_KEY).toString().toLower().contains(search);
    }
    return true;
}
