/*
 * Wraps one spawned simulator process for the tracking tests. start() launches VELMO_HANDSIM with
 * stdin on /dev/null and stderr in a numbered file under the given directory. wait() polls for the
 * exit, kill9() ends the process at once, and errors() reads the stderr file back. pid_ is -1
 * whenever no child is outstanding, and the destructor uses that to decide whether to terminate
 * and reap.
 */
#pragma once
// One velmo-handsim process for the tracking tests, its standard error kept in a file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace tracking_test {

// One velmo-handsim process; killed if still running at the end.
class Sim {
public:
    explicit Sim(std::string dir) : dir_(std::move(dir)) {}
    ~Sim() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    void start(const std::vector<std::string>& args) {
        std::vector<std::string> all{VELMO_HANDSIM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        // Each start writes its own file (handsim-1.err, handsim-2.err, ...), so a second run does
        // not truncate the first run's log.
        err_ = dir_ + "/handsim-" + std::to_string(++runs_) + ".err";
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        // posix_spawn, unlike posix_spawnp, does not search the PATH, so argv[0] must be a usable
        // path. The child inherits this process's environment.
        ASSERT_EQ(posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
    }
    // The exit status, or -1 when it did not end in time.
    int wait(int seconds = 30) {
        int status = 0;
        // Polls every 10 ms, so a wait of 30 seconds makes 3000 tries. A death by signal is
        // reported shell-style as 128 plus the signal number; for example, SIGKILL gives 137.
        for (int i = 0; i < seconds * 100; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            usleep(10000);
        }
        return -1;
    }
    void kill9() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    std::string errors() const {
        std::ifstream in(err_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string dir_;
    std::string err_;
    pid_t pid_ = -1;
    int runs_ = 0;
};

}  // namespace tracking_test
