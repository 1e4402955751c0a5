#pragma once

#include <QApplication>
#include <QLocalSocket>
#include <QString>

#include <functional>

class QLocalServer;
class RunGuard;

// The application object. It listens on a local server for the profile file that a second start
// hands over, takes the desktop's file-open events, and installs the handlers of the dock icon's
// click and of the desktop's terminate request. The server lives in the user's runtime folder and
// accepts only connections of the same user.
class SingleApplication : public QApplication
{
    Q_OBJECT

public:
    // How long a hand-over connection may stay open before its peer is dropped.
    static constexpr int HAND_OVER_TIMEOUT_MS = 5000;

    SingleApplication(int& argc, char** argv);
    ~SingleApplication() override;

    // The organisation name followed by the application name, without the characters that match
    // "[^\w\-. ]"; also the key of this product's run guard.
    static QString serverName();
    // Where the server listens: the server name in the user's runtime folder.
    static QString serverPath();
    // The first argument when there are at least two and it ends with ".vellacor" (case-sensitive).
    static QString profileFileArgument(const QStringList& arguments);

    // The file name in a hand-over message: empty for an empty message and for one that is not
    // valid UTF-8 (logged), whose name no text could keep.
    static QString handedOverFileName(const QByteArray& bytes);

    Q_INVOKABLE QString getQvpFile() const;

    // Stops listening, so that a relaunched instance can take the name.
    void closeServer();
    // Starts this application again (`relaunch`) once the new process would find the server's name
    // and both run guards free; else it would end at its guard and hand its argument to this process.
    void relaunchAfterReleasing(RunGuard& guard, RunGuard& olderGenerationGuard, const std::function<void()>& relaunch);

    static bool dockClickHandler(void* receiver, const char* selector, void* argument);
    static bool quitFromDockMenuHandler(void* receiver, const char* selector, void* argument);

    static SingleApplication* _instance;

signals:
    void showUp();

public slots:
    void handleReadyRead();
    void handleError(QLocalSocket::LocalSocketError error);

protected:
    bool event(QEvent* e) override;

private:
    void handleNewConnection();
    void installDockHandlers();

    QLocalServer* m_server = nullptr;
    QString m_fileName;
    QLocalSocket* m_socket = nullptr;
};
