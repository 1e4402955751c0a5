#pragma once

#include <QString>

class QObject;
class QQmlApplicationEngine;

// Holds the one QML engine of the process, so that windows and views can create components without
// the engine being passed around. The entry point sets it; it is never cleared.
class QMLAdder
{
public:
    static void setGlobalQMLEngine(QQmlApplicationEngine* engine);
    static QQmlApplicationEngine* getGlobalQMLEngine();

    // Publishes `object` as a context property of the engine's root context. When the object is
    // deleted the property becomes null, so no view can reach a deleted object through it. Without
    // an engine it does nothing.
    static void setContextObject(const QString& name, QObject* object);

private:
    static QQmlApplicationEngine* _engine;
};
