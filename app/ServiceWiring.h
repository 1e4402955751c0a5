#pragma once

class Brenix;

// Connects a service client with the application and profile lists: the lists' edits and commands
// leave through the client, and the client's applications, application status, running
// applications, profiles and share answers reach the lists. Each connection ends with the client's
// shut-down. Start-up hands it to the client (Brenix::setListWiring), which runs it while it is
// made, before anything else listens to it.
class ServiceWiring
{
public:
    static void connectLists(Brenix* client);
};
