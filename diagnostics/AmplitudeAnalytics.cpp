/*
 * Composes analytics events and user-property updates as JSON and hands them to the service client
 * in small portions from the event loop. A send method first takes a token from a rate limiter,
 * then fills a metric with facts gathered at construction plus the properties of its event type,
 * and queues it. A zero-interval timer drains that queue in order, so composing a request never
 * waits for the client. The clean-up flag closes the event methods, while requests already queued
 * still go out, at the latest in the destructor.
 */
#include "diagnostics/AmplitudeAnalytics.h"

#include "diagnostics/AnalyticsRunFacts.h"
#include "platform/OperatingSystem.h"
#include "servicelink/Brenix.h"
#include "shell/LogUtilities.h"
#include "shell/Logger.h"
#include "shell/MacUtilities.h"
#include "shell/OSUtilities.h"
#include "shell/QuorvelTranslations.h"
#include "shell/SessionBreadcrumbs.h"
#include "shell/UserPreferences.h"
#include "shell/VersionUtility.h"

#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLocale>
#include <QScreen>
#include <QSettings>

// Set by getInstance() on first use and reset by the destructor, so a later getInstance() call
// makes a new object instead of returning a dangling pointer.
AmplitudeAnalytics* AmplitudeAnalytics::_instance = nullptr;
const QString AmplitudeAnalytics::RELEASE_BRANCH = QStringLiteral("release-fabrane-for-sierra-4.1.12");

namespace {

// These two breadcrumbs bracket composing and queueing, not the transmission. A run that dies in
// between leaves the start text as its last state.
const QString kStartSending = QStringLiteral("Amplitude start sending");
const QString kFinishSending = QStringLiteral("Amplitude finish sending");
const QString kUserProperties = QStringLiteral("user_properties");
const QString kEventProperties = QStringLiteral("event_properties");
const QString kEventType = QStringLiteral("event_type");
const QString kCrashCountKey = QStringLiteral("crashCount");
const QString kDidNotEnter = QStringLiteral("Did not enter");
// Key under which a caller of sendUserProperties() must pass the firmware version; under another
// key the version is sent as an empty text.
const QString kFirmwareEntry = QStringLiteral("firmware_user_property");
// The updater records no installed firmware version of its own; its answer is always this text.
const QString kRecordedFirmwareVersion = QStringLiteral("0.0.0");

// User properties carry preferences as "On" and "Off", while the crash event's dimensions use
// "true" and "false". Both are texts, not JSON booleans, so swapping the helpers changes the
// reported values.
QString onOff(bool on)
{
    return on ? QStringLiteral("On") : QStringLiteral("Off");
}

QString trueFalse(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// The disconnection counters of one map into `properties`: per uuid (ascending) its first entry's
// type and count; sliders, dials and buttons as arrays, the core as one number (the last uuid wins).
void addDisconnections(const QVariantMap& counters, QJsonObject& properties)
{
    QJsonArray sliders;
    QJsonArray dials;
    QJsonArray buttons;
    for (auto it = counters.cbegin(); it != counters.cend(); ++it) {
        const QVariantMap entry = it.value().toMap();
        // An empty map has no first entry, so firstKey() and first() may be called only after this
        // check.
        if (entry.isEmpty())
            continue;
        // Keys are sorted, so an entry {"Button": 2, "Dial": 5} counts as Button 2 and its Dial
        // part is ignored.
        const QString type = entry.firstKey();
        const int count = entry.first().toInt();
        if (type == QLatin1String("Slider"))
            sliders.append(count);
        else if (type == QLatin1String("Dial"))
            dials.append(count);
        else if (type == QLatin1String("Button"))
            buttons.append(count);
        else if (type == QLatin1String("Core"))
            properties.insert(QStringLiteral("Core Disconnects"), count);
    }
    // Arrays hold counts without their uuids, and a type never met gets no key at all. Entries
    // Slider 3, Slider 1 and Dial 2 give "Slider Disconnects" [3, 1] and "Dial Disconnects" [2],
    // with no button key.
    if (!sliders.isEmpty())
        properties.insert(QStringLiteral("Slider Disconnects"), sliders);
    if (!dials.isEmpty())
        properties.insert(QStringLiteral("Dial Disconnects"), dials);
    if (!buttons.isEmpty())
        properties.insert(QStringLiteral("Button Disconnects"), buttons);
}

void addComponentVersions(QJsonObject& properties)
{
    const QVariantMap versions = VersionUtility::getAllVersionsAsQMap();
    for (auto it = versions.cbegin(); it != versions.cend(); ++it)
        properties.insert(it.key() + QStringLiteral(" Version"), it.value().toString());
}

// Inserting replaces an existing key, so a caller's user property named "screenResolution"
// overrides the measured one from buildMetric().
void addVariantMap(const QVariantMap& map, QJsonObject& object)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), QJsonValue::fromVariant(it.value()));
}

} // namespace

