/*
 * Turns shared enumeration values and hardware codes into texts, and base-85 uuids into integers.
 * The texts come from constant maps, where a value without a row gives an empty string instead of
 * an error. Category names pass through the translator on each request, while event, hardware
 * error and dimension texts are returned as written. The base-85 path runs from
 * uuidConvertToDecimal() to getIndexFromBaseString(), which fills the shared digit map on first
 * use.
 */
#include "shell/QuorvelDefinitions.h"

#include "BuildSettings.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// Keyed by the enumeration's number, so the order of the rows doesn't matter.
// FIRMWARE_ANALYTICS_INFO and SYSTEM_INFO have no row, and getEventTypeName() returns an empty
// string for them.
const QMap<int, QString> kEventTypeNames = {
    {QuorvelDefinitions::SAVE_PROFILE, QStringLiteral("Profile Saved")},
    {QuorvelDefinitions::LOAD_PROFILE, QStringLiteral("Profile Loaded")},
    {QuorvelDefinitions::QUICK_START_PROFILE_LOADED, QStringLiteral("Quick Start Profile Loaded")},
    {QuorvelDefinitions::PROFILE_SWITCH, QStringLiteral("Profile Switch")},
    {QuorvelDefinitions::NEW_PROFILE, QStringLiteral("New Profile")},
    {QuorvelDefinitions::UPLOAD_PROFILE, QStringLiteral("Profile Uploaded")},
    {QuorvelDefinitions::FIRMWARE_UPDATING, QStringLiteral("Firmware Update")},
    {QuorvelDefinitions::NATIVE_PLUGIN_UPDATING, QStringLiteral("Native plugin updating")},
    {QuorvelDefinitions::SOFTWARE_UPDATING, QStringLiteral("Software updating")},
    {QuorvelDefinitions::PREFERENCES_TOGGLING, QStringLiteral("Preferences toggling")},
    {QuorvelDefinitions::MODULE_DIALOG_SETTING, QStringLiteral("Module dialog setting")},
    {QuorvelDefinitions::HARDWARE_ID_FAIL, QStringLiteral("Hardware Id Null")},
    {QuorvelDefinitions::MODULE_UUID_DUPLICATE, QStringLiteral("Duplicate Module UUID")},
    {QuorvelDefinitions::CRASH_DETECTED, QStringLiteral("Crash Detected")},
    {QuorvelDefinitions::CRASH_UPLOAD_FAILED, QStringLiteral("Crash Upload Failed")},
    {QuorvelDefinitions::HARDWARE_ERROR, QStringLiteral("Hardware Reported Error")},
    {QuorvelDefinitions::ISSUE_REPORT, QStringLiteral("Issue Report Complete")},
    {QuorvelDefinitions::APP_STARTED, QStringLiteral("App Started")},
    {QuorvelDefinitions::CORE_CONNECTED, QStringLiteral("Core Connected")},
    {QuorvelDefinitions::CORE_DISCONNECTED, QStringLiteral("Core Disconnected")},
    {QuorvelDefinitions::PRESET, QStringLiteral("Preset Changed")},
    {QuorvelDefinitions::SETTINGS, QStringLiteral("Settings Customized")},
    {QuorvelDefinitions::SENSITIVITY, QStringLiteral("Sensitivity Changed")},
    {QuorvelDefinitions::RANGE, QStringLiteral("Range Changed")},
    {QuorvelDefinitions::STEP, QStringLiteral("Step Changed")},
    {QuorvelDefinitions::EXTENSION_DISCONNECTED_CLICKED, QStringLiteral("Extension Disconnected Clicked")},
    {QuorvelDefinitions::EXTENSION_INSTALLED, QStringLiteral("Extension Installed")},
    {QuorvelDefinitions::EXTENSION_INSTALL_FAILED, QStringLiteral("Extension Installation Failed")},
    {QuorvelDefinitions::CORE_DETECTION_ERROR, QStringLiteral("Core Detection Error")},
    {QuorvelDefinitions::REMOTE_NOTIFICATION, QStringLiteral("Remote Notification")},
    {QuorvelDefinitions::IN_APP_SURVEY_RESPONSE, QStringLiteral("Survey Response")},
    {QuorvelDefinitions::LAYOUT_UPDATED, QStringLiteral("Layout Updated")},
    {QuorvelDefinitions::FEATURE_TOGGLING, QStringLiteral("Feature Toggling")},
    {QuorvelDefinitions::CUSTOM_APP_LOADED, QStringLiteral("Custom App Loaded")},
    {QuorvelDefinitions::CUSTOM_APP_REMOVED, QStringLiteral("Custom App Removed")},
    {QuorvelDefinitions::INSTALL_WINDOWS_DRIVERS_COMPLETE, QStringLiteral("Windows Driver Installation")},
};

