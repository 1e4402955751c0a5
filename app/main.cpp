#include "app/ServiceWiring.h"
#include "assignments/Assignment.h"
#include "assignments/KeyboardModeHandler.h"
#include "assignments/SettingQmlTypes.h"
#include "diagnostics/AmplitudeAnalytics.h"
#include "diagnostics/AWSS3Utility.h"
#include "diagnostics/CrashFinder.h"
#include "profiles/App.h"
#include "profiles/AppGridIconModel.h"
#include "profiles/AppModel.h"
#include "profiles/Profile.h"
#include "profiles/ProfileModel.h"
#include "profiles/QuickStartFilters.h"
#include "profiles/System.h"
#include "profiles/LocalIconImageProvider.h"
#include "profiles/UserApplicationImageProvider.h"
#include "servicelink/Brenix.h"
#include "servicelink/QuorvelLayout.h"
#include "platform/CrashReportClient.h"
#include "platform/CrashReportDatabase.h"
#include "platform/HardwareIdentity.h"
#include "platform/NoFollowOpen.h"
#include "platform/PrivateFiles.h"
#include "platform/ProcessTable.h"
#include "platform/ProfileFileTypeRegistration.h"
#include "shell/AnalyticsReporter.h"
#include "shell/LogEmitter.h"
#include "shell/LogFolder.h"
#include "shell/LogUtilities.h"
#include "shell/Logger.h"
#include "shell/OSUtilities.h"
#include "shell/PrivateFolderNotice.h"
#include "shell/QMLAdder.h"
#include "shell/QuorvelDefinitions.h"
#include "shell/QuorvelProtocolHandler.h"
#include "shell/QuorvelTranslations.h"
#include "shell/RunGuard.h"
#include "shell/SettingsWriter.h"
#include "shell/SingleApplication.h"
#include "shell/UnixSignalHandler.h"
#include "shell/UserPreferences.h"
#include "shell/VersionUtility.h"
#include "ui/LayoutViewController.h"
#include "ui/QuorvelWindow.h"
#include "ui/TabController.h"
#include "ui/ToastController.h"
#include "ui/ViewResources.h"
#include "ui/WindowNotices.h"

#include "BuildSettings.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLocalSocket>
#include <QPixmapCache>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSettings>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtQml>

#include <functional>
#include <thread>
#include <malloc.h>
#include <limits>

namespace {

const QString kOlderGenerationGuardKey = QStringLiteral("QuorvelQuorvelAppV2");
const QStringList kLeftoverServiceNames = {QStringLiteral("Vellacor Service Helper"),
                                           QStringLiteral("Quorvel Service Helper")};
const QString kAppClosedState = QStringLiteral("app closed");
const char* const kQmlTypesUri = "QuorvelDefinitions";
constexpr int kHandOverTimeoutMs = 3000;
// From the window's first frame to the file-type registration and the heap's trim: by then the start
// has settled.
constexpr int kFileTypeRegistrationDelayMs = 5000;
// Blocks from this size on are mapped on their own (the allocator's initial bound is 128 KiB).
constexpr int kLargeBlockBytes = 256 * 1024;
// The stored settings read for a run whose settings folder is refused; far above what a user's
// settings hold.
constexpr qint64 kMaxSettingsBytes = 16 * 1024 * 1024;

// The editing applications whose installed versions are reported; the scan looks for "Adobe " and one
// of these.
const QStringList adobeApplicationNames = {
    QStringLiteral("Creative Cloud"),  QStringLiteral("ExtendScript Toolkit CC"), QStringLiteral("Lightroom"),
    QStringLiteral("Photoshop CC"),    QStringLiteral("Premiere Pro CC"),         QStringLiteral("After Effects CC"),
    QStringLiteral("Illustrator CC"),  QStringLiteral("InDesign CC"),             QStringLiteral("Audition CC"),
    QStringLiteral("Character Animator CC")};

} // namespace

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (Logger::emitter)
        Logger::emitter->emitLogEvent(type, context, message);
}

