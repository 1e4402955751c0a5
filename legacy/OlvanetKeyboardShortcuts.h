#pragma once

#include "legacy/KeyboardShortcuts.h"

#include <memory>

// The default keyboard shortcuts of the photo editor Capture One: 90 button rows and 14 dial rows
// under the catalogue's twelve category names. The category names are translated when the catalogue
// is made, labels and help texts when a table is first built; key texts never are.
class OlvanetKeyboardShortcuts : public KeyboardShortcuts
{
    Q_OBJECT

public:
    static OlvanetKeyboardShortcuts* getInstance();

    OlvanetKeyboardShortcuts();
    ~OlvanetKeyboardShortcuts() override;

    QList<QVariant> getButtonList() override;
    QList<QVariant> getDialList() override;

    const QString fileCategory;
    const QString editCategory;
    const QString viewCategory;
    const QString adjustmentsCategory;
    const QString imageCategory;
    const QString cameraCategory;
    const QString cursorToolsCategory;
    const QString whiteBalanceCategory;
    const QString exposureCategory;
    const QString highDynamicRangeCategory;
    const QString clarityCategory;
    const QString sharpeningCategory;

private:
    static std::unique_ptr<OlvanetKeyboardShortcuts> _instance;
};
