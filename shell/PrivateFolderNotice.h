#pragma once

#include "platform/PrivateFiles.h"

#include <QCoreApplication>
#include <QString>
#include <QVector>

// What the window tells the user, once per run, when a folder that keeps the settings, the logs or
// the crash reports is refused: which folder, why, what the run does without it and the command
// that mends it.
class PrivateFolderNotice
{
    Q_DECLARE_TR_FUNCTIONS(PrivateFolderNotice)

public:
    enum Kept {
        SETTINGS = 1,
        LOGS = 2,
        CRASH_REPORTS = 4,
    };

    // Notes that the place of `kept` was refused; a refusal without a cause is left out.
    void add(Kept kept, const PrivateFiles::Refusal& refusal);
    bool isEmpty() const { return m_entries.isEmpty(); }
    // The notice as rich text, paths and commands escaped; "" when nothing was refused.
    QString text() const;
    // Shows the notice as a lasting toast, when there is one.
    void show() const;

private:
    struct Entry
    {
        PrivateFiles::Refusal refusal;
        int kept = 0;
    };
    QVector<Entry> m_entries;
};
