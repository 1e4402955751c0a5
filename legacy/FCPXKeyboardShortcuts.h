#pragma once

#include "legacy/KeyboardShortcuts.h"

#include <memory>

// The default keyboard shortcuts of the video editor Final Cut Pro X: 37 button rows and 9 dial rows
// under the catalogue's seven category names. The category names are translated when the catalogue is
// made, the labels when a table is first built.
class FCPXKeyboardShortcuts : public KeyboardShortcuts
{
    Q_OBJECT

public:
    static FCPXKeyboardShortcuts* getInstance();

    FCPXKeyboardShortcuts();
    ~FCPXKeyboardShortcuts() override;

    QList<QVariant> getButtonList() override;
    QList<QVariant> getDialList() override;

    const QString generalCategory;
    const QString playbackNavigationCategory;
    const QString fileCategory;
    const QString editCategory;
    const QString toolCategory;
    const QString trimCategory;
    const QString markCategory;

private:
    static std::unique_ptr<FCPXKeyboardShortcuts> _instance;
};
