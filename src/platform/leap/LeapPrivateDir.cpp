/*
 * Checks the per-user socket folder and a socket path before the path is used. The folder is
 * created with mode 0700 when absent. Entries are then examined with lstat, so a symbolic link
 * fails the check instead of being followed.
 */
#include "LeapPrivateDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Leap {
namespace detail {

std::string privateSocketDir() { return "/tmp/velmo-" + std::to_string(getuid()); }

bool preparePrivateDir(const std::string& dir, std::string& error) {
    // An existing entry is accepted here because the lstat checks below judge it.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + dir + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Any group or other permission bit fails the check, so a folder with mode 0750 is refused.
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
        error =
            dir + " is not a private directory of this user (mode 0700, owned by uid " + std::to_string(getuid()) + ")";
        return false;
    }
    return true;
}

bool checkSocketPath(const std::string& path, std::string& error) {
    const size_t slash = path.rfind('/');
    // Only a path directly inside privateSocketDir() has its folder checked; a bare name, or a
    // path whose only slash is at index 0, skips the check.
    if (slash != std::string::npos && slash > 0 && path.substr(0, slash) == privateSocketDir() &&
        !preparePrivateDir(path.substr(0, slash), error))
        return false;
    struct stat st {};
    // A path that does not exist yet passes.
    if (lstat(path.c_str(), &st) == 0 && !S_ISSOCK(st.st_mode)) {
        error = path + " is not a socket" + (S_ISLNK(st.st_mode) ? " (a symbolic link)" : "");
        return false;
    }
    return true;
}

}  // namespace detail
}  // namespace Leap
