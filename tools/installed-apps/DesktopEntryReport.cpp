/*
 * Walks the applications folders for desktop entry files and turns the accepted ones into a
 * property list. scan() gives each file an id, passes the first file of each id to readEntry(),
 * which parses it and decides whether it counts, and sorts what is left. toXml() then writes that
 * list in the order it is given. No state is kept between calls, so the order of the folders
 * passed to scan() alone decides which of two entries with the same id is used.
 */
#include "DesktopEntryReport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

const QString kEntryGroup = QStringLiteral("[Desktop Entry]");

// Desktop entry values escape blanks, line ends, tabs and backslashes.
QString unescape(const QString& value)
{
    QString text;
    text.reserve(value.size());
    for (int k = 0; k < value.size(); ++k) {
        const QChar c = value.at(k);
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || k + 1 == value.size()) {
            text.append(c);
            continue;
        }
        // Moving on past the escaped character keeps the second backslash of a pair from starting
        // an escape of its own: two backslashes and an "n" give one backslash and an "n", not a
        // line end.
        const QChar next = value.at(++k);
        switch (next.unicode()) {
        case 's': text.append(QLatin1Char(' ')); break;
        case 'n': text.append(QLatin1Char('\n')); break;
        case 't': text.append(QLatin1Char('\t')); break;
        case 'r': text.append(QLatin1Char('\r')); break;
        // Covers the escaped backslash; with an unlisted escape the backslash is dropped and the
        // character kept.
        default: text.append(next); break;
        }
    }
    return text;
}

// Control characters have no place in an XML text; one would make the whole report unreadable.
QString xmlSafe(const QString& text)
{
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text) {
        // A carriage return, which unescape() can produce, is dropped here as well.
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n'))
            safe.append(c);
    }
    return safe;
}

// An absolute path is checked as it stands; a bare name is searched for in the PATH of this
// process.
bool programExists(const QString& program)
{
    if (QDir::isAbsolutePath(program)) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

QStringList DesktopEntryReport::applicationFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

// The caller's entry is written only when the result is true; every refusal returns before
// touching it.
bool DesktopEntryReport::readEntry(const QString& file, Entry* entry)
{
    const QFileInfo info(file);
    // Checked before opening, so that an oversized file is not loaded into memory by readAll().
    if (!info.isFile() || info.size() > MAX_ENTRY_SIZE)
        return false;
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;

    QString type;
    QString name;
    QString tryExec;
    bool hidden = false;
    bool inEntryGroup = false;
    const QStringList lines = QString::fromUtf8(input.readAll()).split(QLatin1Char('\n'));
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Each group header sets the flag anew, so a "Name" under an action's group cannot be
            // taken for the application's.
            inEntryGroup = line == kEntryGroup;
            continue;
        }
        // Only the first equals sign splits the line: "TryExec=a=b" has the value "a=b". A
        // translated key such as "Name[de]" keeps its brackets and so matches none of the keys
        // below.
        const int equals = line.indexOf(QLatin1Char('='));
        if (!inEntryGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // Trimmed before unescaping, so that a blank written as "\s" at either end of the value
        // survives.
        const QString value = unescape(line.mid(equals + 1).trimmed());
        // The first of a repeated key counts.
        if (key == QLatin1String("Type") && type.isNull())
            type = value;
        else if (key == QLatin1String("Name") && name.isNull())
            name = value;
        else if (key == QLatin1String("TryExec") && tryExec.isNull())
            tryExec = value;
        else if (key == QLatin1String("Hidden"))
            hidden = value == QLatin1String("true");
    }

    // A missing Type or Name leaves its string empty and refuses the entry too.
    if (type != QLatin1String("Application") || hidden || name.isEmpty())
        return false;
    if (!tryExec.isEmpty() && !programExists(tryExec))
        return false;
    entry->name = name;
    entry->path = info.absoluteFilePath();
    entry->version.clear();
    entry->lastModified = info.lastModified().toUTC();
    return true;
}

QList<DesktopEntryReport::Entry> DesktopEntryReport::scan(const QStringList& folders)
{
    QList<Entry> entries;
    QSet<QString> seenIds;
    for (const QString& folder : folders) {
        const QDir root(folder);
        // Symbolic links to folders are not followed, so a link loop cannot keep the scan going.
        QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            // The entry id: the path inside the applications folder, folders joined by "-".
            const QString id = root.relativeFilePath(file).replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seenIds.contains(id))
                continue;
            // Marked before the entry is read, so a refused file still hides its namesakes: a
            // user's entry with Hidden=true removes the system's entry of the same id.
            seenIds.insert(id);
            Entry entry;
            if (readEntry(file, &entry))
                entries.append(entry);
        }
    }
    // The stable sort leaves names that differ only in case in the order they were found, earlier
    // folders first.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

QByteArray DesktopEntryReport::toXml(const QList<Entry>& entries)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("plist"));
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    writer.writeStartElement(QStringLiteral("array"));
    // The outer array holds a single dictionary, which carries the list under "_items" and its
    // kind under "_dataType".
    writer.writeStartElement(QStringLiteral("dict"));
    writer.writeTextElement(QStringLiteral("key"), QStringLiteral("_items"));
    writer.writeStartElement(QStringLiteral("array"));
    for (const Entry& entry : entries) {
        writer.writeStartElement(QStringLiteral("dict"));
        writer.writeTextElement(QStringLiteral("key"), QStringLiteral("_name"));
        writer.writeTextElement(QStringLiteral("string"), xmlSafe(entry.name));
        // A property list dictionary is a run of key and value pairs, so a missing value must take
        // its key with it.
        if (entry.lastModified.isValid()) {
            writer.writeTextElement(QStringLiteral("key"), QStringLiteral("lastModified"));
            writer.writeTextElement(QStringLiteral("date"), entry.lastModified.toUTC().toString(Qt::ISODate));
        }
        writer.writeTextElement(QStringLiteral("key"), QStringLiteral("path"));
        writer.writeTextElement(QStringLiteral("string"), xmlSafe(entry.path));
        if (!entry.version.isEmpty()) {
            writer.writeTextElement(QStringLiteral("key"), QStringLiteral("version"));
            writer.writeTextElement(QStringLiteral("string"), xmlSafe(entry.version));
        }
        writer.writeEndElement();
    }
    writer.writeEndElement(); // array of applications
    writer.writeTextElement(QStringLiteral("key"), QStringLiteral("_dataType"));
    writer.writeTextElement(QStringLiteral("string"), QStringLiteral("SPApplicationsDataType"));
    writer.writeEndElement(); // dict
    writer.writeEndElement(); // array
    writer.writeEndElement(); // plist
    writer.writeEndDocument();
    return xml;
}
