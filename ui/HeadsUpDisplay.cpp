#include "ui/HeadsUpDisplay.h"

HeadsUpDisplay* HeadsUpDisplay::_instance = nullptr;

HeadsUpDisplay* HeadsUpDisplay::getInstance(QObject* parent)
{
    if (!_instance)
        _instance = new HeadsUpDisplay(parent);
    return _instance;
}

HeadsUpDisplay::HeadsUpDisplay(QObject* parent)
    : QObject(parent)
{
}

HeadsUpDisplay::~HeadsUpDisplay()
{
    if (_instance == this)
        _instance = nullptr;
}

void HeadsUpDisplay::show(HeadsUpDisplay::EventType type, const QString& text)
{
    Q_UNUSED(type)
    Q_UNUSED(text)
}
