#pragma once

#include <QMainWindow>

class CrashFinder;
class PresetController;
class TabController;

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
    // The profile tabs; null before the application view is built.
    TabController* getTabController() const { return m_tabController; }
    static bool isAutoloadingTabsComplete();

    ~QuorvelWindow() override;

public slots:
    void forceClose();
    void showUp();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit QuorvelWindow(CrashFinder* crashFinder);

    static QuorvelWindow* s_instance;
    CrashFinder* m_crashFinder = nullptr;
    bool m_forceClose = false;
    TabController* m_tabController = nullptr;
    PresetController* m_presetController = nullptr;
};
