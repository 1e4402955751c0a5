#pragma once

#include <QString>

// The setup constants shared by the whole program: the bundle identifier of the application's own
// package and the setup manifests, relative to the executable's folder.
namespace sharedConstants {

inline const QString APP_BUNDLE_ID = QStringLiteral("com.trelquista.fabrane");
inline const QString COMPONENTS_XML_PATH = QStringLiteral("../Resources/setup/components.xml");
inline const QString FIRMWARE_XML_PATH = QStringLiteral("../Resources/setup/firmware.xml");
inline const QString SCREENPACK_XML_PATH = QStringLiteral("../Resources/setup/screenpack.xml");
inline const QString NATIVEPLUGIN_XML_PATH = QStringLiteral("../Resources/setup/nativeplugin.xml");

} // namespace sharedConstants
