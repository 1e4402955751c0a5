#include "TestEnvironment.h"

#include "RecordingTrayIcon.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

#include <cstdlib>

QTemporaryDir* TestEnvironment::s_root = nullptr;

void TestEnvironment::prepare(const char* testName)
{
    s_root = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/fabrane-") + QLatin1String(testName)
                               + QStringLiteral("-XXXXXX"));
    // The folder goes when the test ends, after the application object and whatever it started.
    std::atexit([]() {
        delete s_root;
        s_root = nullptr;
    });
    const QString root = s_root->path();
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {{"XDG_CONFIG_HOME", "config"},
                   {"XDG_DATA_HOME", "data"},
                   {"XDG_CACHE_HOME", "cache"},
                   {"XDG_RUNTIME_DIR", "runtime"},
                   {"HOME", "home"}};
    for (const auto& folder : folders) {
        const QString path = root + QLatin1Char('/') + QLatin1String(folder.folder);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(folder.variable, QFile::encodeName(path));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    // The headless platform has no tray host: a window's tray then gets an icon that records, rather
    // than a message box that would wait for a user.
    TrayIcon::setFactory([](QObject* parent) -> TrayIcon* { return new RecordingTrayIcon(parent); });
}

QString TestEnvironment::root()
{
    return s_root ? s_root->path() : QString();
}

void TestEnvironment::setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vellacor"));
    QCoreApplication::setApplicationName(QStringLiteral("Fabrane"));
}

void TestEnvironment::clearSettings()
{
    QSettings settings;
    settings.clear();
    settings.sync();
}
