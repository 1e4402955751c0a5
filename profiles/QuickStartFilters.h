#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The filter state of one application's quick-start panel: accepted numbers of assignments per module
// kind, a search text and a set of active tags. The accepted numbers (one map for every application)
// and the active tags (per application id) are kept in the preferences so that they survive a restart;
// the search text lives only here. Every change ends with filtersChanged, on which the application
// rebuilds its filtered quick-start profiles.
class QuickStartFilters : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList activeTags READ activeTags NOTIFY activeTagsChanged)
    Q_PROPERTY(QVariantMap validNums READ getValidNums WRITE setValidModuleNums NOTIFY validModuleNumsChanged)
    Q_PROPERTY(QVariantList dials READ dials NOTIFY validModuleNumsChanged)
    Q_PROPERTY(QVariantList sliders READ sliders NOTIFY validModuleNumsChanged)
    Q_PROPERTY(QVariantList keys READ keys NOTIFY validModuleNumsChanged)
    Q_PROPERTY(QVariantList rotunels READ rotunels NOTIFY validModuleNumsChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)

public:
    // Keys of a quick-start profile entry that the filters read.
    static const QString TITLE_KEY;
    static const QString NOTES_KEY;
    static const QString TAGS_KEY;
    static const QString NUM_ASSIGNMENTS_KEY;
    // Module-count keys: the module type names that index a quick-start profile's "numAssignments".
    static const QString DIAL_KEY;
    static const QString SLIDER_KEY;
    static const QString BUTTON_KEY;
    static const QString ROTUNEL_KEY;

    // The accepted-count map that accepts every number: the four keys with empty lists.
    static QVariantMap emptyValidNums();

    explicit QuickStartFilters(QObject* parent = nullptr);
    // Takes over the accepted numbers only; the search text and the tags start empty.
    QuickStartFilters(const QuickStartFilters& other, QObject* parent);
    QuickStartFilters& operator=(const QuickStartFilters& other);

    // Copies `other`'s accepted numbers; stores and emits nothing.
    virtual void override(const QuickStartFilters* other);

    Q_INVOKABLE void setTagActivity(QString appId, bool active, QString tag);
    Q_INVOKABLE void setSearchText(QString searchString);
    Q_INVOKABLE QVariantMap getValidNums() const { return m_validNums; }
    Q_INVOKABLE void clearValidNums();
    Q_INVOKABLE void setValidModuleNums(QVariantMap updates);
    // Takes over the state kept in the preferences (the active tags of this application added to those
    // held, the accepted numbers replaced) without storing it again; emits only what changed.
    void restore(const QVariantList& tags, const QVariantMap& validNums);

    QVariantList activeTags() const { return m_activeTags; }
    QString searchText() const { return m_searchText; }
    QVariantList dials() const { return m_validNums.value(DIAL_KEY).toList(); }
    QVariantList sliders() const { return m_validNums.value(SLIDER_KEY).toList(); }
    QVariantList keys() const { return m_validNums.value(BUTTON_KEY).toList(); }
    QVariantList rotunels() const { return m_validNums.value(ROTUNEL_KEY).toList(); }

    // Whether a quick-start profile passes these filters.
    bool accepts(const QVariantMap& profile) const;

signals:
    void activeTagsChanged(QVariantList activeTags);
    void validModuleNumsChanged(QVariantMap updates);
    void searchTextChanged(QString searchText);
    void filtersChanged();
    void moduleNumsCleared();

private:
    QString m_searchText;
    QVariantMap m_validNums;
    QVariantList m_activeTags;
};
