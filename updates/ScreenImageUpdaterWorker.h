#pragma once

#include "updates/OldCoreWorker.h"

#include <QString>

// Re-installs the pictures of the older core's screen: sends the screen-image pack compiled into the
// resources to the core through the service link, one record at a time, and shows each picture
// right after it is written. One object serves one run; the owner connects the signals and calls
// start().
//
// The pack is a plain sequence of records of RECORD_SIZE bytes (a colour table of 16 RGB entries,
// then 128 x 128 pixels of 4 bits); record i goes to the core's screen slot i.
class ScreenImageUpdaterWorker : public OldCoreWorker
{
    Q_OBJECT

public:
    static constexpr int RECORD_SIZE = 8240;
    static const QString PACK_PATH;

    // The pauses after writing a record and after showing it; the core takes no acknowledgement.
    struct Timing
    {
        int afterWriteMs = 500;
        int afterDisplayMs = 500;
    };

    ScreenImageUpdaterWorker();
    ~ScreenImageUpdaterWorker() override;

    void setTiming(const Timing& timing);
    // The pack to send; PACK_PATH (the compiled-in pack) by default.
    void setPackPath(const QString& path);

signals:
    void connected();
    void success();
    void updateError(QString errorString);
    void updateProgress(QString status, unsigned char progress);
    void connectedNotDetected();

protected:
    void run() override;

private:
    static QString connectionErrorText();

    Timing m_timing;
    QString m_packPath;
};
