#include "servicelink/QuorvelNode.h"

QuorvelNode::QuorvelNode(QuorvelDefinitions::ModuleType type, QuorvelDefinitions::ModuleModfier modifier, int index,
                         QString uuid, int portCount, QuorvelNode** children, AbstractModuleGeometry* geometry)
    : type(type)
    , modifier(modifier)
    , index(index)
    , uuid(std::move(uuid))
    , portCount(portCount)
    , children(children)
    , geometry(geometry)
{
}

QString QuorvelNode::getTypeName() const
{
    switch (type) {
    case QuorvelDefinitions::POWER:
    case QuorvelDefinitions::TALVEK:
        return QStringLiteral("core");
    case QuorvelDefinitions::BUTTON:
        return QStringLiteral("button");
    case QuorvelDefinitions::DIAL:
        return QStringLiteral("dial");
    case QuorvelDefinitions::SLIDER:
        return QStringLiteral("slider");
    case QuorvelDefinitions::BUTTON_3X:
        return QStringLiteral("button3x");
    case QuorvelDefinitions::DIAL_3X:
        return QStringLiteral("dial3x");
    case QuorvelDefinitions::SLIDER_3X:
        return QStringLiteral("slider3x");
    case QuorvelDefinitions::QUIX:
        return QStringLiteral("rotunel");
    default:
        return QString();
    }
}