// Kills service processes of this user left over from an earlier run.
int clobberBrenix()
{
    return ProcessTable::killByName(kLeftoverServiceNames);
}

// The machine's hardware UUID in upper case, or an empty text.
QString getMachineID()
{
    return HardwareIdentity().hardwareUuid().toUpper();
}

// Starts crash reporting; why the crash database's folder was refused, when it was.
PrivateFiles::Refusal startCrashpad()
{
    QMap<QString, QString> annotations;
    annotations.insert(QStringLiteral("ID"), getMachineID());

    const QString handlerPath = QCoreApplication::applicationDirPath() + QStringLiteral("/crashpad_handler");
    const QString databasePath = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                                 + QStringLiteral("/crashpadDatabase");

    const QFileInfo handler(handlerPath);
    if (!handler.exists()) {
        qDebug() << "No handler found! Crashpad not started.";
        qDebug() << "Path given: " + handler.canonicalFilePath()
                        + " Please check if the crashpad build was configured correctly.";
        return {};
    }

    // The handler and the crashing process reach the database's folder as checked here.
    PrivateFiles::Refusal refusal;
    const auto database = CrashReportDatabase::initialize(databasePath, &refusal);
    if (!database) {
        Logger::getStream() << Logger::WARNING << "startCrashpad: crash reports are not kept: " << refusal.text()
                            << Qt::endl;
        return refusal;
    }
    database->setUploadsEnabled(true);

    CrashReportClient client;
    if (client.startHandler(handler.canonicalFilePath(), database->path(), database->path(),
                            QStringLiteral(FABRANE_CRASH_UPLOAD_URL), annotations))
        qDebug() << "Crashpad started succesfully";
    else
        qDebug() << "Crashpad did not start";
    return {};
}

void setStylesheet(QApplication& app)
{
    QFile file(QStringLiteral(":/views/stylesheet/stylesheet.qss"));
    QByteArray styleSheet;
    if (file.open(QFile::ReadOnly))
        styleSheet = file.readAll();
    const int nul = styleSheet.indexOf('\0');
    if (nul >= 0)
        styleSheet.truncate(nul);
    app.setStyleSheet(QString::fromUtf8(styleSheet));
    file.close();
}

// The installed versions of the listed editing applications go to analytics.
void didFetchAdobeApps(QList<System::Application> apps)
{
    System::reportInstalledVersions(apps, adobeApplicationNames);
}

// Writes one hand-over message and disposes of the socket; true when every byte went out.
bool writeToSocket(QLocalSocket* socket, const QByteArray& data)
{
    Logger::getStream() << "writeToSocket: Writing file name: " << data << Qt::endl;
    const qint64 written = socket->write(data);
    Logger::getStream() << "writeToSocket: Wrote " << written << " bytes to the socket" << Qt::endl;
    bool sent = written == data.size();
    socket->flush();
    while (sent && socket->bytesToWrite() > 0)
        sent = socket->waitForBytesWritten(kHandOverTimeoutMs);
    socket->disconnectFromServer();
    if (socket->state() != QLocalSocket::UnconnectedState)
        socket->waitForDisconnected(kHandOverTimeoutMs);
    delete socket;
    return sent;
}

namespace {

// Where QSettings keeps this user's settings. Found without QSettings, which reads the file as soon
// as one is made: a FIFO in its place would hold the start.
QString userSettingsFile()
{
    const QString organisation = QCoreApplication::organizationName().isEmpty()
                                     ? QCoreApplication::organizationDomain()
                                     : QCoreApplication::organizationName();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + organisation
           + QLatin1Char('/') + QCoreApplication::applicationName() + QStringLiteral(".conf");
}

// QSettings finds the settings below its base folder as "<organisation>/<application>.conf". It is
// given the folder as checked at the start: a link on the way that changes later leads it nowhere
// else. When the user's own link gives the settings folder another name (a dotfile manager's), a
// folder of this run's own holds a link of the organisation's name to it.
bool pointSettingsAt(const QString& folder, const QString& organisation)
{
    const QFileInfo checked(folder);
    QString base = checked.path();
    if (checked.fileName() != organisation) {
        static QTemporaryDir named(QDir::tempPath() + QStringLiteral("/VellacorFabrane-XXXXXX"));
        if (!named.isValid() || !PrivateFiles::isOwnFolder(named.path())
            || !QFile::link(folder, named.filePath(organisation)))
            return false;
        base = named.path();
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, base);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, base);
    return true;
}

