#include "shell/QMLAdder.h"

#include "shell/LocalOnlyNetworkAccess.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>

QQmlApplicationEngine* QMLAdder::_engine = nullptr;

void QMLAdder::setGlobalQMLEngine(QQmlApplicationEngine* engine)
{
    LocalOnlyNetworkAccess::install(engine);
    _engine = engine;
}

QQmlApplicationEngine* QMLAdder::getGlobalQMLEngine()
{
    return _engine;
}

void QMLAdder::setContextObject(const QString& name, QObject* object)
{
    if (!_engine)
        return;
    QQmlContext* context = _engine->rootContext();
    context->setContextProperty(name, object);
    if (!object)
        return;
    // The context as receiver: when the engine goes first (it lives on the entry point's frame),
    // the connection goes with it. A property published again since then is left alone.
    QObject::connect(object, &QObject::destroyed, context, [context, name, object]() {
        if (context->contextProperty(name).value<QObject*>() == object)
            context->setContextProperty(name, QVariant::fromValue<QObject*>(nullptr));
    });
}