// The argument counts only in the call that creates the object: it becomes the Qt parent and so
// deletes the object with the application. Later calls ignore it.
AmplitudeAnalytics* AmplitudeAnalytics::getInstance(QApplication* app)
{
    if (!_instance)
        _instance = new AmplitudeAnalytics(app);
    return _instance;
}

AmplitudeAnalytics::AmplitudeAnalytics(QApplication* app)
    : QObject(app)
{
    // This value stands only when no application object was passed; otherwise the application's
    // own version replaces it.
    appVersion = VersionUtility::getAppVersionString();
    if (app)
        appVersion = QCoreApplication::applicationVersion();
    Logger::getStream() << Logger::INFO << "AmplitudeAnalytics enabled!" << Qt::endl;
    init_analytics();
    generateUserAgentEtc();

    // With interval 0 the timer fires once control is back in the event loop, so everything queued
    // by one handler is collected before the first hand-over.
    m_sendTimer.setSingleShot(true);
    m_sendTimer.setInterval(0);
    connect(&m_sendTimer, &QTimer::timeout, this, [this] { sendPending(SENDS_PER_TURN); });
    // admit() measures its refills on this clock, so it must be running before the first request;
    // elapsed() of a clock never started is undefined.
    m_budgetClock.start();
}

AmplitudeAnalytics::~AmplitudeAnalytics()
{
    // What was admitted still goes out, as far as a service client is left to carry it.
    cleanedUp = true;
    // The limit equals the queue length, so the loop empties the queue and does not start the
    // timer again on an object that is going away.
    sendPending(m_pending.size());
    if (_instance == this)
        _instance = nullptr;
}

bool AmplitudeAnalytics::isHardwareIdMissing(const QString& serialNumber)
{
    // Besides an empty text, exactly "0" counts as no serial number.
    return serialNumber.isEmpty() || serialNumber == QLatin1String("0");
}

void AmplitudeAnalytics::init_analytics()
{
    hardwareIdMissing = isHardwareIdMissing(OSUtilities::getUtilities()->m_macUtilities->getSerialNumber());
}

void AmplitudeAnalytics::generateUserAgentEtc()
{
    // The platform layer's facts, the same that the log states: a report must not claim a system
    // that this is not.
    osName = OperatingSystem::name();
    osVersion = OperatingSystem::version();
    // QScreen needs a GUI application, and even that can be without a screen; in both cases the
    // resolution keeps its initial value. Geometry is in device-independent pixels: a 2880 by 1800
    // panel at scale factor 2 is reported as "1440x900".
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect geometry = screen->geometry();
            screenResolution = QString::number(geometry.width()) + QLatin1Char('x') + QString::number(geometry.height());
        }
    }
    Logger::getStream() << Logger::INFO << "Screen Resolution:" << screenResolution << Qt::endl;
}

void AmplitudeAnalytics::reportMissingHardwareId()
{
    // The event type has no case of its own in addTypeProperties(), so "Failed" is sent as the
    // generic "Event Action", with empty label and screen name and the value 0.
    if (hardwareIdMissing)
        sendEvent(QuorvelDefinitions::HARDWARE_ID_FAIL, QStringLiteral("Failed"), QString(), QString(), 0, {});
}

// --- Composition --------------------------------------------------------------------------------

