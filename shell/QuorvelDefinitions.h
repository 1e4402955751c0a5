/*
 * Gives C++ and QML one set of numbers for modules, profiles, events and dialogs, with static
 * look-ups from those numbers to texts. No member holds per-object state, so C++ code calls the
 * functions without an instance, while QML reaches those marked Q_INVOKABLE and the enumerations
 * marked Q_ENUM. The category values also serve as list positions and the event values as table
 * keys, so renumbering either affects the tables in the source file.
 */
#pragma once

#include <QChar>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

// The enumerations that several subsystems share, with the tables that turn them into texts.
// Registered to QML as "Definitions"; the views read its enumerations and call its invokables.
class QuorvelDefinitions : public QObject
{
    Q_OBJECT

public:
    // Module kinds: the layout record's type field masked with 0x1F.
    enum ModuleType : int {
        // The mask 0x1F yields 0 to 31, so -1 can't come from a layout record and is free to mean
        // no valid kind.
        INVALID = -1,
        POWER = 0,
        BUTTON = 1,
        DIAL = 2,
        SLIDER = 3,
        // The 3X kinds are the plain kind plus 7: BUTTON 1 and 8, DIAL 2 and 9, SLIDER 3 and 10.
        // As an example of the two masks, a type field of 0x29 gives 9 (DIAL_3X) with 0x1F and the
        // variant bits 0x20 with 0xE0.
        BUTTON_3X = 8,
        DIAL_3X = 9,
        SLIDER_3X = 10,
        QUIX = 24,
        TALVEK = 25,
        DEV = 26,
    };
    // Puts the names and values into the meta-object, which is how QML can read them; an
    // enumeration without this line is for C++ only.
    Q_ENUM(ModuleType)

    // A module's variant bits: the layout record's type field masked with 0xE0, not shifted.
    enum ModuleModfier : int {};

    enum ProfileType {
        LIGHTROOM = 0,
        PHOTOSHOP = 1,
        PREMIERE = 2,
        AFTEREFFECTS = 3,
        ILLUSTRATOR = 4,
        INDESIGN = 5,
        AUDITION = 6,
        CHARACTERANIMATOR = 7,
        FINALCUT = 8,
        CAPTUREONE = 9,
        CHROME = 10,
        PHOTOMECHANIC = 11,
        SPOTIFY = 12,
        ITUNES = 13,
        WINDOWSMEDIAPLAYER = 14,
        VLC = 15,
        KEYBOARD = 16,
        MIDI = 17,
        JOYSTICK = 18,
        LIGHTROOM_OLD = 19,
        FLSTUDIO = 20,
        CUSTOM_APP = 21,
        BLANK = 22,
    };
    Q_ENUM(ProfileType)

    enum ProfileCategory {
        // ALL to BETA must stay 0 to 7 without gaps, because getCategories() counts through them
        // and its list positions are these values.
        ALL = 0,
        PHOTO = 1,
        VIDEO = 2,
        AUDIO = 3,
        DESIGN = 4,
        RUNNING = 5,
        CUSTOM_CATEGORY = 6,
        BETA = 7,
        // Outside getCategoryCount(), so it is missing from getCategories() and getCategoryName()
        // returns an empty string for it.
        UNCATEGORIZED = 8,
    };
    Q_ENUM(ProfileCategory)

    enum DialogType : int { NORMAL = 0, INFO = 1, UPDATE = 2 };
    Q_ENUM(DialogType)

    enum NativePluginType : int { PPRO_PLUGIN = 0, AU_PLUGIN = 1, LR_PLUGIN = 2, CO9_PLUGIN = 3 };
    Q_ENUM(NativePluginType)