// Makes the settings file this user's own private file before anything reads it. The settings file
// may be the user's own link (into a folder of dotfiles): QSettings writes through it, replacing what
// it names and keeping the link, and what it names must be kept from others as well. Where the
// settings cannot be kept (another user could change the folder or something on the way to it, or
// has put something else in the file's place), the run keeps its settings in a private folder of its
// own that goes when the process ends, starting from the user's stored settings when they are this
// user's own regular file; nothing is written in the refused place. Returns why it was refused.
PrivateFiles::Refusal keepSettingsPrivate()
{
    const QString settingsFile = userSettingsFile();
    const QFileInfo given(settingsFile);
    const QString organisation = given.dir().dirName();
    QString folder;
    QString file;
    PrivateFiles::Refusal refusal;
    if (PrivateFiles::makeFolder(given.path(), &folder, &refusal)
        && PrivateFiles::resolve(folder + QLatin1Char('/') + given.fileName(), &file, &refusal)
        && PrivateFiles::makeFile(file, &refusal) && pointSettingsAt(folder, organisation))
        return {};
    static QTemporaryDir standIn;
    // Without a folder of its own the run keeps its settings in memory: nothing is found or made below
    // a file.
    QString base = QStringLiteral("/dev/null");
    if (standIn.isValid() && PrivateFiles::isOwnFolder(standIn.path())) {
        base = standIn.path();
        NoFollowOpen::Rules rules;
        rules.ownedByUser = true;
        rules.maxBytes = kMaxSettingsBytes;
        QByteArray stored;
        const QString copy = base + QLatin1Char('/') + organisation + QLatin1Char('/') + given.fileName();
        if (NoFollowOpen::readRegular(settingsFile, rules, &stored) && PrivateFiles::makeFolder(QFileInfo(copy).path())
            && PrivateFiles::makeFile(copy)) {
            QFile out(copy);
            if (out.open(QIODevice::WriteOnly))
                out.write(stored);
        }
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, base);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, base);
    if (!refusal.isRefused()) {
        refusal.cause = PrivateFiles::Refusal::UNREADABLE;
        refusal.path = settingsFile;
    }
    return refusal;
}

// A start that ends at a run guard must leave the running instance's log alone: it writes to
// standard output only, and opens (and rotates) no log file.
void openConsoleLog()
{
    if (!Logger::pLogger) {
        Logger::pLogger = new Logger();
        Logger::pLogger->setConsoleOnly(true);
    }
}

// Hands the first argument over to the running instance: a relative path is made absolute against
// this start's working folder, since the running instance has a folder of its own. The name goes as
// the bytes the system gave, so a name that is not valid UTF-8 arrives unchanged.
bool forwardToRunningInstance(const QByteArray& argument)
{
    QByteArray fileName = argument;
    if (!fileName.startsWith('/'))
        fileName = QFile::encodeName(QDir::currentPath()) + '/' + fileName;
    auto* socket = new QLocalSocket();
    socket->connectToServer(SingleApplication::serverPath(), QIODevice::ReadWrite);
    if (!socket->waitForConnected(kHandOverTimeoutMs)) {
        Logger::getStream() << Logger::WARNING << "Could not reach the running instance: " << socket->errorString()
                            << Qt::endl;
        delete socket;
        return false;
    }
    return writeToSocket(socket, fileName);
}

