#include "platform/ProfileFileTypeRegistration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

Q_LOGGING_CATEGORY(lcFileTypeRegistration, "fabrane.platform.filetyperegistration")

const QString ProfileFileTypeRegistration::PROFILE_MIME_TYPE = QStringLiteral("application/x-vellacor-profile");
const QString ProfileFileTypeRegistration::LEGACY_PROFILE_MIME_TYPE =
    QStringLiteral("application/x-vellacor-legacy-profile");
// Named after the handler identifier the file types are registered for.
const QString ProfileFileTypeRegistration::DESKTOP_ENTRY_NAME = QStringLiteral("com.trelquista.Vellacor-Fabrane.desktop");

namespace {

const QString kLogPrefix = QStringLiteral("ProfileFileTypeRegistration: ");
// The executable path and version last registered.
const QString kRegisteredKey = QStringLiteral("profileFileTypesRegistered");

QByteArray mimePackage()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"application/x-vellacor-profile\">\n"
        "    <comment>Vellacor profile</comment>\n"
        "    <glob pattern=\"*.vellacor\" case-sensitive=\"true\"/>\n"
        "  </mime-type>\n"
        "  <mime-type type=\"application/x-vellacor-legacy-profile\">\n"
        "    <comment>Vellacor legacy profile</comment>\n"
        "    <glob pattern=\"*.qvp\" case-sensitive=\"true\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n");
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

ProfileFileTypeRegistration::ProfileFileTypeRegistration(const QString& dataFolder, const QString& configFolder,
                                                         const QString& executable, const Tools& tools,
                                                         QObject* parent)
    : QObject(parent)
    , m_dataFolder(dataFolder)
    , m_configFolder(configFolder)
    , m_executable(executable)
    , m_tools(tools)
{
    // The desktop's tools write the database and the associations in the same folders as the files
    // written here.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
    m_process.setProcessEnvironment(environment);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail(m_process.program() + QStringLiteral(" could not be started: ") + m_process.errorString());
    });
    connect(&m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this](int exitCode, QProcess::ExitStatus status) {
                if (status != QProcess::NormalExit || exitCode != 0) {
                    fail(m_process.program() + QStringLiteral(" failed with exit code ") + QString::number(exitCode)
                         + QStringLiteral(": ") + QString::fromLocal8Bit(m_process.readAllStandardError()).trimmed());
                    return;
                }
                if (!m_queriedType.isEmpty())
                    takeDefaultAnswer(QString::fromLocal8Bit(m_process.readAllStandardOutput()).trimmed());
                runNext();
            });
}

void ProfileFileTypeRegistration::takeDefaultAnswer(const QString& handler)
{
    if (handler.isEmpty() || handler == DESKTOP_ENTRY_NAME)
        m_typesToClaim.append(m_queriedType);
    else
        qCInfo(lcFileTypeRegistration).noquote().nospace()
            << kLogPrefix << "kept " << handler << " as the default application of " << m_queriedType;
    m_queriedType.clear();
    // After the last question, the one command that claims the free types.
    const bool questionsLeft = std::any_of(m_steps.cbegin(), m_steps.cend(),
                                           [](const Step& step) { return !step.queriedType.isEmpty(); });
    if (!questionsLeft && !m_typesToClaim.isEmpty())
        m_steps.append({QStringList{m_tools.mimeDefault, QStringLiteral("default"), DESKTOP_ENTRY_NAME} + m_typesToClaim,
                        QString()});
}

QString ProfileFileTypeRegistration::registrationStamp() const
{
    return m_executable + QLatin1Char('\n') + QCoreApplication::applicationVersion();
}

ProfileFileTypeRegistration::ProfileFileTypeRegistration(QObject* parent)
    : ProfileFileTypeRegistration(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                                  QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                  QCoreApplication::applicationFilePath(), Tools(), parent)
{
}

QString ProfileFileTypeRegistration::mimePackagePath() const
{
    return m_dataFolder + QStringLiteral("/mime/packages/vellacor-fabrane.xml");
}

QString ProfileFileTypeRegistration::desktopEntryPath() const
{
    return m_dataFolder + QStringLiteral("/applications/") + DESKTOP_ENTRY_NAME;
}

QString ProfileFileTypeRegistration::execLine(const QString& executable)
{
    // Inside a quoted argument the characters ", `, $ and \ take a backslash; a literal % is %%.
    QString quoted;
    for (const QChar c : executable) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // The escape level of the desktop file format itself doubles every backslash once more and
    // writes control characters as escapes: a raw line end would start a new key of the entry.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    quoted.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    quoted.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return QLatin1Char('"') + quoted + QStringLiteral("\" %f");
}

