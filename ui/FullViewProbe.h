#pragma once

#include <QObject>
#include <QPointer>

class QQuickWidget;
class QTabWidget;

// Writes one INFO line when the application view is first on screen complete: the profile tabs of
// the service's profiles, the current tab's page with the connected kit's modules drawn into it, and
// that drawing handed to the window (the page's first paint after a render that followed both).
// The start-up benchmark (tools/bench/startup.sh) times the start up to this line.
class FullViewProbe : public QObject
{
    Q_OBJECT

public:
    static const QString LOG_LINE;

    // Watches `tabs` from now on; the probe ends itself after its line (or with `tabs`).
    static void watch(QTabWidget* tabs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FullViewProbe(QTabWidget* tabs);
    // Run a moment after each change of the profiles or of the layout.
    void scheduleCheck();
    void check();
    void report();

    QPointer<QTabWidget> m_tabs;
    // The page watched for its paint, known only as an object: its filter also sees the events its
    // destructor sends once it is no longer a QQuickWidget. Cleared when it goes.
    QObject* m_page = nullptr;
    bool m_checkScheduled = false;
    bool m_rendered = false;
};
