/*
 * Runs weston for tests with its own runtime folder, config file and socket name. Launch writes
 * the config, starts weston with the chosen back end and waits until the socket appears in the
 * runtime folder. StartNested also waits for the background colour to show in the X window;
 * StartHeadless needs nothing more. Environment and Log read from the folder, so they are empty
 * before a start and after Stop.
 */
#include "WestonCompositor.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "WaitUntil.h"
#include "XvfbDisplay.h"

std::string WestonCompositor::Missing() {
    return std::system("command -v weston >/dev/null 2>&1") == 0 ? std::string() : "weston";
}

bool WestonCompositor::Launch(const std::vector<std::string>& backendArguments) {
    m_folder = std::make_unique<TempFolder>();
    const std::string runtime = m_folder->File("runtime");
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const std::string config = m_folder->File("weston.ini");
    char colour[16];
    // kBackground as an opaque ARGB value, e.g. 0x203040 becomes "0xff203040"; ten characters and
    // the terminator fit in 16.
    std::snprintf(colour, sizeof colour, "0xff%06x", kBackground);
    // No panel, no screen lock, no on-screen keyboard: only what clients show.
    std::ofstream(config) << "[core]\nidle-time=0\nrequire-input=false\n"
                          << "[shell]\npanel-position=none\nlocking=false\nbackground-color=" << colour << "\n"
                          << "[input-method]\npath=/bin/true\n";
    // A fixed name is enough because each compositor has its own XDG_RUNTIME_DIR, where the socket
    // is created.
    m_socket = "wayland-test";
    std::vector<std::string> argv{"weston", "--config=" + config, "--socket=" + m_socket, "--idle-time=0"};
    argv.insert(argv.end(), backendArguments.begin(), backendArguments.end());
    if (!m_weston.Launch(argv, {"XDG_RUNTIME_DIR=" + runtime}, m_folder->File("weston.log"))) return false;
    // The socket file in the runtime folder means clients can connect.
    return WaitUntil([&] { return std::filesystem::exists(runtime + "/" + m_socket); });
}

bool WestonCompositor::StartNested(const XvfbDisplay& display, int width, int height) {
    if (!Launch({"--backend=x11-backend.so", "--use-pixman", "--width=" + std::to_string(width),
                 "--height=" + std::to_string(height)}))
        return false;
    // The shell's background drawn in the output window: clients can come.
    return WaitUntil([&] {
        // One pixel mid-width, two rows above the bottom, e.g. (400, 598) for 800x600, compared
        // with the background colour.
        const std::vector<uint32_t> corner = display.Pixels(width / 2, height - 2, 1, 1);
        return !corner.empty() && corner[0] == kBackground;
    });
}

bool WestonCompositor::StartHeadless() { return Launch({"--backend=headless-backend.so"}); }

void WestonCompositor::Stop() {
    m_weston.Stop();
    m_folder.reset();
}

std::vector<std::string> WestonCompositor::Environment() const {
    // Empty before a start and after Stop, since the folder is gone.
    if (!m_folder) return {};
    return {"WAYLAND_DISPLAY=" + m_socket, "XDG_RUNTIME_DIR=" + m_folder->File("runtime")};
}

std::string WestonCompositor::ShellEnvironment() const { return ChildProcess::ShellAssignments(Environment()); }

std::string WestonCompositor::Log() const { return m_folder ? TempFolder::Read(m_folder->File("weston.log")) : ""; }