// The codes are sparse, hence a map and not an array: 16 and 17 have texts, while 2 gives an empty
// string.
const QMap<int, QString> kHardwareErrorDescriptions = {
    {1, QStringLiteral("Unexpected reset happened in Core")},
    {16, QStringLiteral("Screen module connection error or unexpected reset happened in screen")},
    {17, QStringLiteral("Screen reset didn't finish properly")},
    {32, QStringLiteral("Child module connection error")},
};

const QMap<int, QString> kDimensionNames = {
    {QuorvelDefinitions::LAUNCH_AT_STARTUP, QStringLiteral("Launch At Startup")},
    {QuorvelDefinitions::CLOSE_TO_MENU_BAR, QStringLiteral("Close To Menu Bar")},
    {QuorvelDefinitions::SHOW_MODULE_ANIMATIONS, QStringLiteral("Show Module Animations")},
    {QuorvelDefinitions::AUTO_PROFILE_SWITCHING, QStringLiteral("Auto Profile Switching")},
    {QuorvelDefinitions::SHOW_NOTIFICATIONS, QStringLiteral("Show Notifications")},
    {QuorvelDefinitions::LINKED_APP_NAME, QStringLiteral("Linked App Name")},
};

// Covers the values 0 (ALL) to 7 (BETA). getCategories() counts through them, so named categories
// must stay contiguous from 0, and a new one needs a row in _categoryNames and a higher count
// here. UNCATEGORIZED (8) lies just past the end and has no name.
constexpr int kNamedCategoryCount = 8;

} // namespace

