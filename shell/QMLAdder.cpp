#include "shell/QMLAdder.h"

QQmlApplicationEngine* QMLAdder::_engine = nullptr;

void QMLAdder::setGlobalQMLEngine(QQmlApplicationEngine* engine)
{
    _engine = engine;
}

QQmlApplicationEngine* QMLAdder::getGlobalQMLEngine()
{
    return _engine;
}
