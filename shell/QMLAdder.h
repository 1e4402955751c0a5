#pragma once

class QQmlApplicationEngine;

// Holds the one QML engine of the process, so that windows and views can create components without
// the engine being passed around. The entry point sets it; it is never cleared.
class QMLAdder
{
public:
    static void setGlobalQMLEngine(QQmlApplicationEngine* engine);
    static QQmlApplicationEngine* getGlobalQMLEngine();

private:
    static QQmlApplicationEngine* _engine;
};
