/*
 * Keeps one module's data as passed in, storing the port array and footprint as bare pointers, and
 * looks its type name up afresh on each call.
 */
#include "servicelink/QuorvelNode.h"

#include "servicelink/ModuleTypeTable.h"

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
    const ModuleTypeEntry* entry = ModuleTypeTable::find(type);
    // A kind the table lacks gives a null entry, which must not be dereferenced.
    return entry ? entry->typeName : QString();
}
