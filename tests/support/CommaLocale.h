#pragma once

// Makes a decimal-comma locale (de_DE.UTF-8) available to a test without touching the system:
// the locale is compiled once into a private folder that LOCPATH points at.
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>

inline bool activateCommaLocale() {
    const std::string dir = "/tmp/velmo-locales-" + std::to_string(getuid());
    const std::string target = dir + "/de_DE.UTF-8";
    if (access((target + "/LC_NUMERIC").c_str(), R_OK) != 0) {
        // Several tests may compile it at once: each into a folder of its own, renamed into place
        // whole. The first rename wins; a later one fails on the full folder and its copy goes.
        mkdir(dir.c_str(), 0700);
        std::string work = dir + "/.de_DE.UTF-8.XXXXXX";
        if (mkdtemp(work.data()) == nullptr) return false;
        const std::string cmd = "localedef -i de_DE -f UTF-8 '" + work + "' >/dev/null 2>&1";
        // localedef may end with status 1 over mere warnings: the compiled file is what counts.
        const bool made = std::system(cmd.c_str()) >= 0 && access((work + "/LC_NUMERIC").c_str(), R_OK) == 0;
        if (!made || rename(work.c_str(), target.c_str()) != 0) {
            const int removed = std::system(("rm -rf '" + work + "'").c_str());
            (void)removed;
        }
        if (access((target + "/LC_NUMERIC").c_str(), R_OK) != 0) return false;
    }
    setenv("LOCPATH", dir.c_str(), 1);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) return false;
    const struct lconv* lc = std::localeconv();
    return lc != nullptr && lc->decimal_point != nullptr && lc->decimal_point[0] == ',';
}

inline void restoreCLocale() { std::setlocale(LC_ALL, "C"); }
