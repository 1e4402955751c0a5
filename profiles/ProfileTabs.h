#pragma once

#include <QString>

// The window's profile tabs as the profiles see them: each tab shows one profile, named by its uuid.
class ProfileTabs
{
public:
    // The title of tab `index`; a negative index means the active profile's.
    virtual QString getTabTitle(int index) const = 0;
    virtual QString getCurrentTabUuid() const = 0;
    virtual QString getTabUuid(int index) const = 0;
    // The index of the current tab; -1 without tabs.
    virtual int currentTabIndex() const = 0;

protected:
    ~ProfileTabs() = default;
};
