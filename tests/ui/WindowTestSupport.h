#pragma once

#include "diagnostics/AmplitudeAnalytics.h"
#include "shell/CrashBreadcrumb.h"
#include "shell/QMLAdder.h"
#include "ui/QuorvelWindow.h"

#include <QCoreApplication>
#include <QObject>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSettings>
#include <QStringList>
#include <QTimer>

namespace WindowTestSupport {

// What runUntilQuit returns when nothing quit the application in time.
constexpr int kTimedOut = 99;

// Runs the application's event loop until something quits it, at most `boundMs`; returns the exit
// code (0 for QCoreApplication::quit). Code that quits the application runs inside it, so that a
// quit never leaves later event loops of the test returning at once.
inline int runUntilQuit(int boundMs = 5000)
{
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(kTimedOut); });
    bound.start(boundMs);
    return QCoreApplication::exec();
}

// Every breadcrumb written since the last clear().
class Breadcrumbs
{
public:
    Breadcrumbs() { SessionBreadcrumbs::setObserver(&Breadcrumbs::record); }
    ~Breadcrumbs() { SessionBreadcrumbs::setObserver(nullptr); }

    static QStringList& written()
    {
        static QStringList states;
        return states;
    }
    void clear() { written().clear(); }
    // The stored crash flags ("crashed", "appClosingStarted") when the clean-up began: what a run
    // killed at that moment leaves for the next start.
    static QPair<bool, bool>& flagsWhenCleanUpBegan()
    {
        static QPair<bool, bool> flags;
        return flags;
    }

    // Whether analytics were off by the time the clean-up had cut the device data off, its first
    // step that can set an event off.
    static bool& analyticsOffWhenDeviceDataStopped()
    {
        static bool off = false;
        return off;
    }

private:
    static void record(const QString& state)
    {
        written().append(state);
        if (state == QLatin1String("serial closing operations completed"))
            analyticsOffWhenDeviceDataStopped() = AmplitudeAnalytics::_instance && AmplitudeAnalytics::_instance->isCleanedUp();
        if (state == QLatin1String("performing closing operations")) {
            // What the next start's crash check would find after a kill now: the settings file, and
            // the closing mark of the breadcrumb file.
            const QSettings settings;
            flagsWhenCleanUpBegan() = {settings.value(QStringLiteral("crashed")).toBool(),
                                       settings.value(QStringLiteral("appClosingStarted")).toBool()
                                           || CrashBreadcrumb::read().closing};
        }
    }
};

// Sends the onboarding view's URL to a stand-in view of the test.
class OnboardingRedirect : public QQmlAbstractUrlInterceptor
{
public:
    explicit OnboardingRedirect(const QUrl& replacement)
        : m_replacement(replacement)
    {
    }

    QUrl intercept(const QUrl& url, DataType) override
    {
        return url == QUrl(QStringLiteral("qrc:/views/Onboarding.qml")) ? m_replacement : url;
    }

private:
    QUrl m_replacement;
};

// The application's one QML engine, made global as the entry point does, with the onboarding view
// replaced by a view of the test.
struct GlobalEngine
{
    explicit GlobalEngine(const QUrl& onboarding)
        : redirect(onboarding)
    {
        engine.setUrlInterceptor(&redirect);
        QMLAdder::setGlobalQMLEngine(&engine);
    }

    OnboardingRedirect redirect;
    QQmlApplicationEngine engine;
};

inline QObject* contextObject(const QString& name)
{
    return QMLAdder::getGlobalQMLEngine()->rootContext()->contextProperty(name).value<QObject*>();
}

} // namespace WindowTestSupport
