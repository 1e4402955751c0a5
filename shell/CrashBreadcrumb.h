#pragma once

#include <QString>

// The last crash breadcrumb of a run, kept where a crash cannot lose it. The settings store gathers
// its writes, so the newest breadcrumbs would wait in memory; here each one reaches the kernel at once
// with a single write into a small file that stays open for the whole run. That survives any crash of
// the process (a kill, a fault); no disk sync is made, which would only guard against a power cut and
// would cost the device-data path its speed. The file lives beside the settings file, this user's only.
class CrashBreadcrumb
{
public:
    struct Record
    {
        QString state;
        qint64 sessionTime = 0;
        // The run had begun its orderly close (markClosing) when it wrote the record.
        bool closing = false;
        bool valid = false;
    };

    // Longest state kept, in UTF-8 bytes; a longer one is cut.
    static constexpr int MAX_STATE_BYTES = 256;

    // Stores the breadcrumb; any thread. An unreadable or unwritable file is logged once and left.
    static void write(const QString& state, qint64 sessionTime);
    // The run has begun its orderly close: the newest record says so at once, and so does every later
    // one of the run. The settings' own mark of it waits for the shut-down's one write, after the
    // close frame; a run that dies before then is still seen as one that died while closing.
    static void markClosing();
    // What the file held when this process first opened it: the previous run's last breadcrumb.
    static Record previousRun();
    // What the file holds now.
    static Record read();
    static QString filePath();

private:
    static Record parse(const QByteArray& bytes);
};