// RFC 1924's character set and order: digits, capitals, small letters, then 23 punctuation marks.
const QString QuorvelDefinitions::_b85alphabet = QStringLiteral(
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!#$%&()*+-;<=>?@^_`{|}~");

// Reverse of the alphabet, from character to digit value. It stays empty until
// populateBase85String() runs, which getIndexFromBaseString() sees to.
QMap<QChar, int> QuorvelDefinitions::_b85alphabetMap;

// English source texts; each is translated when asked for, so the names follow the UI language.
const QMap<int, QString> QuorvelDefinitions::_categoryNames = {
    {ALL, QStringLiteral(QT_TRANSLATE_NOOP("QObject", "All"))},
    {PHOTO, QStringLiteral(QT_TRANSLATE_NOOP("QObject", "Photo"))},
    {VIDEO, QStringLiteral(QT_TRANSLATE_NOOP("QObject", "Video"))},
    {AUDIO, QStringLiteral(QT_TRANSLATE_NOOP("QObject", "Audio"))},
    {DESIGN, QStringLiteral(QT_TRANSLATE_NOOP("QObject", "Design"))},
    {RUNNING, QStringLiteral(QT_TRANSLATE_NOOP("QObject", "Open apps"))},
    {CUSTOM_CATEGORY, QStringLiteral(QT_TRANSLATE_NOOP("QObject", "Custom"))},
    {BETA, QStringLiteral(QT_TRANSLATE_NOOP("QObject", "Beta"))},
};

// Keys match exactly, including case: "photo" gives PHOTO, but "Photo" falls through to
// CUSTOM_CATEGORY in getCategoryByKey().
const QMap<QString, QuorvelDefinitions::ProfileCategory> QuorvelDefinitions::_categoryByKey = {
    {QStringLiteral("photo"), PHOTO},
    {QStringLiteral("video"), VIDEO},
    {QStringLiteral("audio"), AUDIO},
    {QStringLiteral("design"), DESIGN},
};

QuorvelDefinitions::QuorvelDefinitions(QObject* parent)
    : QObject(parent)
{
}

int QuorvelDefinitions::getCategoryCount()
{
    return kNamedCategoryCount;
}

QString QuorvelDefinitions::getEventTypeName(QuorvelDefinitions::AnalyticsEventType type)
{
    return kEventTypeNames.value(type);
}

QString QuorvelDefinitions::releaseNotesURL()
{
    // Adjacent literals are joined at compile time, so both macros must expand to string literals;
    // a QString or a char pointer would not compile here.
    return QStringLiteral("https://" FABRANE_HELP_CENTER_HOST "/hc/en-us/articles/" FABRANE_RELEASE_NOTES_ARTICLE);
}

QString QuorvelDefinitions::getCategoryName(int category)
{
    const auto name = _categoryNames.constFind(category);
    // UNCATEGORIZED and numbers outside the enumeration end here, so the translator is never asked
    // for a text that has no source.
    if (name == _categoryNames.constEnd())
        return QString();
    // The context "QObject" and the English text together form the look-up key. Both must equal
    // those in the QT_TRANSLATE_NOOP marks of _categoryNames, or the English text comes back
    // untranslated.
    return QCoreApplication::translate("QObject", name->toUtf8().constData());
}

QString QuorvelDefinitions::getCategoryName(ProfileCategory category)
{
    return getCategoryName(static_cast<int>(category));
}

QStringList QuorvelDefinitions::getCategories()
{
    QStringList names;
    // Counting up from 0 makes a name's position in the list equal to its category value: position
    // 4 holds the name of DESIGN (4). Callers may therefore use a list index as a category.
    for (int category = 0; category < kNamedCategoryCount; ++category)
        names.append(getCategoryName(category));
    return names;
}

bool QuorvelDefinitions::isPublicBuild()
{
    return true;
}

QuorvelDefinitions::ProfileCategory QuorvelDefinitions::getCategoryByKey(const QString& key)
{
    // An unknown or empty key counts as a custom category, so the caller gets no sign that the key
    // was not found.
    return _categoryByKey.value(key, CUSTOM_CATEGORY);
}

QString QuorvelDefinitions::getHardwareErrorDescription(int code)
{
    return kHardwareErrorDescriptions.value(code);
}

QString QuorvelDefinitions::getDimensionName(AnalyticsDimensionType type)
{
    return kDimensionNames.value(type);
}

void QuorvelDefinitions::populateBase85String()
{
    // A character's position is its digit value: '0' is 0, 'A' is 10, 'a' is 36, '!' is 62 and '~'
    // is 84. Reordering the alphabet would change the number of nearly every uuid. Running this
    // again only writes the same pairs.
    for (int i = 0; i < _b85alphabet.size(); ++i)
        _b85alphabetMap.insert(_b85alphabet.at(i), i);
}

int QuorvelDefinitions::getIndexFromBaseString(QChar c)
{
    // An empty map means it was not filled yet, since the alphabet itself is never empty.
    if (_b85alphabetMap.isEmpty())
        populateBase85String();
    // The explicit -1 keeps a foreign character apart from '0', whose value is 0; the map's own
    // default would make them equal.
    return _b85alphabetMap.value(c, -1);
}

qint64 QuorvelDefinitions::uuidConvertToDecimal(const QString& uuid)
{
    // Horner's rule in unsigned arithmetic: a long uuid wraps around modulo 2^64 instead of
    // overflowing, and equal uuids always give equal numbers. Short uuids, the real ones, give the
    // exact base-85 value. A character outside the alphabet (the blanks that pad short uuids on the
    // left) counts as -1, as the analytics service has always received it.
    quint64 accumulator = 0;
    // The leftmost character weighs most: "21" gives 2, then 2 * 85 + 1 = 171. With a leading
    // blank, " 1" gives -1, then -85 + 1 = -84, so padding changes the number. An empty uuid gives
    // 0.
    for (const QChar c : uuid)
        accumulator = accumulator * 85u + static_cast<quint64>(static_cast<qint64>(getIndexFromBaseString(c)));
    // Nine alphabet characters always fit, as 85^9 is about 2.3 * 10^17. Ten can exceed the signed
    // range, and the result may then be negative, so a negative number is no error mark.
    return static_cast<qint64>(accumulator);
}
