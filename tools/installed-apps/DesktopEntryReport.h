#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The installed applications of a freedesktop.org desktop, read from the desktop entries of the
// applications folders, written as the XML report the application's installed-application scan reads
// (a property list whose "_items" array holds one dictionary per application with "_name",
// "lastModified", "path" and "version").
class DesktopEntryReport
{
public:
    struct Entry
    {
        QString name;
        // The desktop entry file that describes the application.
        QString path;
        // Empty: desktop entries carry no application version.
        QString version;
        QDateTime lastModified;
    };

    // Entries larger than this are not desktop entries and are not read.
    static constexpr qint64 MAX_ENTRY_SIZE = 256 * 1024;

    // The applications of `folders`, in order of precedence (the user's folder first): an entry id
    // met again in a later folder is hidden by the first. Hidden entries, entries that are no
    // applications and entries whose TryExec program is missing are left out. Sorted by name.
    static QList<Entry> scan(const QStringList& folders);
    // The applications folders of this session, the user's first.
    static QStringList applicationFolders();
    // One entry file; false when it describes no installed application.
    static bool readEntry(const QString& file, Entry* entry);

    static QByteArray toXml(const QList<Entry>& entries);
};
