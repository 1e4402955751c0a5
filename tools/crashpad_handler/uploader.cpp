// The crash-report uploader: run by the crash-report handler (main.cpp) once the application has
// ended, with the handler's arguments; uploads the pending reports when uploads are on and an upload
// address is set. A report whose upload fails stays pending for the next run. Run with a client
// descriptor it first waits for the application's end itself.

#include "platform/CrashReportClient.h"
#include "platform/CrashReportDatabase.h"
#include "platform/NoFollowOpen.h"
#include "platform/ReplySizeLimit.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSocketNotifier>
#include <QUrl>

#include <memory>

#include <unistd.h>

namespace {

constexpr int kUploadTimeoutMs = 30000;
// The collector answers an upload with a short status document; a longer reply is not its.
constexpr qint64 kMaxReplyBytes = 8 * 1024;
const QByteArray kReportFormField = QByteArrayLiteral("upload_file_minidump");

struct Options
{
    QString database;
    QString url;
    QMap<QString, QString> annotations;
    int clientFd = -1;
};

Options readOptions(const QStringList& arguments)
{
    Options options;
    for (const QString& argument : arguments) {
        if (argument.startsWith(CrashReportClient::DATABASE_OPTION)) {
            options.database = argument.mid(CrashReportClient::DATABASE_OPTION.size());
        } else if (argument.startsWith(CrashReportClient::URL_OPTION)) {
            options.url = argument.mid(CrashReportClient::URL_OPTION.size());
        } else if (argument.startsWith(CrashReportClient::CLIENT_FD_OPTION)) {
            bool ok = false;
            const int fd = argument.mid(CrashReportClient::CLIENT_FD_OPTION.size()).toInt(&ok);
            options.clientFd = ok ? fd : -1;
        } else if (argument.startsWith(CrashReportClient::ANNOTATION_OPTION)) {
            const QString pair = argument.mid(CrashReportClient::ANNOTATION_OPTION.size());
            const int equals = pair.indexOf(QLatin1Char('='));
            if (equals > 0)
                options.annotations.insert(pair.left(equals), pair.mid(equals + 1));
        }
    }
    return options;
}

QHttpMultiPart* uploadForm(const QString& reportPath, const QMap<QString, QString>& annotations)
{
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (auto it = annotations.cbegin(); it != annotations.cend(); ++it) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(it.key()));
        part.setBody(it.value().toUtf8());
        form->append(part);
    }
    // Only a report this process wrote: a regular file of this user with no other name, opened
    // without following a link, so that a link planted in the folder uploads nothing it points to.
    const int fd = NoFollowOpen::openRegular(reportPath, {-1, true, true});
    auto* file = new QFile(form);
    if (fd < 0 || !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        delete form;
        return nullptr;
    }
    QHttpPart report;
    report.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    report.setHeader(QNetworkRequest::ContentDispositionHeader,
                     QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"")
                         .arg(QLatin1String(kReportFormField), QFileInfo(reportPath).fileName()));
    report.setBodyDevice(file);
    form->append(report);
    return form;
}

// Uploads the pending reports one after the other and calls `done` after the last.
void uploadPending(QNetworkAccessManager* network, CrashReportDatabase* database, const Options& options,
                   QStringList reports, std::function<void()> done)
{
    if (reports.isEmpty()) {
        done();
        return;
    }
    const QString report = reports.takeFirst();
    QHttpMultiPart* form = uploadForm(report, options.annotations);
    if (!form) {
        uploadPending(network, database, options, reports, done);
        return;
    }
    const qint64 reportBytes = QFileInfo(report).size();
    QNetworkRequest request{QUrl(options.url)};
    request.setTransferTimeout(kUploadTimeoutMs);
    ReplySizeLimit::askUncompressed(request);
    QNetworkReply* reply = network->post(request, form);
    form->setParent(reply);
    ReplySizeLimit::apply(reply, kMaxReplyBytes, ReplySizeLimit::deadlineFor(reportBytes));
    QObject::connect(reply, &QNetworkReply::finished, [=]() {
        if (reply->error() == QNetworkReply::NoError)
            database->markCompleted(report);
        reply->deleteLater();
        uploadPending(network, database, options, reports, done);
    });
}

void processReports(QNetworkAccessManager* network, CrashReportDatabase* database, const Options& options,
                    std::function<void()> done)
{
    const QStringList reports = database->pendingReports();
    if (!database->uploadsEnabled()) {
        // Nothing will upload them: they stay in the database for the application's crash check.
        for (const QString& report : reports)
            database->markCompleted(report);
        done();
        return;
    }
    if (options.url.isEmpty()) {
        done();
        return;
    }
    uploadPending(network, database, options, reports, done);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const Options options = readOptions(app.arguments());
    const auto database = CrashReportDatabase::initialize(options.database);
    if (options.database.isEmpty() || !database)
        return 1;

    // Made only when there is something to do: the network module loads its plug-ins with it.
    std::unique_ptr<QNetworkAccessManager> network;
    const auto process = [&]() {
        network = std::make_unique<QNetworkAccessManager>();
        processReports(network.get(), database.get(), options, [] { QCoreApplication::quit(); });
    };
    if (options.clientFd < 0) {
        // From the event loop, which a quit before it starts would not end.
        QMetaObject::invokeMethod(&app, process, Qt::QueuedConnection);
        return app.exec();
    }

    QSocketNotifier clientEnd(options.clientFd, QSocketNotifier::Read);
    QObject::connect(&clientEnd, &QSocketNotifier::activated, [&]() {
        char byte;
        if (::read(options.clientFd, &byte, 1) > 0)
            return;
        clientEnd.setEnabled(false);
        process();
    });
    return app.exec();
}
