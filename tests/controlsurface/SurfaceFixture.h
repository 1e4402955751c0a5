#pragma once

#include "TessaronTestSupport.h"

#include "QuorvelControlSurface.h"
#include "QuorvelEventHandler.h"

// A connected control surface, linked in, with the fake host's suites: messages go straight to the
// dispatcher, so that the handlers' effect on the host can be compared call by call.
class SurfaceFixture
{
public:
    explicit SurfaceFixture(const FakeHost::Options& options = FakeHost::Options(), unsigned int channelCount = 8)
        : host(options)
        , surface(options.hostIdentifier, host.BasicSuite(), host.StringSuite())
        , handler(&surface, host.StringSuite())
    {
        surface.SetControlSurfaceHost(host.Host());
        surface.SetChannelCount(channelCount);
        host.ClearCalls();
    }

    void send(const std::string& message) { handler.ProcessMessage(message); }

    // Gives back the host's suites and tells what is out of balance (empty when nothing is).
    QString release()
    {
        surface.SetControlSurfaceHost(nullptr);
        return QString::fromStdString(host.LedgerProblems());
    }

    static FakeHost::Options hostKind(unsigned int identifier)
    {
        FakeHost::Options options;
        options.hostIdentifier = identifier;
        return options;
    }

    FakeHost host;
    QuorvelControlSurface surface;
    QuorvelEventHandler handler;
};
