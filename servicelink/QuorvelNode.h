#pragma once

#include "shell/QuorvelDefinitions.h"

#include <QString>

class AbstractModuleGeometry;

// One module of the hardware layout tree: its kind and finish bits, the index under which the core
// addresses it, its uuid, the module in each of its ports and its footprint. The layout tree owns
// the children and the geometry and deletes them (QuorvelLayout::deleteNode).
class QuorvelNode
{
public:
    QuorvelNode(QuorvelDefinitions::ModuleType type, QuorvelDefinitions::ModuleModfier modifier, int index,
                QString uuid, int portCount, QuorvelNode** children, AbstractModuleGeometry* geometry);

    // The name presets, assignments and views use for the kind: "core", "button", "dial3x", ...;
    // empty for a kind without one.
    QString getTypeName() const;

    QuorvelDefinitions::ModuleType type;
    QuorvelDefinitions::ModuleModfier modifier;
    int index;
    QString uuid;
    int portCount;
    QuorvelNode** children;
    AbstractModuleGeometry* geometry;

private:
    Q_DISABLE_COPY(QuorvelNode)
};