QJsonObject AmplitudeAnalytics::buildMetric() const
{
    // The time is that of composing, so waiting in the queue does not shift an event. The language
    // is brought to the form "en-us" from "en_US". User properties start with the screen
    // resolution; since QJsonObject is a value, senders take them out, extend them and must insert
    // them back.
    return QJsonObject{
        {QStringLiteral("time"), QDateTime::currentMSecsSinceEpoch()},
        {QStringLiteral("language"), QLocale::system().name().toLower().replace(QLatin1Char('_'), QLatin1Char('-'))},
        {QStringLiteral("ip"), QStringLiteral("$remote")},
        {QStringLiteral("os_name"), osName},
        {QStringLiteral("os_version"), osVersion},
        {QStringLiteral("app_version"), appVersion},
        {kUserProperties, QJsonObject{{QStringLiteral("screenResolution"), screenResolution}}},
    };
}

QJsonObject AmplitudeAnalytics::buildMetricUserProperty()
{
    // An update of user properties carries neither time nor event type, unlike the metric of an
    // event.
    return QJsonObject{{kUserProperties, QJsonObject()}};
}

QJsonObject AmplitudeAnalytics::buildRequest(RequestType type, const QJsonObject& metric)
{
    return QJsonObject{
        {QStringLiteral("reqType"),
         type == UpdateUserProperty ? QStringLiteral("UpdateUserProperty") : QStringLiteral("AnalyticsEvent")},
        {QStringLiteral("jsonEvent"), metric},
    };
}

// --- Hand-over and its bound ----------------------------------------------------------------------

bool AmplitudeAnalytics::admit()
{
    // A token bucket: each request costs one token, tokens come back one per refill interval, and
    // no more than BURST_LIMIT can be saved up. A true result has already spent the token, so call
    // this once per request and after every other reason to give up.
    const qint64 now = m_budgetClock.elapsed();
    const qint64 gained = (now - m_lastRefillMs) / REFILL_INTERVAL_MS;
    if (gained > 0) {
        // The sum is limited as a 64-bit number before it is narrowed, so a very long idle time
        // cannot overflow the int.
        m_tokens = int(qMin<qint64>(BURST_LIMIT, m_tokens + gained));
        // Only whole intervals are booked, so the remainder counts towards the next token: with an
        // interval of 1000 ms, 2500 ms give 2 tokens and leave 500 ms. A full bucket moves the
        // mark to now, because time spent full earns nothing.
        m_lastRefillMs = m_tokens == BURST_LIMIT ? now : m_lastRefillMs + gained * REFILL_INTERVAL_MS;
    }
    if (m_tokens > 0) {
        --m_tokens;
        // The first request admitted after a shortage reports how many were lost and starts the
        // count afresh.
        if (m_dropped > 0) {
            Logger::getStream() << Logger::WARNING << "AmplitudeAnalytics: " << m_dropped
                                << " requests over the rate limit were not sent" << Qt::endl;
            m_dropped = 0;
        }
        return true;
    }
    // Only the first drop of a shortage is logged here; the following ones are just counted, which
    // keeps a flood of events from flooding the log too.
    if (m_dropped++ == 0)
        Logger::getStream() << Logger::WARNING << "AmplitudeAnalytics: rate limit reached, requests are dropped"
                            << Qt::endl;
    return false;
}

void AmplitudeAnalytics::sendMetric(RequestType type, QJsonObject metric)
{
    m_pending.append(buildRequest(type, metric));
    if (!m_sendTimer.isActive())
        m_sendTimer.start();
}

void AmplitudeAnalytics::sendPending(int limit)
{
    // The service client carries the requests; none is ever created for them (its sockets are the
    // start-up's business, and during the clean-up it is on its way out). The entry point creates it
    // before the event loop, so requests made earlier find it here; without one they are dropped.
    Brenix* brenix = Brenix::_instance;
    int sent = 0;
    // Requests leave in the order they were queued. Those dropped for want of a client count
    // towards the limit as well, so a turn is bounded either way.
    while (!m_pending.isEmpty() && sent < limit) {
        const QJsonObject request = m_pending.takeFirst();
        if (brenix)
            brenix->sendAnalytics(request);
        ++sent;
    }
    // The rest waits for another turn of the event loop, so a long queue does not block the GUI:
    // with a limit of 10, 25 requests go out as 10, 10 and 5.
    if (!m_pending.isEmpty())
        m_sendTimer.start();
}

