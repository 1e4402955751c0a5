#include "ui/ModuleDisconnectionInfo.h"

namespace ModuleDisconnectionInfo {

QString counterName(QuorvelDefinitions::ModuleType type)
{
    switch (type) {
    case QuorvelDefinitions::POWER:
    case QuorvelDefinitions::TALVEK:
        return QStringLiteral("Core");
    case QuorvelDefinitions::BUTTON:
        return QStringLiteral("Button");
    case QuorvelDefinitions::DIAL:
        return QStringLiteral("Dial");
    case QuorvelDefinitions::SLIDER:
        return QStringLiteral("Slider");
    case QuorvelDefinitions::BUTTON_3X:
        return QStringLiteral("Button3x");
    case QuorvelDefinitions::DIAL_3X:
        return QStringLiteral("Dial3x");
    case QuorvelDefinitions::SLIDER_3X:
        return QStringLiteral("Slider3x");
    case QuorvelDefinitions::QUIX:
        return QStringLiteral("Quix");
    case QuorvelDefinitions::DEV:
        return QStringLiteral("Dev");
    case QuorvelDefinitions::INVALID:
        break;
    }
    return QString();
}

void recordDisconnection(QVariantMap& info, const QString& uuid, QuorvelDefinitions::ModuleType type)
{
    const QString name = counterName(type);
    // toMap() of anything that is not a map is empty, so a damaged entry starts again at one.
    const int previous = info.value(uuid).toMap().value(name).toInt();
    info.insert(uuid, QVariantMap{{name, qMax(previous, 0) + 1}});
}

} // namespace ModuleDisconnectionInfo
