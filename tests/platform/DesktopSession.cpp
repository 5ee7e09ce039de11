/*
 * Builds a private desktop session for tests on an Xvfb display. Start makes a temporary folder
 * tree and a private session bus, then fixes the environment every later program gets. The Start…
 * methods launch desktop daemons into that environment and poll the bus or the display until each
 * is up. Launch refuses before Start, since it needs the folder. Each program and its log path are
 * kept side by side, so Logs can print every program's output, and Stop ends the programs before
 * the bus they talk to and the folder they write in.
 */
#include "DesktopSession.h"

#include <cstdlib>
#include <filesystem>

#include "WaitUntil.h"
#include "XvfbDisplay.h"

namespace {

// Absolute paths of daemons that are not looked up on PATH; Missing checks these as files rather
// than through the shell.
const char* const kXfconfDaemon = "/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd";
const char* const kPortal = "/usr/libexec/xdg-desktop-portal";
const char* const kPortalGtk = "/usr/libexec/xdg-desktop-portal-gtk";
const char* const kAccessibilityLauncher = "/usr/libexec/at-spi-bus-launcher";
const char* const kAccessibilityRegistry = "/usr/libexec/at-spi2-registryd";

// True when the shell's command -v finds the program; its output is discarded, so only the exit
// status counts.
bool OnPath(const std::string& program) {
    return std::system(("command -v '" + program + "' >/dev/null 2>&1").c_str()) == 0;
}

// Joins the names not found with ", ", e.g. {"dbus-daemon", "xfwm4"} with only xfwm4 absent gives
// "xfwm4"; empty means all are there. Names starting with '/' are checked as files, the others on
// PATH.
std::string Missing(const std::vector<std::string>& programs) {
    std::string missing;
    for (const std::string& program : programs)
        if (!(program[0] == '/' ? std::filesystem::exists(program) : OnPath(program)))
            missing += (missing.empty() ? "" : ", ") + program;
    return missing;
}

}  // namespace

// dbus-daemon is in each list because every program started here talks over the session bus.
std::string DesktopSession::MissingWindowManager() { return Missing({"dbus-daemon", kXfconfDaemon, "xfwm4"}); }

std::string DesktopSession::MissingPortal() { return Missing({"dbus-daemon", kPortal, kPortalGtk}); }

std::string DesktopSession::MissingAccessibilityBus() {
    return Missing({"dbus-daemon", kAccessibilityLauncher, kAccessibilityRegistry});
}

// The display must outlive the session, since StartWindowManager reads its window manager name
// through the kept pointer.
bool DesktopSession::Start(const XvfbDisplay& display) {
    m_display = &display;
    m_folder = std::make_unique<TempFolder>();
    const std::string root = m_folder->Path();
    for (const char* sub : {"config", "data", "cache", "runtime", "bus"})
        std::filesystem::create_directories(root + "/" + sub);
    // The runtime folder is owner-only (0700), which the XDG base directory rules require of
    // XDG_RUNTIME_DIR.
    std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
    if (!m_bus.Start(root + "/bus")) return false;
    // Built only after the bus is up, because its address is known only then; every Launch hands
    // these variables to its program.
    m_environment = {
        "DISPLAY=" + display.Name(),
        "DBUS_SESSION_BUS_ADDRESS=" + m_bus.Address(),
        "XDG_CONFIG_HOME=" + root + "/config",
        "XDG_DATA_HOME=" + root + "/data",
        "XDG_CACHE_HOME=" + root + "/cache",
        "XDG_RUNTIME_DIR=" + root + "/runtime",
        "XDG_CURRENT_DESKTOP=XFCE",
        // Settings from the defaults only, local files only, and no
        // accessibility bus of the desktop's own.
        "GSETTINGS_BACKEND=memory",
        "GIO_USE_VFS=local",
        "NO_AT_BRIDGE=1",
    };
    return true;
}

// Programs go newest first, then the bus, then the folder that holds the bus's socket and the
// logs.
void DesktopSession::Stop() {
    while (!m_programs.empty()) m_programs.pop_back();
    m_bus.Stop();
    m_folder.reset();
}

std::string DesktopSession::ShellEnvironment() const { return ChildProcess::ShellAssignments(m_environment); }

// Each log is headed by "--- " and its path, then its whole text.
std::string DesktopSession::Logs() const {
    std::string text;
    for (const std::string& log : m_logs) text += "--- " + log + ":\n" + TempFolder::Read(log);
    return text;
}

// The log path is recorded before the launch, so Logs also shows the output of a program that
// failed to start.
bool DesktopSession::Launch(const std::string& name, const std::vector<std::string>& argv) {
    if (!m_folder) return false;
    m_logs.push_back(m_folder->File(name + ".log"));
    m_programs.push_back(std::make_unique<ChildProcess>());
    return m_programs.back()->Launch(argv, m_environment, m_logs.back());
}

// Polls the bus through WaitUntil for up to its default 10 s.
bool DesktopSession::WaitForBusName(const std::string& name) const {
    return WaitUntil([&] { return m_bus.HasOwner(name); });
}

bool DesktopSession::StartWindowManager() {
    // The window manager reads its settings from the settings daemon.
    if (!Launch("xfconfd", {kXfconfDaemon}) || !WaitForBusName("org.xfce.Xfconf")) return false;
    // Compositing off and no session manager client, as no session manager runs in this session.
    if (!Launch("xfwm4", {"xfwm4", "--compositor=off", "--sm-client-disable"})) return false;
    // xfwm4 counts as running once WindowManagerName, read through the root's
    // _NET_SUPPORTING_WM_CHECK, is "Xfwm4".
    return WaitUntil([this] { return m_display->WindowManagerName() == "Xfwm4"; });
}

bool DesktopSession::StartPortal() {
    // The portal finds its back end on the bus when it starts.
    if (!Launch("portal-gtk", {kPortalGtk}) || !WaitForBusName("org.freedesktop.impl.portal.desktop.gtk")) return false;
    // The front end starts only after the back end owns its name, and success needs both names on
    // the bus.
    return Launch("portal", {kPortal}) && WaitForBusName("org.freedesktop.portal.Desktop");
}

bool DesktopSession::StartAccessibilityBus() {
    // Only the launcher is started; success is its name org.a11y.Bus appearing on the bus.
    return Launch("at-spi-bus-launcher", {kAccessibilityLauncher}) && WaitForBusName("org.a11y.Bus");
}
