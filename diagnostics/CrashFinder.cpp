#include "diagnostics/CrashFinder.h"

#include <QSettings>

namespace {
const QString kCrashedKey = QStringLiteral("crashed");
const QString kAppClosingStartedKey = QStringLiteral("appClosingStarted");
} // namespace

CrashFinder::CrashFinder()
{
    QSettings settings;
    crashedLastSession = settings.value(kCrashedKey, false).toBool();
    appClosingStartedLastSession = settings.value(kAppClosingStartedKey, false).toBool();
    settings.setValue(kCrashedKey, true);
    settings.setValue(kAppClosingStartedKey, false);
}