void AmplitudeAnalytics::cleanUp()
{
    // The queue is left alone: the timer keeps draining it while the event loop runs, and the
    // destructor sends what remains.
    cleanedUp = true;
}

// --- Events -------------------------------------------------------------------------------------

void AmplitudeAnalytics::sendEvent(QuorvelDefinitions::AnalyticsEventType type, const QVariantMap& eventProperties,
                                   const QVariantMap& userProperties)
{
    // The flag is tested first, so an event refused after the clean-up spends no token.
    if (cleanedUp || !admit())
        return;
    SessionBreadcrumbs::setLastState(kStartSending);
    QJsonObject metric = buildMetric();
    metric.insert(kEventType, QuorvelDefinitions::getEventTypeName(type));
    QJsonObject events;
    addVariantMap(eventProperties, events);
    QJsonObject users = metric.value(kUserProperties).toObject();
    addVariantMap(userProperties, users);
    metric.insert(kEventProperties, events);
    metric.insert(kUserProperties, users);
    // Receivers get the merged maps, screen resolution included. At this point the request is not
    // even queued, so the signal does not mean that anything reached the service.
    emit eventSent(type, events.toVariantMap(), users.toVariantMap());
    sendMetric(AnalyticsEvent, metric);
    SessionBreadcrumbs::setLastState(kFinishSending);
}

void AmplitudeAnalytics::sendEventObject(int eventType, QVariantMap eventProperties, QVariantMap userProperties)
{
    sendEvent(static_cast<QuorvelDefinitions::AnalyticsEventType>(eventType), eventProperties, userProperties);
}

void AmplitudeAnalytics::sendEvent(int eventType, QString eventAction, QString eventLabel, QString screenName,
                                   int eventValue)
{
    // Passes an empty dimension map, so the event carries just the properties that
    // addTypeProperties() gives its type.
    sendEvent(static_cast<QuorvelDefinitions::AnalyticsEventType>(eventType), eventAction, eventLabel, screenName,
              eventValue, {});
}

void AmplitudeAnalytics::sendEvent(QuorvelDefinitions::AnalyticsEventType type, QString eventAction,
                                   QString eventLabel, QString screenName, int eventValue,
                                   QMap<QuorvelDefinitions::AnalyticsDimensionType, QString> customDimensions)
{
    // After the clean-up nothing is recorded either: a breadcrumb of an event that is never sent
    // would name the wrong last step of a run that then crashes.
    if (cleanedUp || !admit())
        return;
    SessionBreadcrumbs::setLastState(kStartSending);

    QJsonObject metric = buildMetric();
    QJsonObject users = metric.value(kUserProperties).toObject();
    QJsonObject events;
    metric.insert(kEventType, QuorvelDefinitions::getEventTypeName(type));
    addTypeProperties(type, eventAction, eventLabel, screenName, eventValue, events, users);
    // Dimensions come after the type's own properties and win over them: for a crash event, a
    // caller's LAUNCH_AT_STARTUP replaces the "Launch At Startup" value read from the preferences.
    for (auto it = customDimensions.cbegin(); it != customDimensions.cend(); ++it)
        events.insert(customDimensionString(it.key()), it.value());
    metric.insert(kUserProperties, users);
    metric.insert(kEventProperties, events);
    emit eventSent(type, events.toVariantMap(), users.toVariantMap());
    sendMetric(AnalyticsEvent, metric);

    SessionBreadcrumbs::setLastState(kFinishSending);
}

