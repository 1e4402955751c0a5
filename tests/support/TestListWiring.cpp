// Linked into the tests of start-up's room: every service client they make talks to the application
// and profile lists, as in the application. The rooms' libraries are loaded, and so initialised,
// before this program's own static objects.
#include "app/ServiceWiring.h"
#include "servicelink/Brenix.h"

namespace {

const bool kListsWired = [] {
    Brenix::setListWiring(&ServiceWiring::connectLists);
    return true;
}();

} // namespace
