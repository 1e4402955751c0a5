/*
 * Maps an application URL to a signal through one shared handler, and logs a warning for a path it
 * doesn't know.
 */
#include "shell/QuorvelProtocolHandler.h"

#include "shell/Logger.h"

const QString QuorvelProtocolHandler::SCHEME = QStringLiteral("quorvel");

QuorvelProtocolHandler* QuorvelProtocolHandler::_instance = nullptr;

QuorvelProtocolHandler* QuorvelProtocolHandler::getInstance(QObject* parent)
{
    // The parent counts only in the call that creates the handler; later calls ignore it.
    if (!_instance)
        _instance = new QuorvelProtocolHandler(parent);
    return _instance;
}

QuorvelProtocolHandler::QuorvelProtocolHandler(QObject* parent)
    : QObject(parent)
{
}

QuorvelProtocolHandler::~QuorvelProtocolHandler()
{
    // Lets getInstance() create a new handler after a parent has deleted this one, instead of
    // returning a dangling pointer.
    if (_instance == this)
        _instance = nullptr;
}

void QuorvelProtocolHandler::action(const QUrl& url)
{
    if (url.path(QUrl::FullyDecoded) == QLatin1String("issue")) {
        emit issueReportRequested(false);
        return;
    }
    Logger::getStream() << Logger::WARNING << "QuorvelProtocolHandler::action : Could not resolve Fabrane URL "
                        << url.toString() << Qt::endl;
}