// The four generic arguments change their meaning with the type, so a caller must follow the
// layout of its case here. `events` describes this one occurrence and `users` the user. `users`
// already holds the screen resolution, so cases add to it and never reset it.
void AmplitudeAnalytics::addTypeProperties(QuorvelDefinitions::AnalyticsEventType type, const QString& eventAction,
                                           const QString& eventLabel, const QString& screenName, int eventValue,
                                           QJsonObject& events, QJsonObject& users) const
{
    switch (type) {
    case QuorvelDefinitions::QUICK_START_PROFILE_LOADED:
        events.insert(QStringLiteral("Preset Path"), eventAction);
        events.insert(QStringLiteral("Preset Name"), presetName(eventAction));
        events.insert(QStringLiteral("Preset Kit Type"), eventLabel);
        events.insert(QStringLiteral("Preset Profile Type"), screenName);
        events.insert(QStringLiteral("In New Tab"), eventValue != 0);
        return;
    case QuorvelDefinitions::FIRMWARE_UPDATING: {
        events.insert(QStringLiteral("Action"), eventAction);
        events.insert(QStringLiteral("Version"), eventLabel);
        VersionUtility::VersionNumber shipped;
        VersionUtility::getXmlFirmwareVersion(&shipped);
        // The versions are compared as texts, so the label must have versionToString()'s format to
        // count as the shipped one. The key is present only when they differ; its absence stands
        // for the shipped firmware.
        if (VersionUtility::versionToString(shipped) != eventLabel)
            events.insert(QStringLiteral("Custom Firmware Installation"), true);
        // The user's firmware version changes only on success, in whatever letter case it is
        // spelled; other actions leave the user properties untouched.
        if (eventAction.compare(QLatin1String("Success"), Qt::CaseInsensitive) == 0) {
            users.insert(QStringLiteral("Firmware Version"), eventLabel);
            users.insert(QStringLiteral("Custom Firmware Installed"), eventLabel != kRecordedFirmwareVersion);
        }
        return;
    }
    case QuorvelDefinitions::SOFTWARE_UPDATING: {
        events.insert(QStringLiteral("Action"), eventAction);
        events.insert(QStringLiteral("Version"), eventLabel);
        addComponentVersions(users);
        UserPreferences* preferences = UserPreferences::getInstance();
        users.insert(QStringLiteral("Launch at startup"), onOff(preferences->isRunAtLoad()));
        users.insert(QStringLiteral("Close to menubar/systray"), onOff(preferences->isCloseToTray()));
        users.insert(QStringLiteral("Show notifications"), onOff(preferences->isShowNotifications()));
        users.insert(QStringLiteral("Show module animations"), onOff(preferences->showAnimations()));
        users.insert(QStringLiteral("App switcher"), onOff(preferences->isAppListening()));
        users.insert(QStringLiteral("Skip profiles of other apps"),
                     onOff(AnalyticsRunFacts::current().profileSkipMode()));
        users.insert(QStringLiteral("App Language"), QuorvelTranslations::getInstance()->getCurrentLanguage());
        users.insert(QStringLiteral("Release Branch"), RELEASE_BRANCH);
        return;
    }
    case QuorvelDefinitions::CRASH_DETECTED: {
        // This run's last state was already overwritten by the sending breadcrumb, so the crashed
        // run's state has to come from the separate previousState.
        events.insert(QStringLiteral("Last State"), SessionBreadcrumbs::previousState);
        events.insert(QStringLiteral("Logs Address"), LogUtilities::getAwsCrashLogsUrl());
        events.insert(QStringLiteral("Diagnostic File Present"), LogUtilities::isDiagFileExists());
        events.insert(QStringLiteral("Reason From User"), eventAction.isEmpty() ? kDidNotEnter : eventAction);
        events.insert(QStringLiteral("Description"), eventLabel.isEmpty() ? kDidNotEnter : eventLabel);
        events.insert(QStringLiteral("App Closing Started"),
                      AnalyticsRunFacts::current().appClosingStartedPrevSession());
        events.insert(QStringLiteral("Last Session Time"), SessionBreadcrumbs::previousSessionTime / 60000);
        // A missing counter is reported as 0.
        users.insert(QStringLiteral("Lifetime Crash Count"), QSettings().value(kCrashCountKey, 0).toInt());
        users.insert(QStringLiteral("Crash Folders Directory"), LogUtilities::getAwsUserFolderUrl());
        UserPreferences* preferences = UserPreferences::getInstance();
        events.insert(customDimensionString(QuorvelDefinitions::LAUNCH_AT_STARTUP),
                      trueFalse(preferences->isRunAtLoad()));
        events.insert(customDimensionString(QuorvelDefinitions::CLOSE_TO_MENU_BAR),
                      trueFalse(preferences->isCloseToTray()));
        events.insert(customDimensionString(QuorvelDefinitions::SHOW_MODULE_ANIMATIONS),
                      trueFalse(preferences->showAnimations()));
        events.insert(customDimensionString(QuorvelDefinitions::AUTO_PROFILE_SWITCHING),
                      trueFalse(preferences->isAppListening()));
        events.insert(customDimensionString(QuorvelDefinitions::SHOW_NOTIFICATIONS),
                      trueFalse(preferences->isShowNotifications()));
        return;
    }
    case QuorvelDefinitions::CRASH_UPLOAD_FAILED:
        events.insert(QStringLiteral("Reason"), eventAction);
        return;
    case QuorvelDefinitions::HARDWARE_ERROR: {
        events.insert(QStringLiteral("err_id"), eventAction);
        events.insert(QStringLiteral("info"), eventLabel);
        bool isNumber = false;
        const int code = eventAction.toInt(&isNumber);
        // An action that is no number is described as code 0, while "err_id" keeps the original
        // text: "17" is looked up as 17, "E17" as 0.
        events.insert(QStringLiteral("Description"), QuorvelDefinitions::getHardwareErrorDescription(isNumber ? code : 0));
        return;
    }
    case QuorvelDefinitions::APP_STARTED:
        events.insert(QStringLiteral("Last Session Time"), SessionBreadcrumbs::previousSessionTime / 60000);
        users.insert(QStringLiteral("Enabled Features"), eventAction);
        // Both calls produce the same key names; only the target object tells lifetime counts
        // (user) from those of the last session (event).
        addDisconnections(AnalyticsRunFacts::current().moduleDisconnectionsLifetime(), users);
        addDisconnections(AnalyticsRunFacts::current().moduleDisconnectionsLastSession(), events);
        return;
    case QuorvelDefinitions::CORE_CONNECTED:
    case QuorvelDefinitions::CORE_DISCONNECTED:
        events.insert(QStringLiteral("Modules Connected"), eventAction);
        return;
    case QuorvelDefinitions::EXTENSION_DISCONNECTED_CLICKED:
        events.insert(QStringLiteral("Profile Type"), eventAction);
        return;
    case QuorvelDefinitions::EXTENSION_INSTALLED:
    case QuorvelDefinitions::EXTENSION_INSTALL_FAILED:
        // The colons belong to the keys as sent, so removing them would start new properties
        // beside the existing ones.
        events.insert(QStringLiteral("Adobe Application:"), eventAction);
        events.insert(QStringLiteral("Result:"), eventLabel);
        return;
    // The empty case is needed: without it the default branch would add its four generic
    // properties.
    case QuorvelDefinitions::CORE_DETECTION_ERROR:
        return;
    case QuorvelDefinitions::REMOTE_NOTIFICATION:
        events.insert(QStringLiteral("Action"), eventAction);
        events.insert(QStringLiteral("Title"), eventLabel);
        events.insert(QStringLiteral("URL"), screenName);
        events.insert(QStringLiteral("ID"), eventValue);
        return;
    default:
        events.insert(QStringLiteral("Event Action"), eventAction);
        events.insert(QStringLiteral("Event Label"), eventLabel);
        events.insert(QStringLiteral("Screen Name"), screenName);
        events.insert(QStringLiteral("Event Value"), eventValue);
        return;
    }
}

