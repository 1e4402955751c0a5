#include "platform/XdgAutostartEntry.h"


#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <QVector>

namespace {

const QString kGroup = QStringLiteral("[Desktop Entry]");
const QString kTypeKey = QStringLiteral("Type");
const QString kNameKey = QStringLiteral("Name");
const QString kExecKey = QStringLiteral("Exec");
const QString kHiddenKey = QStringLiteral("Hidden");
const QString kGnomeEnabledKey = QStringLiteral("X-GNOME-Autostart-enabled");
// Characters that make the Exec argument need double quotes (the quoting rules of desktop entries).
const QString kReservedCharacters = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");

QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    QStringList lines;
    while (!stream.atEnd())
        lines.append(stream.readLine());
    return lines;
}

// The key of a "key=value" line, or an empty text for comments, groups and blank lines.
QString keyOf(const QString& line)
{
    const int equals = line.indexOf(QLatin1Char('='));
    if (equals <= 0 || line.startsWith(QLatin1Char('#')))
        return QString();
    return line.left(equals).trimmed();
}

// The [Desktop Entry] group's keys and values; other groups don't concern the session's start.
QMap<QString, QString> readEntry(const QString& path)
{
    QMap<QString, QString> values;
    bool inGroup = false;
    for (const QString& line : readLines(path)) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            inGroup = trimmed == kGroup;
            continue;
        }
        const QString key = keyOf(trimmed);
        if (inGroup && !key.isEmpty())
            values.insert(key, trimmed.mid(trimmed.indexOf(QLatin1Char('=')) + 1).trimmed());
    }
    return values;
}

// Sets the keys in the [Desktop Entry] group of `lines`, keeping every other line the user or the
// desktop may have added.
void setKeys(QStringList* lines, const QVector<QPair<QString, QString>>& keys)
{
    int start = lines->indexOf(kGroup);
    if (start < 0) {
        lines->prepend(kGroup);
        start = 0;
    }
    int end = start + 1;
    while (end < lines->size() && !lines->at(end).trimmed().startsWith(QLatin1Char('[')))
        ++end;
    int insertAt = end;
    while (insertAt > start + 1 && lines->at(insertAt - 1).trimmed().isEmpty())
        --insertAt;

    for (const auto& key : keys) {
        const QString line = key.first + QLatin1Char('=') + key.second;
        bool replaced = false;
        for (int i = start + 1; i < insertAt; ++i) {
            if (keyOf(lines->at(i).trimmed()) == key.first) {
                (*lines)[i] = line;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            lines->insert(insertAt++, line);
    }
}

} // namespace

XdgAutostartEntry::XdgAutostartEntry(const QString& label, const QString& displayName)
    : m_label(label)
    , m_displayName(displayName)
{
}

QString XdgAutostartEntry::location() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/")
           + m_label + QStringLiteral(".desktop");
}

bool XdgAutostartEntry::runAtLoad() const
{
    const QString path = location();
    if (!QFileInfo::exists(path))
        return false;
    const QMap<QString, QString> entry = readEntry(path);
    // Both keys switch an entry off without deleting it; session managers honour one or the other.
    return entry.value(kHiddenKey) != QLatin1String("true")
           && entry.value(kGnomeEnabledKey) != QLatin1String("false");
}

bool XdgAutostartEntry::enable(const QString& program)
{
    const QString path = location();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;

    QStringList lines = readLines(path);
    setKeys(&lines, {{kTypeKey, QStringLiteral("Application")},
                     {kNameKey, m_displayName},
                     {kExecKey, execArgument(program)},
                     {kHiddenKey, QStringLiteral("false")},
                     {kGnomeEnabledKey, QStringLiteral("true")}});

    // Written whole into a temporary file and renamed, so a session starting meanwhile never reads
    // half an entry.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    return file.commit();
}

bool XdgAutostartEntry::disable()
{
    const QString path = location();
    if (!QFileInfo::exists(path))
        return true;
    return QFile::remove(path);
}

QString XdgAutostartEntry::execArgument(const QString& program)
{
    QString argument = program;
    bool needsQuotes = false;
    for (const QChar c : program)
        needsQuotes = needsQuotes || kReservedCharacters.contains(c);
    if (needsQuotes) {
        QString quoted;
        for (const QChar c : program) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        argument = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // A lone percent sign would start a field code.
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));

    // The key's value is itself an escaped string: backslashes and control characters are escaped
    // once more on top of the quoting above.
    QString value;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}
