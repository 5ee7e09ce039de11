// Opening the display driver where no desktop can be reached: a reason in
// the log, SDL's video closed again, and the framework running offscreen.

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WestonCompositor.h"
#include "platform/drivers/sdl/SdlDriver.h"

namespace {

// Sets variables for one case and puts the earlier values back after it.
class ScopedEnvironment {
public:
    // Records each variable's earlier state before changing it. A null value unsets the variable,
    // and any other value overwrites it. The record is taken before the change so that the
    // destructor can undo exactly what happened here.
    explicit ScopedEnvironment(const std::map<std::string, const char*>& values) {
        for (const auto& entry : values) {
            const char* earlier = std::getenv(entry.first.c_str());
            earlier_[entry.first] =
                earlier ? std::make_pair(true, std::string(earlier)) : std::make_pair(false, std::string());
            if (entry.second)
                setenv(entry.first.c_str(), entry.second, 1);
            else
                unsetenv(entry.first.c_str());
        }
    }
    // Puts back every recorded variable. One that was unset before is unset again, so a value one
    // case sets, such as WAYLAND_DISPLAY, does not carry over into the next case.
    ~ScopedEnvironment() {
        for (const auto& entry : earlier_) {
            if (entry.second.first)
                setenv(entry.first.c_str(), entry.second.second.c_str(), 1);
            else
                unsetenv(entry.first.c_str());
        }
    }

private:
    // Maps each variable name to a pair: whether the variable was set, and its earlier text. The
    // text is empty when the variable was unset.
    std::map<std::string, std::pair<bool, std::string>> earlier_;
};

TEST(SdlOpen, WithoutAReachableDesktopTheDriverIsNotOpenedAndSaysWhy) {
    // An existing directory serves as XDG_RUNTIME_DIR in the Wayland case, so that case reaches
    // the compositor lookup, where no socket by the given name is listening.
    const std::string runtime = ::testing::TempDir();
    // In each case, `environment` maps a variable to its value (nullptr unsets it), and `reason`
    // is a piece of text the log must contain.
    const struct Case {
        const char* what;
        std::map<std::string, const char*> environment;
        const char* reason;
    } cases[] = {
        // Only desktops are tried: SDL's own fallbacks are not reached.
        {"no display at all",
         {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}},
         "not available"},
        {"Wayland asked for, no compositor running",
         {{"DISPLAY", nullptr},
          {"WAYLAND_DISPLAY", "pdfimport-no-compositor"},
          {"XDG_RUNTIME_DIR", runtime.c_str()},
          {"SDL_VIDEODRIVER", "wayland"}},
         "wayland not available"},
        {"an X display that does not exist", {{"DISPLAY", ":9999"}, {"SDL_VIDEODRIVER", "x11"}}, "x11 not available"},
        {"SDL's invisible driver asked for", {{"SDL_VIDEODRIVER", "offscreen"}}, "no display to open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Its scope is one loop turn, so each case starts from the environment the test began
        // with.
        ScopedEnvironment environment(c.environment);
        std::ostringstream log;
        EXPECT_FALSE(SdlDriver::Open(log));
        EXPECT_NE(log.str().find(c.reason), std::string::npos) << log.str();
        // A failed open must also have shut SDL's video subsystem down again, not just returned
        // false.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "SDL's video is closed again";

        // This scope is nested inside `environment` and is destroyed first, so its variables are
        // restored before the case's own variables. Unsetting PDFIMPORT_SCRIPT keeps a script from
        // steering the choice of driver.
        ScopedEnvironment sdl({{"PDFIMPORT_UI", "sdl"}, {"PDFIMPORT_SCRIPT", nullptr}});
        // stderr is captured only around the factory call, so `notice` holds what choosing the
        // driver printed.
        testing::internal::CaptureStderr();
        const std::unique_ptr<Driver> driver = Driver::CreateFromEnvironment();
        const std::string notice = testing::internal::GetCapturedStderr();
        // With SDL unable to open here, the factory falls back to the driver named "offscreen" and
        // says so on stderr.
        EXPECT_STREQ(driver->Name(), "offscreen");
        EXPECT_NE(notice.find("running offscreen"), std::string::npos) << notice;
    }
}

}  // namespace

namespace {

// A compositor without a seat (no keyboard, no pointer: a headless one, a
// kiosk): SDL 2 would crash the whole host in its set-up there.
TEST(SdlOpen, AWaylandCompositorWithoutASeatIsLeftAloneWithAReason) {
    if (!WestonCompositor::Missing().empty()) GTEST_SKIP() << "weston is not installed";
    WestonCompositor headless;
    ASSERT_TRUE(headless.StartHeadless()) << headless.Log();
    // Each entry has the form NAME=value. Below, the first entry's value becomes WAYLAND_DISPLAY
    // and the second's becomes XDG_RUNTIME_DIR. The text after the first '=' is kept: "A=b" gives
    // "b".
    const std::vector<std::string> reach = headless.Environment();
    const std::string socket = reach[0].substr(reach[0].find('=') + 1);
    const std::string runtime = reach[1].substr(reach[1].find('=') + 1);
    const struct Case {
        const char* what;
        // A nullptr leaves SDL_VIDEODRIVER unset, so SDL picks the driver itself.
        const char* videoDriver;
        const char* reason;
    } cases[] = {
        {"Wayland asked for", "wayland", "no other display to try"},
        {"SDL's choice, no X display", nullptr, "trying x11 only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // DISPLAY is unset, so no X server can serve as a way out. Only the seatless compositor is
        // reachable.
        ScopedEnvironment environment({{"DISPLAY", nullptr},
                                       {"WAYLAND_DISPLAY", socket.c_str()},
                                       {"XDG_RUNTIME_DIR", runtime.c_str()},
                                       {"SDL_VIDEODRIVER", c.videoDriver}});
        std::ostringstream log;
        EXPECT_FALSE(SdlDriver::Open(log));
        // Both cases must give the seat reason and, in addition, the case's own note on what was
        // or was not tried next.
        EXPECT_NE(log.str().find("offers no seat"), std::string::npos) << log.str();
        EXPECT_NE(log.str().find(c.reason), std::string::npos) << log.str();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    }
}

}  // namespace
