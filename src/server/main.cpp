// lumend: serves the text protocol that drives the attached bars.
#include <hidapi/hidapi.h>

#include <boost/asio/signal_set.hpp>
#include <boost/system/system_error.hpp>
#include <csignal>
#include <iostream>

#include "connections.h"
#include "debug.h"
#include "diagnostics.h"
#include "options.h"
#include "registry.h"
#include "service.h"
#include "widgets.h"

int main(int argc, char** argv) {
    using namespace lumend;
    // A client that vanishes must cost only its own connection.
    std::signal(SIGPIPE, SIG_IGN);

    if (debugOn) {
        message("init hid\n");
    }
    if (hid_init() != 0) {
        message("hid_init failure");
        return 1;
    }

    Options options;
    switch (parseCommandLine(argc, argv, options)) {
        case CommandLine::help:
            writeUsage(std::cerr, argv[0]);
            return 0;
        case CommandLine::missingValue:
            writeUsage(std::cerr, argv[0]);
            return 2;
        case CommandLine::run:
            break;
    }

    if (options.fake == -1) {
        refreshDevices();
    }

    // Installed before the banner, so that a client that saw the banner may signal at once.
    boost::asio::signal_set signals(io, SIGTERM, SIGQUIT, SIGINT);
    signals.async_wait([](const boost::system::error_code& error, int signal) {
        if (!error) {
            onSignal(signal);
        }
    });

    try {
        startService(options);
    } catch (const boost::system::system_error& e) {
        message("cannot listen on tcp port ", options.port & 0xFFFF, ": ", e.code().message(),
                '\n');
        close();
        return 1;
    }

    io.run();

    // Animation threads paint through the handles: stop them before the handles close.
    stopAllWidgets();
    close();
    return 0;
}
