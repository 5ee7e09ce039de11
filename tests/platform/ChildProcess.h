#pragma once

// A program a test starts and ends: a bus daemon, a window manager, a
// compositor, a desktop service. It is ended when the object goes, so no
// test leaves one running.

#include <string>
#include <vector>

#include <sys/types.h>

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { Stop(); }

    // Starts `argv` with `env` added to this process's environment; the
    // first line it prints is read (within `timeoutMs`) into `firstLine`.
    // `quiet` drops its error output (the bus daemon's notices about limits
    // it may not raise).
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, std::string& firstLine,
               bool quiet = false, int timeoutMs = 10000);
    // Starts `argv` with `env` added, its output and errors going to `logPath`.
    bool Launch(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& logPath);
    // Whether it still runs (false once it ended by itself).
    bool Running();
    // Ends it (SIGTERM, then SIGKILL after `graceMs`) and waits for it.
    void Stop(int graceMs = 3000);

    // "NAME='value' ..." of "NAME=value" items, to start a shell command with.
    static std::string ShellAssignments(const std::vector<std::string>& env);

private:
    bool Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int outputFd, bool quiet,
               int closeFd);

    pid_t m_pid = -1;
};
