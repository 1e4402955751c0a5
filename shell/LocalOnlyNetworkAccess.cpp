#include "shell/LocalOnlyNetworkAccess.h"

#include "shell/Logger.h"
#include "shell/LogThrottle.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QQmlEngine>

namespace {

// Schemes the engine may still hand to its network layer; all of them name something on this machine.
bool isLocalScheme(const QString& scheme)
{
    return scheme == QLatin1String("qrc") || scheme == QLatin1String("file") || scheme == QLatin1String("data");
}

class RefusingNetworkAccessManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override
    {
        if (isLocalScheme(request.url().scheme()))
            return QNetworkAccessManager::createRequest(operation, request, outgoingData);
        if (m_refusals.admit())
            Logger::getStream() << Logger::WARNING << "QML: refused to load " << request.url().scheme()
                                << " address from a view" << m_refusals.suppressedNote() << Qt::endl;
        // A scheme no handler takes: the reply fails at once, without a socket being opened.
        return QNetworkAccessManager::createRequest(operation, QNetworkRequest(QUrl(QStringLiteral("refused:"))),
                                                    nullptr);
    }

private:
    LogThrottle m_refusals;
};

} // namespace

QNetworkAccessManager* LocalOnlyNetworkAccess::create(QObject* parent)
{
    return new RefusingNetworkAccessManager(parent);
}

void LocalOnlyNetworkAccess::install(QQmlEngine* engine)
{
    static LocalOnlyNetworkAccess factory;
    if (engine && engine->networkAccessManagerFactory() != &factory)
        engine->setNetworkAccessManagerFactory(&factory);
}