// Whether Qt Quick is told to draw with its software renderer (by the environment, as on machines
// without a graphics driver, or in code), before the application object exists.
bool quickDrawsInSoftware()
{
    const QByteArray backend = qgetenv("QT_QUICK_BACKEND");
    const QByteArray device = qgetenv("QMLSCENE_DEVICE");
    return backend == "software" || (backend.isEmpty() && (device == "software" || device == "softwarecontext"))
           || QQuickWindow::sceneGraphBackend() == QLatin1String("software");
}

// Runs a job once the window has drawn its first frame (its first update after it is shown), or a
// few seconds into the event loop when no window is shown by then.
class AfterFirstFrame : public QObject
{
public:
    static void run(QWidget* window, QObject* parent, std::function<void()> job)
    {
        auto* waiter = new AfterFirstFrame(parent, std::move(job));
        if (window)
            window->installEventFilter(waiter);
        QTimer::singleShot(kNoFrameWaitMs, waiter, &AfterFirstFrame::runJob);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The update request paints the window and hands it to the screen; the job follows it.
        if (event->type() == QEvent::UpdateRequest && !m_queued) {
            m_queued = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, &AfterFirstFrame::runJob);
        }
        return false;
    }

private:
    static constexpr int kNoFrameWaitMs = 5000;

    AfterFirstFrame(QObject* parent, std::function<void()> job)
        : QObject(parent)
        , m_job(std::move(job))
    {
    }

    void runJob()
    {
        if (m_job)
            m_job();
        m_job = nullptr;
        deleteLater();
    }

    std::function<void()> m_job;
    bool m_queued = false;
};

} // namespace

