/*
 * Checks argv before Qt starts: the program's own options are recognised, Qt's options are let
 * through by name, and anything else refuses the run with one line on standard error. The first
 * pass only classifies arguments; afterwards --help or --version answers, or else the tracking
 * option is applied and a -display value is exported as DISPLAY.
 */
#include "CommandLine.h"

#include "TrackingOption.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Qt 5's own options, as QApplication takes them out of the command line: with one or two dashes,
// those of the first list followed by a value.
const char* const qtWithValue[] = {"platform",      "platformpluginpath",
                                   "platformtheme", "qwindowgeometry",
                                   "qwindowtitle",  "qwindowicon",
                                   "geometry",      "title",
                                   "icon",          "display",
                                   "name",          "plugin",
                                   "session",       "style",
                                   "stylesheet",    "visual"};
const char* const qtFlags[] = {"reverse", "testability", "widgetcount", "nograb", "dograb"};
// ... and those written as -name=value.
const char* const qtJoined[] = {"style=", "stylesheet=", "qmljsdebugger="};

// Matches name against each entry exactly, or by its start when prefix is set, so "style=fusion"
// matches "style=" in qtJoined.
bool inList(const std::string& name, const char* const* list, std::size_t count, bool prefix) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t n = std::strlen(list[i]);
        if (prefix ? name.compare(0, n, list[i]) == 0 : name == list[i]) return true;
    }
    return false;
}

CommandLine::Verdict refuse(const std::string& why) {
    std::fprintf(stderr, "velmo-mouse: %s (velmo-mouse --help lists the options)\n", why.c_str());
    return CommandLine::Refused;
}

const char* const usage =
    "usage: velmo-mouse [--tracking SOURCE] [Qt options]\n"
    "       velmo-mouse --help | --version\n"
    "\n"
    "Drives the pointer with one bare hand over a hand-tracking sensor; it lives in the\n"
    "system tray of an X11 session (man velmo-mouse).\n"
    "\n"
    "  --tracking SOURCE  where hands come from: unix:PATH (a tracking service's socket,\n"
    "                     such as velmo-handsim's), ws://HOST:PORT/PATH (a sensor's\n"
    "                     WebSocket server) or auto (the default; also $VELMO_TRACKING)\n"
    "  --help             print this and exit\n"
    "  --version          print the version and exit\n"
    "  Qt options         such as -display DISPLAY, -platform xcb, -style NAME\n";

}  // namespace

CommandLine::Verdict CommandLine::read(int argc, char** argv) {
    const char* answer = nullptr;
    const char* display = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "--version") {
            // Only the first of --help and --version counts, so "--version --help" prints the
            // version.
            if (!answer) answer = argv[i];
            continue;
        }
        if (arg == "--tracking") {
            ++i;  // a missing value is the tracking option's to report
            continue;
        }
        if (arg.compare(0, 11, "--tracking=") == 0) continue;
        // A lone "-" or a word without a leading dash is refused.
        if (arg.size() < 2 || arg[0] != '-') return refuse("unexpected argument " + arg);
        // One or two leading dashes are dropped, so "-display" and "--display" both give
        // "display".
        const std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
        if (inList(name, qtFlags, sizeof qtFlags / sizeof *qtFlags, false) ||
            inList(name, qtJoined, sizeof qtJoined / sizeof *qtJoined, true))
            continue;
        if (!inList(name, qtWithValue, sizeof qtWithValue / sizeof *qtWithValue, false))
            return refuse("unknown option " + arg);
        // A value option given as the last argument has nothing to take.
        if (i + 1 >= argc) return refuse("option " + arg + " needs a value");
        if (name == "display") display = argv[i + 1];
        // Skips the value so it is not read as an option: "-style fusion" consumes "fusion".
        ++i;
    }
    // Answering comes only after the whole scan, so a bad argument anywhere refuses even alongside
    // --help.
    if (answer) {
        if (std::strcmp(answer, "--version") == 0)
            std::printf("velmo-mouse %s\n", VELMO_VERSION);
        else
            std::fputs(usage, stdout);
        return Answered;
    }
    std::string error;
    // applyTrackingOption scans argv again for --tracking; its error text already names the
    // problem.
    if (!applyTrackingOption(argc, argv, error)) {
        std::fprintf(stderr, "velmo-mouse: %s\n", error.c_str());
        return Refused;
    }
    // When -display appears more than once, the last one wins, since each overwrites display.
    if (display) qputenv("DISPLAY", QByteArray(display));
    return Run;
}
