/*
 * Creates the in-process client and the group of all its devices, then binds the listener and
 * starts the feeder threads that connect back to the bound port.
 */
#include "service.h"

#include <thread>

#include "clients.h"
#include "connections.h"
#include "debug.h"
#include "diagnostics.h"
#include "feeders.h"

namespace lumend {

lumen::Client* mainClient = nullptr;
lumen::Group* lumenGroup = nullptr;

namespace {

// -1 selects the real client. Any other count gives a fake client with devices named "0", "1", and
// so on up to fake - 1; a count of zero or less gives none.
lumen::Client* makeClient(int fake) {
    if (fake == -1) {
        return new ServerClient();
    }
    if (debugOn) {
        message("faking ", fake, " devices\n");
    }
    auto* client = new NullClient();
    for (int i = 0; i < fake; ++i) {
        client->_devices.push_back(std::to_string(i));
    }
    return client;
}

}  // namespace

int startService(const Options& options) {
    mainClient = makeClient(options.fake);
    lumenGroup = new lumen::Group(*mainClient, mainClient->devices());
    // The listener is bound and listening before the feeders start, so their connects succeed even
    // before the event loop runs.
    const int port = startListener(options.port);
    message("listening on stdin and tcp ", port, " . Type help for command list.\n");
    if (options.listenCin) {
        std::thread(readStdin, port).detach();
    }
    if (!options.files.empty()) {
        std::thread(processFiles, port, options.files).detach();
    }
    return port;
}

}  // namespace lumend