QString AmplitudeAnalytics::customDimensionString(QuorvelDefinitions::AnalyticsDimensionType type)
{
    switch (type) {
    case QuorvelDefinitions::LAUNCH_AT_STARTUP:
        return QStringLiteral("Launch At Startup");
    case QuorvelDefinitions::CLOSE_TO_MENU_BAR:
        return QStringLiteral("Close To Menu Bar");
    case QuorvelDefinitions::SHOW_MODULE_ANIMATIONS:
        return QStringLiteral("Show Module Animations");
    case QuorvelDefinitions::AUTO_PROFILE_SWITCHING:
        return QStringLiteral("Auto Profile Switching");
    case QuorvelDefinitions::SHOW_NOTIFICATIONS:
        return QStringLiteral("Show Notifications");
    case QuorvelDefinitions::LINKED_APP_NAME:
        return QStringLiteral("Linked App Name");
    }
    return QString();
}

QString AmplitudeAnalytics::presetName(const QString& eventAction)
{
    // Takes the file name up to its first dot: "kits/photo/Basic.v2.profile" gives "Basic".
    // Splitting keeps empty parts, so even an empty path yields one element for last() and
    // first().
    return eventAction.split(QLatin1Char('/')).last().split(QLatin1Char('.')).first();
}

qint64 AmplitudeAnalytics::moduleNumber(const QString& uuid)
{
    return QuorvelDefinitions::uuidConvertToDecimal(uuid.trimmed());
}

