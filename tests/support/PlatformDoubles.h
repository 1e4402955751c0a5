#pragma once

#include "platform/MessageBoxPresenter.h"
#include "platform/ProcessLauncher.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Stands in for the platform's process launcher while it exists: records what would be started.
class RecordingProcessLauncher : public ProcessLauncher
{
public:
    RecordingProcessLauncher() { ProcessLauncher::setInstance(this); }
    ~RecordingProcessLauncher() override { ProcessLauncher::setInstance(nullptr); }

    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        started.append({program, arguments});
        return startSucceeds;
    }

    QList<QPair<QString, QStringList>> started;
    bool startSucceeds = true;
};

// Stands in for the platform's message boxes while it exists: records each message and answers it
// with `answer`.
class ScriptedMessageBoxPresenter : public MessageBoxPresenter
{
public:
    ScriptedMessageBoxPresenter() { MessageBoxPresenter::setInstance(this); }
    ~ScriptedMessageBoxPresenter() override { MessageBoxPresenter::setInstance(nullptr); }

    QMessageBox::StandardButton exec(const Message& message) override
    {
        shown.append(message);
        return answer;
    }

    QList<Message> shown;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};