    enum AnalyticsEventType : int {
        SAVE_PROFILE = 0,
        LOAD_PROFILE = 1,
        QUICK_START_PROFILE_LOADED = 2,
        PROFILE_SWITCH = 3,
        NEW_PROFILE = 4,
        UPLOAD_PROFILE = 5,
        FIRMWARE_UPDATING = 6,
        NATIVE_PLUGIN_UPDATING = 7,
        SOFTWARE_UPDATING = 8,
        PREFERENCES_TOGGLING = 9,
        MODULE_DIALOG_SETTING = 10,
        HARDWARE_ID_FAIL = 11,
        MODULE_UUID_DUPLICATE = 12,
        CRASH_DETECTED = 13,
        CRASH_UPLOAD_FAILED = 14,
        HARDWARE_ERROR = 15,
        ISSUE_REPORT = 16,
        APP_STARTED = 17,
        // Has no display name: getEventTypeName() returns an empty string, as it does for
        // SYSTEM_INFO.
        FIRMWARE_ANALYTICS_INFO = 18,
        CORE_CONNECTED = 19,
        CORE_DISCONNECTED = 20,
        PRESET = 21,
        SETTINGS = 22,
        SENSITIVITY = 23,
        RANGE = 24,
        STEP = 25,
        EXTENSION_DISCONNECTED_CLICKED = 26,
        EXTENSION_INSTALLED = 27,
        EXTENSION_INSTALL_FAILED = 28,
        CORE_DETECTION_ERROR = 29,
        REMOTE_NOTIFICATION = 30,
        SYSTEM_INFO = 31,
        IN_APP_SURVEY_RESPONSE = 32,
        LAYOUT_UPDATED = 33,
        FEATURE_TOGGLING = 34,
        CUSTOM_APP_LOADED = 35,
        CUSTOM_APP_REMOVED = 36,
        INSTALL_WINDOWS_DRIVERS_COMPLETE = 37,
    };
    Q_ENUM(AnalyticsEventType)

    // User properties of the preference snapshot attached to some analytics events.
    enum AnalyticsDimensionType : int {
        // Numbering starts at 1, so a zero value matches no dimension and gets an empty name.
        LAUNCH_AT_STARTUP = 1,
        CLOSE_TO_MENU_BAR = 2,
        SHOW_MODULE_ANIMATIONS = 3,
        AUTO_PROFILE_SWITCHING = 4,
        SHOW_NOTIFICATIONS = 5,
        LINKED_APP_NAME = 6,
    };

    enum ReportType { FeatureRequest = 0, BugSubmission = 1, ProfileSubmission = 2, IssueReport = 3 };
    Q_ENUM(ReportType)

    enum DialSensitivity { NotSet = -1, DefaultSensitivity = 6 };
    Q_ENUM(DialSensitivity)

    enum FunctionStatus { Production = 0, Experimental = 1 };
    Q_ENUM(FunctionStatus)

    explicit QuorvelDefinitions(QObject* parent = nullptr);

    Q_INVOKABLE static int getCategoryCount();
    Q_INVOKABLE static QString getEventTypeName(QuorvelDefinitions::AnalyticsEventType type);
    Q_INVOKABLE static QString releaseNotesURL();
    // Takes a plain int, so a view can pass a list index directly; a number without a name gives
    // an empty string. The overload for ProfileCategory forwards here.
    Q_INVOKABLE static QString getCategoryName(int category);
    Q_INVOKABLE static QStringList getCategories();
    Q_INVOKABLE static bool isPublicBuild();

    static QString getCategoryName(ProfileCategory category);
    static ProfileCategory getCategoryByKey(const QString& key);
    static QString getHardwareErrorDescription(int code);
    static QString getDimensionName(AnalyticsDimensionType type);

    static qint64 uuidConvertToDecimal(const QString& uuid);
    // Returns 0 to 84, or -1 for a character outside the alphabet.
    static int getIndexFromBaseString(QChar c);
    // Needs no call beforehand, since getIndexFromBaseString() fills the map when it finds it
    // empty.
    static void populateBase85String();

    static const QString _b85alphabet;
    static QMap<QChar, int> _b85alphabetMap;
    static const QMap<int, QString> _categoryNames;
    static const QMap<QString, ProfileCategory> _categoryByKey;
};
