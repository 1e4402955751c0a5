#include "updates/ScreenImageUpdaterWorker.h"

#include "servicelink/SerialHandler.h"
#include "shell/Logger.h"
#include "shell/SessionBreadcrumbs.h"

#include <QByteArray>
#include <QFile>

namespace {

Logger& log()
{
    return Logger::getStream();
}

// Holds the proxy's protected-write flag for the upload, and lets go of it on every way out of the
// run, including a stop when the application quits.
class ProtectedWrite
{
public:
    ProtectedWrite() { SerialHandler::getInstance()->setProtectedWrite(true); }
    ~ProtectedWrite() { release(); }
    void release()
    {
        if (m_held)
            SerialHandler::getInstance()->setProtectedWrite(false);
        m_held = false;
    }
    ProtectedWrite(const ProtectedWrite&) = delete;
    ProtectedWrite& operator=(const ProtectedWrite&) = delete;

private:
    bool m_held = true;
};

} // namespace

const QString ScreenImageUpdaterWorker::PACK_PATH = QStringLiteral(":/img/icons/pack.bin");

ScreenImageUpdaterWorker::ScreenImageUpdaterWorker()
    : m_packPath(PACK_PATH)
{
}

ScreenImageUpdaterWorker::~ScreenImageUpdaterWorker()
{
    stopBeforeDestruction();
}

void ScreenImageUpdaterWorker::setTiming(const Timing& timing)
{
    m_timing = timing;
}

void ScreenImageUpdaterWorker::setPackPath(const QString& path)
{
    m_packPath = path;
}

QString ScreenImageUpdaterWorker::connectionErrorText()
{
    return tr("A connection error has occurred. Please re-connect the Core module and\n try again from Vellacor Updates.");
}

void ScreenImageUpdaterWorker::run()
{
    log() << "ScreenImagesUpdaterWorker::run" << Qt::endl;
    SessionBreadcrumbs::setLastState(QStringLiteral("updating screen images"));

    const LinkResult link = waitForOpenLink();
    if (link == LINK_CHECK_STOPPED)
        return;
    if (link == LINK_NOT_DETECTED) {
        log() << "ScreenImageUpdaterWorker - Connected not detected" << Qt::endl;
        SessionBreadcrumbs::setLastState(QStringLiteral("screen images error - no connection"));
        emit connectedNotDetected();
        return;
    }

    log() << "ScreenImageUpdaterWorker - Connected" << Qt::endl;
    emit connected();

    // Declared before the file: on every way out the file is closed first, then the flag let go.
    ProtectedWrite protectedWrite;
    QFile pack(m_packPath);
    if (!pack.open(QIODevice::ReadOnly)) {
        log() << "ScreenImageUpdaterWorker - Error: Cannot open " << m_packPath << Qt::endl;
        emit updateError(tr("The images could not be opened. Please contact Vellacor support if the issue persists."));
        return;
    }

    // Bytes after the last whole record are never read.
    const int count = static_cast<int>(pack.size() / RECORD_SIZE);
    log() << "ScreenImageUpdaterWorker - Image count: " << count << Qt::endl;

    // One record in memory at a time.
    QByteArray record(RECORD_SIZE, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        log() << "Writing image " << i << Qt::endl;
        // A short read is as bad as a failed one: the core would get a torn picture.
        if (pack.read(record.data(), RECORD_SIZE) != RECORD_SIZE) {
            log() << "ScreenImageUpdaterWorker - Error: Image data could not be read for index " << i << Qt::endl;
            SessionBreadcrumbs::setLastState(QStringLiteral("screen images error - reading images"));
            emit updateError(
                tr("Image at index %1 could not be read. Please contact Vellacor support if the issue persists.").arg(i));
            return;
        }

        // While the upload holds the link the proxy ignores the core's reports but not the link
        // state, so these two looks catch a core that was pulled meanwhile.
        if (!isLinkOpen()) {
            log() << "ScreenImageUpdaterWorker - Error: Lost connection with the Core while screen writing" << Qt::endl;
            SessionBreadcrumbs::setLastState(QStringLiteral("screen images error - write screen"));
            emit updateError(connectionErrorText());
            return;
        }
        log() << "ScreenImageUpdaterWorker - Performing write" << Qt::endl;
        SessionBreadcrumbs::setLastState(QStringLiteral("screen images - writing image"));
        if (!invokeOnSerialHandler("prepareScreenWrite", Q_ARG(int, i))
            || !invokeOnSerialHandler("sendScreenpackData", Q_ARG(QByteArray, record)))
            return;
        // Integer division: the first record reports 0.
        emit updateProgress(QStringLiteral("Image %1/%2").arg(i + 1).arg(count),
                            static_cast<unsigned char>((i * 100) / count));
        if (!pause(m_timing.afterWriteMs))
            return;

        if (!isLinkOpen()) {
            log() << "ScreenImageUpdaterWorker - Error: Lost connection with the Core while displaying screen" << Qt::endl;
            SessionBreadcrumbs::setLastState(QStringLiteral("screen images error - show screen"));
            emit updateError(connectionErrorText());
            return;
        }
        log() << "ScreenImageUpdaterWorker - Performing display" << Qt::endl;
        SessionBreadcrumbs::setLastState(QStringLiteral("screen images - displaying image"));
        if (!invokeOnSerialHandler("setScreenIndex", Q_ARG(int, i)))
            return;
        if (!pause(m_timing.afterDisplayMs))
            return;
    }

    SessionBreadcrumbs::setLastState(QStringLiteral("screen images update completed"));
    emit updateProgress(tr("Done!"), 100);
    pack.close();
    // The flag goes before success, so that whoever hears of it can use the link at once.
    protectedWrite.release();
    emit success();
}
