#include "servicelink/SerialHandler.h"

#include "servicelink/Brenix.h"
#include "servicelink/HIDSetting.h"
#include "servicelink/JoystickSetting.h"
#include "servicelink/MIDISetting.h"
#include "servicelink/QuorvelLayout.h"
#include "shell/AnalyticsReporter.h"
#include "shell/Logger.h"
#include "shell/SessionBreadcrumbs.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QThread>

namespace {

const QString kStateKey = QStringLiteral("state");
const QString kLayoutKey = QStringLiteral("l");
const QString kErrorKey = QStringLiteral("error");

const QString kStateOpen = QStringLiteral("open");
const QString kStateClosed = QStringLiteral("closed");
const QString kStateError = QStringLiteral("error");
// A service's error text is logged up to this length.
constexpr int kErrorInfoLimit = 500;

} // namespace

SerialHandler* SerialHandler::_instance = nullptr;
bool SerialHandler::_hardwareCleared = false;
bool SerialHandler::_autoloadingTabsComplete = false;

SerialHandler* SerialHandler::getInstance()
{
    if (!_instance) {
        _instance = new SerialHandler();
        // Its slots must run on the GUI thread even if a worker happens to ask for it first.
        if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread())
            _instance->moveToThread(QCoreApplication::instance()->thread());
    }
    return _instance;
}

SerialHandler::SerialHandler()
{
    // The firmware update hands its documents over by a queued call.
    qRegisterMetaType<QJsonDocument>("QJsonDocument");
}

SerialHandler::~SerialHandler()
{
    if (_instance == this)
        _instance = nullptr;
}

void SerialHandler::setProtectedWrite(bool value)
{
    protectedWrite = value;
    // Called from the upload's worker thread; the layout request belongs to the GUI thread.
    if (!value)
        QMetaObject::invokeMethod(this, &SerialHandler::requestHeldBackLayout, Qt::QueuedConnection);
}

void SerialHandler::requestHeldBackLayout()
{
    if (!layoutHeldBack || protectedWrite)
        return;
    layoutHeldBack = false;
    // The layout tree asks only when the link opens, so without this a module plugged in or pulled
    // during the upload would stay unseen until the next unplug.
    if (isLinkOpen())
        QuorvelLayout::getInstance()->requestLayout();
}

bool SerialHandler::isProtectedWrite() const
{
    return protectedWrite;
}

void SerialHandler::stopDeviceEvents()
{
}

bool SerialHandler::isLinkOpen() const
{
    return state == OPEN;
}

void SerialHandler::readData(const QJsonObject& data, const QDateTime& timestamp)
{
    // The link state is taken in even during an upload, so that an unplug is never missed; the
    // upload then stops at its next look at `state`.
    if (data.contains(kStateKey)) {
        readState(data.value(kStateKey).toString(), timestamp);
        return;
    }
    // During an upload the core's layout and error reports are not to be trusted; the layout is asked
    // for again once the upload ends.
    if (protectedWrite) {
        if (data.contains(kLayoutKey))
            layoutHeldBack = true;
        return;
    }
    if (data.contains(kLayoutKey)) {
        QuorvelLayout::getInstance()->buildFromJSON(data.value(kLayoutKey).toObject());
        return;
    }
    // A hardware error report ("error": {"err_id", "info"}) is logged and reported to analytics (both
    // bounded); the link state is unchanged and the user sees nothing.
    if (data.contains(kErrorKey)) {
        const QJsonObject error = data.value(kErrorKey).toObject();
        if (AnalyticsReporter* analytics = AnalyticsReporter::reporter())
            analytics->sendEvent(QuorvelDefinitions::HARDWARE_ERROR,
                                 QString::number(error.value(QStringLiteral("err_id")).toInt()),
                                 QString::number(error.value(QStringLiteral("info")).toInt()), QString(), 0, {});
    }
    if (data.contains(kErrorKey) && errorLines.admit()) {
        const QJsonObject error = data.value(kErrorKey).toObject();
        Logger::getStream() << Logger::WARNING << "SerialHandler::readData hardware error "
                            << error.value(QStringLiteral("err_id")).toVariant().toString() << ": "
                            << error.value(QStringLiteral("info")).toVariant().toString().left(kErrorInfoLimit)
                            << errorLines.suppressedNote() << Qt::endl;
    }
}

