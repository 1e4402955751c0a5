/*
 * Holds the fixed tables that translate between the client's enums and the words on the wire.
 * Commands are looked up by enum to get the name to send, updates by received key to get their
 * kind, so the two maps run in opposite directions. They are filled during static initialisation,
 * so no static initialiser in another source file may rely on them.
 */
#include "servicelink/ServiceWire.h"

// A wire name can't be derived from its enumerator: LOAD_QUICKSTART_PROFILE is "loadQuickStart",
// without "Profile". A command without an entry would yield a null string from value().
const QMap<ServiceWire::Command, QString> ServiceWire::COMMAND_NAME = {
    {GET, QStringLiteral("get")},
    {RELOAD, QStringLiteral("reload")},
    {CORE_COMMAND, QStringLiteral("core")},
    {CONNECT_TO, QStringLiteral("connectTo")},
    {ASSIGN, QStringLiteral("assign")},
    {DISPATCH, QStringLiteral("dispatch")},
    {SEND_ANALYTICS, QStringLiteral("sendAnalytics")},
    {SCREEN_PACK_DATA, QStringLiteral("screenPackData")},
    {SET_APP_BUNDLE_PATHS, QStringLiteral("setAppBundlePaths")},
    {ACTUATION_SUBSCRIBE, QStringLiteral("actuationSubscribe")},
    {ACTUATION_UNSUBSCRIBE, QStringLiteral("actuationUnsubscribe")},
    {INSTALL_APP, QStringLiteral("installApp")},
    {FORCE_INSTALL_APP, QStringLiteral("forceInstallApp")},
    {SIGN_PACKAGE, QStringLiteral("signPackage")},
    {SAVE_PROFILE, QStringLiteral("saveProfile")},
    {LOAD_PROFILE, QStringLiteral("loadProfile")},
    {LOAD_QUICKSTART_PROFILE, QStringLiteral("loadQuickStart")},
    {SET_PROFILE_ICON, QStringLiteral("setProfileIcon")},
    {FEEDBACK, QStringLiteral("feedback")},
    {FIRMWARE_UPDATE, QStringLiteral("firmwareUpdate")},
    {INSTALL_WINDOWS_DRIVERS, QStringLiteral("installWindowsDrivers")},
    {EXIT, QStringLiteral("exit")},
};

// Keys match case-sensitively. Test that a key is present before using its kind: value() gives 0
// for an unknown key, which is CORE_UPDATE. A new kind must stay below 32, since
// ServiceUpdateRouter::bitOf shifts by it.
const QMap<QString, ServiceWire::Update> ServiceWire::UPDATE_KEY = {
    {QStringLiteral("core"), CORE_UPDATE},
    {QStringLiteral("profiles"), PROFILES},
    {QStringLiteral("profileqvp"), PROFILEQVP},
    {QStringLiteral("apps"), APPS},
    {QStringLiteral("app"), APP},
    {QStringLiteral("appInstalled"), APP_INSTALLED},
    {QStringLiteral("appNotInstalled"), APP_NOT_INSTALLED},
    {QStringLiteral("availableAppsUpdate"), AVAILABLE_APPS_UPDATE},
    {QStringLiteral("feedbackSent"), FEEDBACK_SENT},
    {QStringLiteral("preferences"), PREFERENCES},
    {QStringLiteral("preview"), PREVIEW},
    {QStringLiteral("notification"), NOTIFICATION},
    {QStringLiteral("firmwareInfo"), FIRMWARE_INFO},
    {QStringLiteral("firmwareUpdate"), FIRMWARE_UPDATE_STATUS},
    {QStringLiteral("animationUpdate"), ANIMATION_UPDATE},
    {QStringLiteral("installWindowsDriversExitCode"), INSTALL_WINDOWS_DRIVERS_EXIT_CODE},
};

const QString ServiceWire::TIMESTAMP_KEY = QStringLiteral("timestamp");
