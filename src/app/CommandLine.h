#pragma once

// velmo-mouse's command line, read before anything starts (no display needed). Its own options are
// --tracking, --help and --version; Qt's own (-display, -platform, -style, ...) pass on to Qt;
// anything else is refused.
class CommandLine {
public:
    enum Verdict {
        Run,       // start the program
        Answered,  // --help or --version was printed: exit 0
        Refused    // one line on standard error said why: exit 2
    };

    // Reads argv. A good --tracking is applied; -display becomes $DISPLAY as well, so that what runs
    // before Qt (the display check, the one-copy lock) looks at the same display.
    static Verdict read(int argc, char** argv);
};