// --- Identification, modules and user information -------------------------------------------------

QJsonArray AmplitudeAnalytics::moduleNumbers(const QSet<QString>& uuids) const
{
    QJsonArray numbers;
    for (const QString& uuid : uuids) {
        // A QSet has no defined order, so which numbers survive the cap, and in what sequence, can
        // differ between calls.
        if (numbers.size() == MAX_MODULE_NUMBERS)
            break;
        numbers.append(moduleNumber(uuid));
    }
    return numbers;
}

void AmplitudeAnalytics::sendUserProperties(QuorvelDefinitions::AnalyticsEventType type,
                                            const QMap<QString, QString>& properties)
{
    if (!admit())
        return;
    QJsonObject metric = buildMetricUserProperty();
    QJsonObject users;
    if (type == QuorvelDefinitions::SYSTEM_INFO) {
        // System information is passed on with the caller's own keys, whereas firmware information
        // is reduced to the single "Firmware Version" property.
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            users.insert(it.key(), it.value());
        Logger::getStream() << "AmplitudeAnalytics sending identification call with system information" << Qt::endl;
    } else if (type == QuorvelDefinitions::FIRMWARE_ANALYTICS_INFO) {
        const QString version = properties.value(kFirmwareEntry);
        users.insert(QStringLiteral("Firmware Version"), version);
        Logger::getStream() << "AmplitudeAnalytics sending identification call with Firmware Version: " << version
                            << Qt::endl;
    }
    metric.insert(kUserProperties, users);
    sendMetric(UpdateUserProperty, metric);
}

// Like the duplicate report and the user information below, this bypasses sendEvent(): no
// eventSent signal is emitted and no breadcrumb is set.
void AmplitudeAnalytics::sendModuleUuids(QSet<QString> uuids)
{
    // An empty set returns before admit(), so it costs no token.
    if (uuids.isEmpty() || !admit())
        return;
    QJsonObject metric = buildMetric();
    QJsonObject users = metric.value(kUserProperties).toObject();
    metric.insert(kEventType, QStringLiteral("Module Added"));
    users.insert(QStringLiteral("Module UUIDs List"), moduleNumbers(uuids));
    metric.insert(kUserProperties, users);
    sendMetric(AnalyticsEvent, metric);
}

void AmplitudeAnalytics::sendDuplicateModuleUuids(QSet<QString> duplicates, QString duplicate)
{
    if (duplicates.isEmpty() || !admit())
        return;
    QJsonObject metric = buildMetric();
    QJsonObject users = metric.value(kUserProperties).toObject();
    metric.insert(kEventType, QStringLiteral("Duplicate Module UUID"));
    users.insert(QStringLiteral("Duplicate Module UUIDs List"), moduleNumbers(duplicates));
    metric.insert(kUserProperties, users);
    // The uuid that triggered the report travels separately, so it arrives even if the cap cut it
    // from the list.
    metric.insert(kEventProperties, QJsonObject{{QStringLiteral("Duplicate UUID"), moduleNumber(duplicate)}});
    sendMetric(AnalyticsEvent, metric);
}

void AmplitudeAnalytics::sendUserInfo(QString name, QString email, QString store, QString otherStore)
{
    if (!admit())
        return;
    QJsonObject metric = buildMetric();
    QJsonObject users = metric.value(kUserProperties).toObject();
    metric.insert(kEventType, QStringLiteral("User Information"));
    users.insert(QStringLiteral("Name"), name);
    users.insert(QStringLiteral("E-mail"), email);
    users.insert(QStringLiteral("Store"), store);
    // Only this field is left out when empty; name, e-mail and store are sent even as empty texts.
    if (!otherStore.isEmpty())
        users.insert(QStringLiteral("Other Store"), otherStore);
    addComponentVersions(users);
    metric.insert(kUserProperties, users);
    sendMetric(AnalyticsEvent, metric);
}
