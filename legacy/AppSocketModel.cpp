/*
 * Turns a host application's raw replies and connection events into Qt signals, and remembers
 * which module last ran a function. executeFunction() stores that module's uuid, readData() sends
 * each reply out with it through the model's own readDataReceived signal, and handleReadData()
 * sorts the reply by its leading text into a result, a history or a context. Two flags hold the
 * extension and native connection states, and a stored per-application setting decides whether a
 * context is announced at once or just remembered. A table of numeric ranges is expanded once into
 * string maps that the models share.
 */
#include "legacy/AppSocketModel.h"

#include "servicelink/Brenix.h"
#include "servicelink/QuorvelData.h"
#include "shell/Logger.h"
#include "shell/SessionBreadcrumbs.h"

#include <QSettings>

namespace {

// The reply prefixes are compared byte for byte, so the trailing space or newline is part of the
// match.
const QByteArray kResultPrefix = QByteArrayLiteral("evalScript result: ");
const QByteArray kUndefined = QByteArrayLiteral("undefined");
const QByteArray kHistoryPrefix = QByteArrayLiteral("historyevents:\n");
const QByteArray kContextPrefix = QByteArrayLiteral("Context: ");
const QString kAutoContextSwitchingGroup = QStringLiteral("autoContextSwitching");

// One numeric range preset; a null bound is a key the preset does not have. Every preset also
// carries "legacy" = "true".
struct RangePresetRow
{
    // The field order is the column order of the table below. Its rows are positional and the
    // fields share one type, so swapping two fields compiles but exchanges their bounds. Row 4
    // reads as max 100, min -100, defaultMax 100, defaultMin -100, trueMax 300, trueMin -300.
    const char* max;
    const char* min;
    const char* defaultMax;
    const char* defaultMin;
    const char* trueMax;
    const char* trueMin;
};

// The presets in their numbered order (1 to 43). Values are kept as the exact decimal texts.
const RangePresetRow kRangePresets[AppSocketModel::RANGE_PRESET_COUNT] = {
    /*  1 */ {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    /*  2 */ {"100", "-100", "100", "-100", "100", "-100"},
    /*  3 */ {"100", "-100", "100", "-100", "150", "-150"},
    /*  4 */ {"100", "-100", "100", "-100", "300", "-300"},
    /*  5 */ {"1", "0", "1", "0", "1", "0"},
    /*  6 */ {"5000", "1", "5000", "1", "5000", "1"},
    /*  7 */ {"100", "0", "100", "0", "100", "0"},
    /*  8 */ {"100", "0", nullptr, nullptr, nullptr, nullptr},
    /*  9 */ {"100", "0", "100", "0", "1000", "0"},
    /* 10 */ {"255", "0", "255", "0", "255", "0"},
    /* 11 */ {"255", "0", nullptr, nullptr, nullptr, nullptr},
    /* 12 */ {"360", "0", "360", "0", "360", "0"},
    /* 13 */ {"360", "-360", "360", "-360", "360", "-360"},
    /* 14 */ {"5", "0", "5", "0", "5", "0"},
    /* 15 */ {"5", "-5", "5", "-5", "7", "-7"},
    /* 16 */ {"200", "0", "200", "0", "200", "0"},
    /* 17 */ {"200", "0", "200", "0", "300", "0"},
    /* 18 */ {"200", "0", "200", "0", "10000", "0"},
    /* 19 */ {"3", "-3", "3", "-3", "5", "-5"},
    /* 20 */ {"200", "0", "200", "0", "800", "0"},
    /* 21 */ {"1000", "100", "1000", "100", "1000", "100"},
    /* 22 */ {"10000", "100", "10000", "100", "10000", "100"},
    /* 23 */ {"20", "-20", "20", "-20", "20", "-20"},
    /* 24 */ {"10", "0.1", "10", "0.1", "10", "0.1"},
    /* 25 */ {"180", "-180", "180", "-180", "180", "-180"},
    /* 26 */ {"89", "-89", "89", "-89", "89", "-89"},
    /* 27 */ {"1000", "1", "1000", "1", "1000", "1"},
    /* 28 */ {"1296", "0.01", "1296", "0.01", "1296", "0.01"},
    /* 29 */ {"1296", "1", "1296", "1", "1296", "1"},
    /* 30 */ {"3200", "0.06", "800", "5", "3200", "0.06"},
    /* 31 */ {"30000", "1", "30000", "1", "30000", "1"},
    /* 32 */ {"10800", "5", "10800", "5", "10800", "0"},
    /* 33 */ {"12", "-12", "12", "-12", "24", "-192"},
    /* 34 */ {"100000", "-100000", "100000", "-100000", "10000000", "-10000000"},
    /* 35 */ {"1600", "1.5", "1600", "1.5", "6400", "1.5"},
    /* 36 */ {"1000", "3.13", "1000", "3.13", "64000", "3.13"},
    /* 37 */ {"30", "0", "30", "0", "1000", "0"},
    /* 38 */ {"500", "25", "500", "25", "500", "25"},
    /* 39 */ {"100", "-50", "100", "-50", "100", "-50"},
    /* 40 */ {"5", "-5", "5", "-5", "20", "-20"},
    /* 41 */ {"100", "1", "100", "1", "100", "1"},
    /* 42 */ {"200", "1", "200", "1", "200", "1"},
    /* 43 */ {"100", "0", "100", "0", "150", "0"},
};

// Built once per process; every model holds an implicitly shared copy.
const QVector<QMap<QString, QString>>& builtInRangePresets()
{
    static const QVector<QMap<QString, QString>> presets = [] {
        QVector<QMap<QString, QString>> result;
        result.reserve(AppSocketModel::RANGE_PRESET_COUNT);
        // Runs over the declared array size, not the rows written out: a row left out at the end
        // would be filled with null pointers and give a preset holding just "legacy", as row 1
        // does.
        for (const RangePresetRow& row : kRangePresets) {
            QMap<QString, QString> preset;
            preset.insert(QStringLiteral("legacy"), QStringLiteral("true"));
            const std::pair<const char*, const char*> bounds[] = {
                {"max", row.max},         {"min", row.min},         {"defaultMax", row.defaultMax},
                {"defaultMin", row.defaultMin}, {"trueMax", row.trueMax}, {"trueMin", row.trueMin}};
            for (const auto& bound : bounds) {
                // A missing bound leaves its key out instead of storing an empty string, so
                // contains() tells the two cases apart. Row 8 ends up with three keys: "legacy",
                // "max" and "min".
                if (bound.second)
                    preset.insert(QString::fromLatin1(bound.first), QString::fromLatin1(bound.second));
            }
            result.append(preset);
        }
        return result;
    }();
    return presets;
}

// The reply as text: the bytes up to the first NUL, read as UTF-8.
QString decodedReply(const QByteArray& data)
{
    // indexOf() gives -1 when there is no NUL, and then the whole array is read. The bytes
    // "abc\0xyz" give "abc".
    const int end = data.indexOf('\0');
    return QString::fromUtf8(data.constData(), end < 0 ? data.size() : end);
}

} // namespace

// Each parameter has a default, so AppFunction() is the empty record that findFunction() returns
// on a miss: no module types, an empty key and sensitivity 9.
AppSocketModel::AppFunction::AppFunction(const QList<QuorvelDefinitions::ModuleType>& moduleTypes, const QString& key,
                                         const QString& label, const QString& shortLabel, const QString& presetLabel,
                                         const QMap<QString, QString>& rangeMap, const QString& info, int sensitivity,
                                         const QJsonObject& extraJson, const QString& extraText1,
                                         const QString& extraText2, const QString& extraText3, int extraNumber,
                                         const QString& extraText4)
    : moduleTypes(moduleTypes)
    , key(key)
    , label(label)
    , shortLabel(shortLabel)
    , presetLabel(presetLabel)
    , rangeMap(rangeMap)
    , info(info)
    , sensitivity(sensitivity)
    , extraJson(extraJson)
    , extraText1(extraText1)
    , extraText2(extraText2)
    , extraText3(extraText3)
    , extraNumber(extraNumber)
    , extraText4(extraText4)
{
}

AppSocketModel::AppSocketModel(QObject* parent)
    : QObject(parent)
{
    // The connection and context signals carry the profile kind to queued receivers and spies.
    qRegisterMetaType<QuorvelDefinitions::ProfileType>("QuorvelDefinitions::ProfileType");
    // The model listens to its own signal, and the slot is virtual, so a subclass's override of
    // handleReadData() receives the replies without connecting again. Sender and receiver are the
    // same object, so a call from the model's own thread runs the slot directly.
    connect(this, SIGNAL(readDataReceived(QString, QByteArray)), this, SLOT(handleReadData(QString, QByteArray)));
    m_rangePresets = builtInRangePresets();
}

AppSocketModel::~AppSocketModel()
{
    // disconnect() returns false when it finds no matching connection, so code that has already
    // cut this one causes the log entry below.
    if (!disconnect(this, SIGNAL(readDataReceived(QString, QByteArray)), this,
                    SLOT(handleReadData(QString, QByteArray)))) {
        Logger::getStream() << Logger::CRITICAL
                            << "ERROR - AppSocketModel::~AppSocketModel - COULD NOT DISCONNECT THE handleReadData SLOT"
                            << Qt::endl;
    }
}

bool AppSocketModel::executeFunction(const QuorvelData& data, const AppSocketModel::AppFunction& function, int value)
{
    Q_UNUSED(function)
    Q_UNUSED(value)
    // A record whose address names no module of the live layout leaves an empty uuid: replies to it
    // then belong to no module.
    m_lastExecutedUuid = data.fromUUID();
    return true;
}

QString AppSocketModel::profileNameForContext(const QString& context) const
{
    Q_UNUSED(context)
    return QString();
}

QString AppSocketModel::appName() const
{
    return m_appName;
}

QString AppSocketModel::appId() const
{
    return m_appId;
}

// This answer gates two places: handleReadData() ignores context replies while it is false, and
// autoContextSwitchingEnabled() resets a stored true. A subclass that follows contexts has to
// override it.
bool AppSocketModel::supportsAutoContextSwitching() const
{
    return false;
}

QString AppSocketModel::autoProfileSwitchingCaveat() const
{
    return QString();
}

QString AppSocketModel::functionHelpText(const AppSocketModel::AppFunction& function) const
{
    return function.info;
}

void AppSocketModel::refreshFunctions()
{
}

void AppSocketModel::startConnecting()
{
    Logger::getStream() << Logger::INFO << "AppSocketModel::startConnecting: Started trying to connect to "
                        << m_appName << Qt::endl;
    // The service is addressed by m_appId, while log lines and the setting use m_appName. No
    // connection flag changes here; that waits for the connection slots.
    Brenix::getInstance()->startConnecting(m_appId);
    emit startedConnecting();
}

void AppSocketModel::stopConnecting()
{
    Logger::getStream() << Logger::INFO << "AppSocketModel::stopConnecting: Disconnected from " << m_appName
                        << Qt::endl;
}

void AppSocketModel::stopTryingToConnect()
{
    Logger::getStream() << Logger::INFO << "AppSocketModel::stopTryingToConnect: Stopped trying to connect to "
                        << m_appName << Qt::endl;
    emit stoppedConnecting();
}

QList<AppSocketModel::AppFunction> AppSocketModel::getFunctionModelOfType(QuorvelDefinitions::ModuleType type) const
{
    QList<AppFunction> result;
    for (const AppFunction& function : m_functions) {
        for (QuorvelDefinitions::ModuleType moduleType : function.moduleTypes) {
            if (moduleType == type)
                result.append(function);
        }
    }
    return result;
}

// A hit contains `type` in its moduleTypes, while the record returned on a miss has an empty list
// there, which tells the two apart even for a function with an empty key.
AppSocketModel::AppFunction AppSocketModel::findFunction(const QString& key, QuorvelDefinitions::ModuleType type) const
{
    for (const AppFunction& function : m_functions) {
        if (function.key == key && function.moduleTypes.contains(type))
            return function;
    }
    return AppFunction();
}

// Must name the same entry that setAutoContextSwitchingEnabled() reaches through beginGroup(). For
// an m_appName of "Foo" both arrive at "autoContextSwitching/Foo".
QString AppSocketModel::autoContextSwitchingKey() const
{
    return kAutoContextSwitchingGroup + QLatin1Char('/') + m_appName;
}

// Although const, this getter can write to the settings. It does so just when an unsupported model
// finds a stored true; a missing entry reads as false and is not created.
bool AppSocketModel::autoContextSwitchingEnabled() const
{
    QSettings settings;
    const QString key = autoContextSwitchingKey();
    // A model that cannot follow contexts never keeps the feature on, whatever an older run stored.
    if (!supportsAutoContextSwitching() && settings.value(key, false).toBool())
        settings.setValue(key, false);
    return settings.value(key, false).toBool();
}

void AppSocketModel::setAutoContextSwitchingEnabled(bool value)
{
    {
        QSettings settings;
        settings.beginGroup(kAutoContextSwitchingGroup);
        // A missing entry is written even when `value` is false, so the choice becomes explicit;
        // an equal stored value is not rewritten.
        if (!settings.contains(m_appName) || settings.value(m_appName).toBool() != value)
            settings.setValue(m_appName, value);
        settings.endGroup();
    }
    // Sent on each call, changed or not, and after the settings object has gone out of scope, so a
    // listener that reads the setting finds the store already done.
    emit autoContextSwitchingEnabledChanged(value);
    // Catches up on a context that arrived while the setting was off. If "Context: Edit" came in
    // then, m_context holds "Edit" without any signal, and switching on announces it here.
    if (value && !m_context.isEmpty())
        emit contextChanged(m_profileType, m_context, profileNameForContext(m_context));
}

// The uuid is taken when the reply arrives, not when the function was started, so a reply is
// credited to the module that executed last by then.
void AppSocketModel::readData(const QByteArray& data)
{
    emit readDataReceived(m_lastExecutedUuid, data);
}

void AppSocketModel::handleReadData(const QString& lastExecutedUuid, const QByteArray& data)
{
    // A result that ends in "undefined" fails this test, matches neither of the other prefixes and
    // is dropped without a signal.
    if (data.startsWith(kResultPrefix) && !data.endsWith(kUndefined)) {
        QString result = decodedReply(data);
        result.remove(QString::fromLatin1(kResultPrefix));
        // Tests again after decoding, because the text may have been cut at a NUL. The bytes
        // "evalScript result: undefined\0" do not end in "undefined", but their decoded text does.
        if (!result.isEmpty() && result != QLatin1String(kUndefined))
            emit resultReceived(lastExecutedUuid, result);
        return;
    }
    if (data.startsWith(kHistoryPrefix)) {
        QString history = decodedReply(data);
        history.remove(QString::fromLatin1(kHistoryPrefix));
        // Trimming removes the line break at the end, while blank lines in between stay as empty
        // entries so that positions are kept: "Open\n\nCrop\n" gives "Open", "" and "Crop". A
        // history without text gives a list of one empty string, not an empty list.
        emit historyReceived(history.trimmed().split(QLatin1Char('\n'), Qt::KeepEmptyParts));
        return;
    }
    if (supportsAutoContextSwitching() && data.startsWith(kContextPrefix)) {
        QString context = decodedReply(data);
        context.remove(QString::fromLatin1(kContextPrefix));
        // Stored before the setting is checked, because setAutoContextSwitchingEnabled() relies on
        // the latest context being there when the feature is turned on.
        m_context = context.trimmed();
        if (autoContextSwitchingEnabled())
            emit contextChanged(m_profileType, m_context, profileNameForContext(m_context));
    }
}

void AppSocketModel::handleConnected()
{
    Logger::getStream() << Logger::INFO << "AppSocketModel::handleConnected : appName = " << m_appName << Qt::endl;
    SessionBreadcrumbs::setLastState(QStringLiteral("extension connected"));
    m_connected = true;
    // A connected extension also counts as a native connection. Both flags are set before the
    // signal so that listeners querying the model see the new state.
    m_nativeConnected = true;
    emit connectedChanged(true, m_profileType);
}

void AppSocketModel::handleDisconnected()
{
    Logger::getStream() << Logger::INFO << "AppSocketModel::handleDisconnected - " << m_appName << Qt::endl;
    SessionBreadcrumbs::setLastState(QStringLiteral("extension disconnected"));
    // Clears the extension flag alone; isNativeConnected() keeps its value, and a later native
    // connection is not announced until the extension is back.
    m_connected = false;
    emit connectedChanged(false, m_profileType);
}

void AppSocketModel::handleNativeConnected()
{
    Logger::getStream() << Logger::INFO << "AppSocketModel::handleNativeConnected : peerAddress = appName = "
                        << m_appName << Qt::endl;
    m_nativeConnected = true;
    // The native side alone is not announced as connected; the extension must be connected too.
    if (m_connected)
        emit connectedChanged(true, m_profileType);
}

void AppSocketModel::handleNativeDisconnected()
{
    Logger::getStream() << Logger::DEBUG << "AppSocketModel::handleNativeDisconnected - " << m_appName << Qt::endl;
    // m_connected stays as it was, which lets handleNativeConnected() announce the connection
    // again. After a native drop with the extension still up, listeners have been told false while
    // isConnected() returns true, and the native return sends true.
    m_nativeConnected = false;
    emit connectedChanged(false, m_profileType);
}
