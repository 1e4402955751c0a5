#pragma once

#include "shell/QuorvelDefinitions.h"

#include <QString>
#include <QVariantMap>

// The stored form of how often each module lost its connection: module uuid to a one-entry map
// {disconnection-counter name: count}. The main window writes it; the issue report and analytics
// of the next run read it. Stored values are read leniently: whatever a damaged or older settings
// file holds, counting goes on from what can be understood.
namespace ModuleDisconnectionInfo {

// The counter name of a module kind; both cores share "Core", a kind without one has "".
QString counterName(QuorvelDefinitions::ModuleType type);

// The most modules whose counts are kept. A kit has a few dozen modules; layouts with made-up uuids
// must not make the stored counts grow for ever.
constexpr int MAX_MODULES = 256;

// Counts one more disconnection of the module in `info`. The uuid's entry becomes a map holding
// only the counter of the module's current kind: names stored for it before are dropped, and a
// stored value that is not a map counts as none. When more than MAX_MODULES modules would be
// held, the other modules with the fewest disconnections make room.
void recordDisconnection(QVariantMap& info, const QString& uuid, QuorvelDefinitions::ModuleType type);

} // namespace ModuleDisconnectionInfo
