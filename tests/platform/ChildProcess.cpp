/*
 * Starts helper programs for tests with posix_spawnp and ends them. Start and Launch both go
 * through Spawn. Spawn sends the child's standard output to a pipe or a log file, appends the
 * extra variables to a copy of this process's environment, and stores the pid in m_pid. Running
 * and Stop reap the child and set m_pid back to -1, which every method reads as nothing running.
 * Each child leads its own process group, so Stop can signal the whole group.
 */
#include "ChildProcess.h"

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool ChildProcess::Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int outputFd,
                         bool quiet, int closeFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes outputFd (the pipe's write end or the log).
    posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    // Start passes the pipe's read end, which the child must not keep open.
    if (closeFd >= 0) posix_spawn_file_actions_addclose(&actions, closeFd);
    // With a pipe and not quiet, error output is inherited. Only Launch (closeFd < 0) sends it to
    // the log as well.
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    else if (closeFd < 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) envText.push_back(*e);
    // Extra variables come after the inherited ones rather than replacing them.
    for (const std::string& e : env) envText.push_back(e);
    std::vector<char*> envp;
    // envp points into envText's strings, so envText must outlive the spawn call.
    for (std::string& e : envText) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    // A new process group: whatever it starts ends with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's pid its group id, which is what kill(-m_pid, ...) relies on.
    posix_spawnattr_setpgroup(&attributes, 0);
    const int spawned = posix_spawnp(&m_pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) m_pid = -1;
    return spawned == 0;
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         std::string& firstLine, bool quiet, int timeoutMs) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const bool spawned = Spawn(argv, env, fds[1], quiet, fds[0]);
    // The parent closes its write end so that read sees end-of-file once the child's copies close.
    close(fds[1]);
    firstLine.clear();
    if (spawned) {
        // The timeout applies to each byte's poll, so the whole line may take longer than
        // timeoutMs.
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, timeoutMs) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') firstLine += c;
    }
    close(fds[0]);
    // Nothing printed counts as failure, even though the child was started and m_pid keeps its
    // pid.
    return spawned && !firstLine.empty();
}

bool ChildProcess::Launch(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          const std::string& logPath) {
    // O_CLOEXEC keeps the log out of other children. The dup2 copy made for this child does not
    // carry the flag.
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0) return false;
    const bool spawned = Spawn(argv, env, log, false, -1);
    close(log);
    return spawned;
}

bool ChildProcess::Running() {
    if (m_pid <= 0) return false;
    // While the child runs, WNOHANG returns 0; an error (-1) also counts as still running.
    if (waitpid(m_pid, nullptr, WNOHANG) != m_pid) return true;
    m_pid = -1;
    return false;
}

void ChildProcess::Stop(int graceMs) {
    if (m_pid <= 0) return;
    kill(-m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    // Polls every 10 ms until the child is reaped, waitpid fails, or the grace time passes. After
    // that it sends SIGKILL and waits without WNOHANG.
    for (pid_t ended = 0; (ended = waitpid(m_pid, nullptr, WNOHANG)) != m_pid && ended >= 0;) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Whatever it started and left behind in its group goes too.
    kill(-m_pid, SIGKILL);
    m_pid = -1;
}

std::string ChildProcess::ShellAssignments(const std::vector<std::string>& env) {
    std::string prefix;
    for (const std::string& variable : env) {
        const size_t equals = variable.find('=');
        // "A=b c" becomes "A='b c' ". An item without '=' gives find's npos, and npos + 1 wraps to
        // 0, so the whole item is quoted as "'A' ".
        prefix += variable.substr(0, equals + 1) + "'" + variable.substr(equals + 1) + "' ";
    }
    return prefix;
}