bool ProfileFileTypeRegistration::writeFile(const QString& path, const QByteArray& contents)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        fail(QStringLiteral("could not create the folder of ") + path);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit()) {
        fail(QStringLiteral("could not write ") + path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    return true;
}

QString ProfileFileTypeRegistration::databaseEntryPath(const QString& type) const
{
    return m_dataFolder + QStringLiteral("/mime/") + type + QStringLiteral(".xml");
}

QByteArray ProfileFileTypeRegistration::desktopEntry() const
{
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Vellacor Fabrane\n"
                                         "Exec=")
                          + execLine(m_executable)
                          + QStringLiteral("\nTerminal=false\n"
                                           "NoDisplay=true\n"
                                           "MimeType=")
                          + PROFILE_MIME_TYPE + QLatin1Char(';') + LEGACY_PROFILE_MIME_TYPE + QStringLiteral(";\n");
    return entry.toUtf8();
}

QStringList ProfileFileTypeRegistration::typesWithUserDefault() const
{
    // The user's own associations (the file `xdg-mime default` writes): a type named under
    // [Default Applications] has a default, this entry or the user's choice, and either is kept.
    QFile file(m_configFolder + QStringLiteral("/mimeapps.list"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList types;
    bool inDefaults = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inDefaults = line == QLatin1String("[Default Applications]");
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (!inDefaults || equals <= 0)
            continue;
        const QString type = line.left(equals).trimmed();
        const QString handlers = line.mid(equals + 1).trimmed();
        if ((type == PROFILE_MIME_TYPE || type == LEGACY_PROFILE_MIME_TYPE) && !handlers.isEmpty()
            && handlers != QLatin1String(";"))
            types.append(type);
    }
    return types;
}

void ProfileFileTypeRegistration::start()
{
    // The desktop's tools are started only for what is missing: xdg-mime alone is a shell script
    // that costs about a second of processor time per question, every start.
    const QByteArray entry = desktopEntry();
    const bool packageCurrent = readBytes(mimePackagePath()) == mimePackage();
    const bool entryCurrent = readBytes(desktopEntryPath()) == entry;
    const QFileInfo package(mimePackagePath());
    bool databaseCurrent = packageCurrent;
    for (const QString& type : {PROFILE_MIME_TYPE, LEGACY_PROFILE_MIME_TYPE}) {
        const QFileInfo known(databaseEntryPath(type));
        databaseCurrent = databaseCurrent && known.exists() && known.lastModified() >= package.lastModified();
    }
    // A type without a default of the user's own is asked for once per executable path and version
    // (the answer may come from the system's associations, which are not read here).
    QStringList typesToAsk;
    if (QSettings().value(kRegisteredKey).toString() != registrationStamp()) {
        const QStringList withDefault = typesWithUserDefault();
        for (const QString& type : {PROFILE_MIME_TYPE, LEGACY_PROFILE_MIME_TYPE})
            if (!withDefault.contains(type))
                typesToAsk.append(type);
    }

    if (packageCurrent && entryCurrent && databaseCurrent && typesToAsk.isEmpty()) {
        QSettings().setValue(kRegisteredKey, registrationStamp());
        qCInfo(lcFileTypeRegistration).noquote().nospace() << kLogPrefix << "profile file types already registered";
        QMetaObject::invokeMethod(this, [this]() { emit finished(true); }, Qt::QueuedConnection);
        return;
    }
    if ((!packageCurrent && !writeFile(mimePackagePath(), mimePackage()))
        || (!entryCurrent && !writeFile(desktopEntryPath(), entry)))
        return;
    // The user may have chosen another application for a type: that choice is asked for first and
    // kept; only a type without a default, or with this entry as its default, is claimed.
    m_steps.clear();
    if (!databaseCurrent)
        m_steps.append({{m_tools.mimeDatabase, m_dataFolder + QStringLiteral("/mime")}, QString()});
    for (const QString& type : qAsConst(typesToAsk))
        m_steps.append({{m_tools.mimeDefault, QStringLiteral("query"), QStringLiteral("default"), type}, type});
    // From the event loop, as the tools' ends are: `finished` never comes before start() has returned.
    QMetaObject::invokeMethod(this, &ProfileFileTypeRegistration::runNext, Qt::QueuedConnection);
}

void ProfileFileTypeRegistration::runNext()
{
    if (m_steps.isEmpty()) {
        QSettings().setValue(kRegisteredKey, registrationStamp());
        qCInfo(lcFileTypeRegistration).noquote().nospace() << kLogPrefix << "profile file types registered";
        emit finished(true);
        return;
    }
    const Step step = m_steps.takeFirst();
    m_queriedType = step.queriedType;
    QStringList command = step.command;
    const QString program = command.takeFirst();
    m_process.start(program, command, QIODevice::ReadOnly);
}

void ProfileFileTypeRegistration::fail(const QString& reason)
{
    m_steps.clear();
    qCWarning(lcFileTypeRegistration).noquote().nospace() << kLogPrefix << reason;
    emit finished(false);
}