int main(int argc, char* argv[])
{
    // Large blocks (pictures of the views and pages, parsed documents, the message buffers) are mapped
    // on their own and go back to the system when freed. By default the allocator raises this bound
    // to the size of each large block freed, after which such blocks come from the heap and, once
    // freed, stay in the process: about 2 MB of the resident memory after the start.
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    // Identity: it scopes every setting, data folder, run guard and the single-instance server.
    QCoreApplication::setOrganizationName(QStringLiteral("Vellacor"));
    QCoreApplication::setOrganizationDomain(QStringLiteral(FABRANE_ORGANIZATION_DOMAIN));
    QCoreApplication::setApplicationName(QStringLiteral("Fabrane"));
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // Qt's network bearer management polls every network interface every 10 s once a network access
    // manager exists, waking an idle application for a result it never reads: the poll is put off for
    // good before the first manager is made. (A negative interval would log a timer warning instead.)
    if (!qEnvironmentVariableIsSet("QT_BEARER_POLL_TIMEOUT"))
        qputenv("QT_BEARER_POLL_TIMEOUT", QByteArray::number(std::numeric_limits<int>::max()));
    // When Qt Quick draws in software, nothing of the window needs OpenGL: its widgets then take plain
    // raster surfaces, and the process loads no OpenGL driver (with Mesa's software driver, a whole
    // compiler) for them.
    if (quickDrawsInSoftware())
        QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);

    // The run guards come before the crash check and the log, so that a start that ends here touches
    // neither the running instance's crash flags nor its log folder.
    RunGuard guard(SingleApplication::serverName());
    RunGuard olderGenerationGuard(kOlderGenerationGuardKey);

    if (!guard.tryToRun()) {
        openConsoleLog();
        bool forwarded = true;
        // An empty argument names no file.
        if (argc > 1 && argv[1][0] != '\0')
            forwarded = forwardToRunningInstance(QByteArray(argv[1]));
        if (forwarded)
            Logger::getStream() << Logger::WARNING
                                << "Another instance of the application is already running. This instance will now "
                                   "close. Profiles forwarded."
                                << Qt::endl;
        else
            Logger::getStream() << Logger::WARNING
                                << "Another instance of the application is already running. This instance will now "
                                   "close. Profiles NOT forwarded."
                                << Qt::endl;
        return 0;
    }

    if (!olderGenerationGuard.tryToRun()) {
        openConsoleLog();
        Logger::getStream() << Logger::WARNING
                            << "An instance of an older application version is already running! This instance will "
                               "now close. Profiles NOT forwarded."
                            << Qt::endl;
        return 0;
    }

    // The settings hold the machine id, the user's e-mail and device history: this user's only. The
    // settings writer replaces the file by a copy that keeps its mode.
    PrivateFolderNotice refusedFolders;
    const PrivateFiles::Refusal settingsRefusal = keepSettingsPrivate();
    refusedFolders.add(PrivateFolderNotice::SETTINGS, settingsRefusal);
    // The file-type data goes to the desktop's data and configuration folders as they are now.
    QString desktopDataFolder;
    QString desktopConfigFolder;
    PrivateFiles::Refusal desktopRefusal;
    const bool desktopFoldersKept = PrivateFiles::resolve(
                                        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                                        &desktopDataFolder, &desktopRefusal)
                                    && PrivateFiles::resolve(
                                        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                        &desktopConfigFolder, &desktopRefusal);

    // The crash check reads how the previous run ended before anything of this run writes the flags.
    CrashFinder crashFinder;

    // The log file of this run.
    Logger::initPLogger();
    qInstallMessageHandler(handleMessage);
    refusedFolders.add(PrivateFolderNotice::LOGS, logFolderRefusal());
    if (settingsRefusal.isRefused())
        Logger::getStream() << Logger::WARNING << "main: settings are not kept after this run: "
                            << settingsRefusal.text() << Qt::endl;

    // Service processes left over from an earlier run.
    if (clobberBrenix() > 0)
        Logger::getStream() << Logger::WARNING << "Closed at least one previous brenix instance" << Qt::endl;

    // The application object; from here on the main window and the tray decide when closing the
    // last window quits.
    SingleApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's pixmap cache for widgets (icons scaled for the tab bar, pieces of the style) trims itself on
    // a timer of 30 s, then 10 s, for as long as it holds a pixmap: an idle application woke for it
    // every ten seconds, minutes after its last paint. The widgets' few icons and style pieces are
    // cheap to draw again; the Quick pages keep their own image cache.
    QPixmapCache::setCacheLimit(0);
    // Two things are set up once per process, at their first use, and both first used while the models
    // and the window are built on this thread: TLS (OpenSSL loaded, its ciphers and curves listed; the
    // issue-report mailer's socket and the notices feed) and the image format plug-ins (loaded to learn
    // what they read; the first icon read from a file). They are set up beside the start instead; Qt
    // hands the plug-ins' objects to this thread.
    std::thread sharedSetUp([]() {
        QSslConfiguration::defaultConfiguration();
        QImageReader::supportedImageFormats();
    });

    // Termination signals.
    UnixSignalHandler signalHandler;
    UnixSignalHandler::setup_unix_signal_handlers();

    // Crash reporting.
    refusedFolders.add(PrivateFolderNotice::CRASH_REPORTS, startCrashpad());

    // This product's crash reports join the log folder, so that the next log upload carries them.
    crashFinder.initLogDirectoriesAndCheckForDiagFiles();

    // The language of this run.
    QuorvelTranslations::getInstance()->applyAppTranslations();

    // The embedded views, images and icon font, which the style sheet already refers to.
    ViewResources::registerResources();
    setStylesheet(app);

    // The one QML engine of the process.
    QQmlApplicationEngine engine;
    QMLAdder::setGlobalQMLEngine(&engine);
    QQmlContext* context = engine.rootContext();

    // The analytics singleton, before the service client: its requests reach the service from the
    // event loop on, by which time the client below exists. The lower rooms report through it.
    AmplitudeAnalytics* analytics = AmplitudeAnalytics::getInstance(&app);
    AnalyticsReporter::setInstance(analytics);
    analytics->reportMissingHardwareId();

    // What the lower rooms tell the user reaches the heads-up display, the toasts and the preview.
    WindowNotices::install();
    // Once, in the language of the run.
    refusedFolders.show();

    // Process-wide services. UserPreferences, AppModel, ProfileModel and Brenix are created here,
    // in this order, all with the application object as parent.
    OSUtilities::getUtilities();
    auto* logUtilities = new LogUtilities();
    if (!UserPreferences::_instance)
        new UserPreferences(&app);
    AppModel::getInstance(&app);
    AppModel::serveIntegrationFolders();
    ProfileModel::getInstance(&app);
    Brenix::setListWiring(&ServiceWiring::connectLists);
    Brenix::getInstance(&app);

    // Context properties, in their order: "AmplitudeAnalytics", "Logger", "LogUtilities",
    // "QuorvelTranslations", "AppModel", "AppGridIconModel", "ProfileModel", "QuorvelLayout",
    // "LedColors", "Brenix", "AWSS3Utility", "UserPreferences", "toastController"; the ones whose
    // objects exist are set.
    // Deleted by the window's clean-up before the engine: its property clears itself then.
    QMLAdder::setContextObject(QStringLiteral("AmplitudeAnalytics"), analytics);
    context->setContextProperty(QStringLiteral("Logger"), &Logger::getStream());
    context->setContextProperty(QStringLiteral("LogUtilities"), logUtilities);
    context->setContextProperty(QStringLiteral("QuorvelTranslations"), QuorvelTranslations::getInstance());
    context->setContextProperty(QStringLiteral("AppModel"), AppModel::getInstance());
    if (!AppGridIconModel::_instance)
        AppGridIconModel::_instance = new AppGridIconModel(nullptr);
    context->setContextProperty(QStringLiteral("AppGridIconModel"), AppGridIconModel::_instance);
    context->setContextProperty(QStringLiteral("ProfileModel"), ProfileModel::getInstance());
    context->setContextProperty(QStringLiteral("QuorvelLayout"), QuorvelLayout::getInstance());
    context->setContextProperty(QStringLiteral("LedColors"), Assignment::ledColorModel());
    // These two are deleted before the engine (the window's clean-up, the forced close): their
    // properties clear themselves then.
    QMLAdder::setContextObject(QStringLiteral("Brenix"), Brenix::getInstance());
    QMLAdder::setContextObject(QStringLiteral("UserPreferences"), UserPreferences::_instance);
    // The log uploader publishes itself as "AWSS3Utility", and so does each successor that replaces it.
    AWSS3Utility::getInstance(&app);
    context->setContextProperty(QStringLiteral("toastController"), ToastController::getInstance());

    // QML types under "QuorvelDefinitions" 1.0, in their order: Definitions, KeyboardModeHandler,
    // App, Profile, Assignment, Setting, BRENIX, QuickStartFilters, the nine setting kinds,
    // LayoutViewController, ToastController; the ones whose classes exist are registered. Then the
    // theme singleton.
    qmlRegisterType<QuorvelDefinitions>(kQmlTypesUri, 1, 0, "Definitions");
    qmlRegisterType<KeyboardModeHandler>(kQmlTypesUri, 1, 0, "KeyboardModeHandler");
    qmlRegisterType<App>(kQmlTypesUri, 1, 0, "App");
    qmlRegisterType<Profile>(kQmlTypesUri, 1, 0, "Profile");
    qmlRegisterType<Assignment>(kQmlTypesUri, 1, 0, "Assignment");
    SettingQmlTypes::registerQmlTypes();
    qmlRegisterType<Brenix>(kQmlTypesUri, 1, 0, "BRENIX");
    qmlRegisterType<QuickStartFilters>(kQmlTypesUri, 1, 0, "QuickStartFilters");
    qmlRegisterType<LayoutViewController>(kQmlTypesUri, 1, 0, "LayoutViewController");
    qmlRegisterType<ToastController>(kQmlTypesUri, 1, 0, "ToastController");
    ViewResources::registerThemeSingleton();

    // Running applications' icons for the views; the engine owns the provider.
    QMLAdder::getGlobalQMLEngine()->addImageProvider(QStringLiteral("runningAppIcons"),
                                                     new UserApplicationImageProvider());
    // Icons and pictures outside the application, read through a checked descriptor.
    QMLAdder::getGlobalQMLEngine()->addImageProvider(LocalIconImageProvider::PROVIDER_NAME,
                                                     new LocalIconImageProvider());

    // The main window.
    QuorvelWindow::initializeWindow(&crashFinder);

    // The profile pages' QML, compiled ahead of time, still took a good part of the first page's build
    // to load (its units, the imports of the layout view and all it names). It is loaded on the engine's
    // loader thread while the service client waits for its first connection.
    if (QuorvelWindow::hasApplicationView())
        TabController::loadPageViewsAhead(&engine);

    // The version, once the main window exists.
    const QString version = VersionUtility::getAppVersionString();
    QCoreApplication::setApplicationVersion(version);
    context->setContextProperty(QStringLiteral("AppVersion"), version);

    // The installed editing applications; the scan reports during the event loop.
    System* system = System::getInstance(&app);
    QObject::connect(system, &System::didFetchApps, &app, &didFetchAdobeApps, Qt::DirectConnection);
    system->fetchAdobeApps(adobeApplicationNames);

    // The file-type registration runs on a thread of its own, some seconds after the window's first
    // frame: its files and the desktop's tools (when something is missing) take nothing from the
    // start, and the GUI thread is not woken for it.
    QThread registrationThread;
    registrationThread.setObjectName(QStringLiteral("FileTypeRegistration"));
    QObject::connect(&registrationThread, &QThread::started, [=]() {
        // Emitted on the thread: the timer is the thread's.
        QTimer::singleShot(kFileTypeRegistrationDelayMs, [=]() {
            // Building the views leaves much of the heap free but in the process (parsed documents,
            // the QML engine's temporaries); by now the start has settled and that memory goes back
            // to the system.
            ::malloc_trim(0);
            if (!desktopFoldersKept) {
                Logger::getStream() << Logger::WARNING << "ProfileFileTypeRegistration: profile file types not "
                                    << "registered: " << desktopRefusal.text() << Qt::endl;
                QThread::currentThread()->quit();
                return;
            }
            // Made on the thread, so that it and its processes belong to it.
            auto* registration = new ProfileFileTypeRegistration(desktopDataFolder, desktopConfigFolder,
                                                                 QCoreApplication::applicationFilePath(),
                                                                 ProfileFileTypeRegistration::Tools());
            QObject::connect(registration, &ProfileFileTypeRegistration::finished, registration,
                             [registration]() {
                                 registration->deleteLater();
                                 QThread::currentThread()->quit();
                             });
            registration->start();
        });
    });
    AfterFirstFrame::run(QuorvelWindow::getInstance(), &app,
                         [&registrationThread]() { registrationThread.start(QThread::LowPriority); });

    // The URL scheme.
    QuorvelProtocolHandler* protocolHandler = QuorvelProtocolHandler::getInstance(&app);
    QObject::connect(protocolHandler, &QuorvelProtocolHandler::issueReportRequested, &app,
                     &QuorvelWindow::startIssueReport, Qt::DirectConnection);
    QDesktopServices::setUrlHandler(QuorvelProtocolHandler::SCHEME, protocolHandler, "action");

    Logger::getStream() << Logger::INFO << "main Vellacor Fabrane " << version << " started" << Qt::endl;

    const int exitCode = app.exec();
    sharedSetUp.join();

    // A registration still under way ends with its thread (its tools are left to finish on their own).
    registrationThread.quit();
    registrationThread.wait();

    // Exit path. Everything the shut-down changed in the settings, the last breadcrumb included, is
    // written once, now that the exit command and the close frame have left; before a relaunched run
    // writes its own.
    SettingsWriter::getInstance()->setValuesLater({{CrashFinder::CRASHED_KEY, false}});
    QuorvelWindow::setLastState(kAppClosedState);
    crashFinder.recordCleanEnd();
    delete logUtilities;

    if (QuorvelWindow::isAppRestarting) {
        // The crash check's clean-end mark was written above, so that it can't overwrite the new
        // run's mark.
        app.relaunchAfterReleasing(guard, olderGenerationGuard, &QuorvelWindow::restartQuorvelApp);
    }
    return exitCode;
}
