#pragma once

#include <QObject>
#include <QString>

// The profile tabs, as far as the profile file actions need them. This version has no tab widget
// yet: there is one tab per open profile, in the profile list's order, and the current tab is the
// active profile's.
class TabController : public QObject
{
    Q_OBJECT

public:
    explicit TabController(QObject* parent = nullptr);

    // The current tab's index; -1 when there is none.
    int currentIndex() const;
    // The title of the profile at that tab; a negative index means the active profile. Empty (with
    // a warning) when no profile is at that index.
    QString getTabTitle(int index) const;
    // The id of the profile at that tab; empty when there is none.
    QString getTabUuid(int index) const;
    QString getCurrentTabUuid() const;
};