void SerialHandler::serviceConnectionLost()
{
    if (state != OPEN)
        return;
    state = CLOSED;
    const QDateTime lostAt = QDateTime::currentDateTime();
    QMetaObject::invokeMethod(
        this,
        [this, lostAt]() {
            // The service may have reported the link open again meanwhile; then it was never lost.
            if (state == CLOSED)
                emit dataResourceLost(lostAt);
        },
        Qt::QueuedConnection);
}

void SerialHandler::readState(const QString& linkState, const QDateTime& timestamp)
{
    // The state is stored before the signal, so that receivers read the new value.
    if (linkState == kStateOpen) {
        state = OPEN;
        SessionBreadcrumbs::setLastState(QStringLiteral("hardware connected"));
        emit dataResourceConnected(timestamp);
    } else if (linkState == kStateClosed) {
        state = CLOSED;
        SessionBreadcrumbs::setLastState(QStringLiteral("hardware disconnected"));
        emit dataResourceLost(timestamp);
    } else if (linkState == kStateError) {
        state = CLOSED;
        emit deviceError(tr("Please unplug your console, wait at least 5 seconds and then plug it back in."),
                         timestamp);
    }
}

void SerialHandler::write(QJsonDocument doc)
{
    if (protectedWrite || !isLinkOpen())
        return;
    // An empty document goes out as "core": null; the firmware update ends its bootloader request
    // with it. Settings of modules that left the layout never get this far (see QuorvelLayout).
    // Taken as it is: a round trip through variants would convert every flip document twice.
    const QJsonValue payload = doc.isObject() ? QJsonValue(doc.object())
                               : doc.isArray() ? QJsonValue(doc.array())
                                               : QJsonValue();
    Brenix::getInstance()->send(Brenix::CORE_COMMAND, payload);
    if (_hardwareCleared && doc != HIDSetting::emptyJson() && doc != JoystickSetting::emptyJson()
        && doc != MIDISetting::emptyJson())
        _hardwareCleared = false;
}

void SerialHandler::prepareScreenWrite(int index)
{
    // Unlike write(), these belong to the upload itself and go through while it holds the link.
    if (isLinkOpen())
        Brenix::getInstance()->send(Brenix::CORE_COMMAND, QJsonObject{{QStringLiteral("screen_write"), index}});
}

void SerialHandler::setScreenIndex(int i)
{
    if (isLinkOpen())
        Brenix::getInstance()->send(Brenix::CORE_COMMAND, QJsonObject{{QStringLiteral("screen_display"), i}});
}

void SerialHandler::sendScreenpackData(QByteArray data)
{
    if (protectedWrite && isLinkOpen())
        Brenix::getInstance()->send(Brenix::SCREEN_PACK_DATA, QJsonValue(QString::fromLatin1(data.toHex())));
}

void SerialHandler::setAutoloadingTabsComplete(bool complete)
{
    _autoloadingTabsComplete = complete;
}

bool SerialHandler::isAutoloadingTabsComplete()
{
    return _autoloadingTabsComplete;
}

void SerialHandler::clearHardwareSettings()
{
    if (_hardwareCleared || protectedWrite || !_autoloadingTabsComplete)
        return;
    // Nothing goes out while the link is closed; the maps count as cleared only once they did.
    const bool sent = isLinkOpen();
    write(HIDSetting::emptyJson());
    write(JoystickSetting::emptyJson());
    write(MIDISetting::emptyJson());
    _hardwareCleared = sent;
    // The service re-sends the active profile's maps; it queues this while the link is down.
    Brenix::getInstance()->send(Brenix::ASSIGN, QJsonObject());
}
