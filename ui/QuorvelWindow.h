#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class CrashFinder;

// The main window, as far as the application shell needs it: one empty window, with the statics
// that start-up, the signal handler, the dock handlers and the URL handler call.
class QuorvelWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Builds and shows the one main window and connects the application object's showUp().
    static void initializeWindow(CrashFinder* crashFinder);
    // The main window; null before initializeWindow and after the window has been closed.
    static QuorvelWindow* getInstance();

    // Crash breadcrumb: the state and the milliseconds since this run started.
    static void setLastState(const QString& state);

    static bool isAppRestarting;
    Q_INVOKABLE void setIsAppRestarting(bool shouldRestart);
    // Starts this application's executable again, by its absolute path.
    static void restartQuorvelApp();

    static void startIssueReport(bool launchQueued);

    // The start-up dialog queue. This window opens no QML dialogs yet: queued dialogs wait, in order
    // and each file once, and launchNextDialog launches nothing.
    static void queueDialog(const QString& url, const QVariantMap& properties = QVariantMap());
    static QStringList dialogUrls;
    static QList<QVariantMap> dialogProperties;
    static bool isAutoloadingTabsComplete();

    ~QuorvelWindow() override;

public slots:
    void forceClose();
    void showUp();
    static QObject* launchNextDialog();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit QuorvelWindow(CrashFinder* crashFinder);

    static QuorvelWindow* s_instance;
    CrashFinder* m_crashFinder = nullptr;
    bool m_forceClose = false;
};
