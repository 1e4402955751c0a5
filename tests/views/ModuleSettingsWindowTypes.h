#pragma once

#include "assignments/Assignment.h"
#include "assignments/KeyboardModeHandler.h"
#include "assignments/SettingQmlTypes.h"
#include "shell/Logger.h"
#include "shell/QuorvelDefinitions.h"
#include "ui/ViewResources.h"

#include <QtQml>

// What the module settings window needs from start-up: the embedded views and the QML types it
// declares and calls.
inline void registerModuleSettingsWindowTypes()
{
    Logger::initPLogger();
    ViewResources::registerResources();
    ViewResources::registerThemeSingleton();
    static const char* const uri = "QuorvelDefinitions";
    qmlRegisterType<QuorvelDefinitions>(uri, 1, 0, "Definitions");
    qmlRegisterType<KeyboardModeHandler>(uri, 1, 0, "KeyboardModeHandler");
    qmlRegisterType<Assignment>(uri, 1, 0, "Assignment");
    SettingQmlTypes::registerQmlTypes();
}
