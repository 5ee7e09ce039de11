/*
 * Tests the process-wide display scale: parsing a scale from text, mapping a screen resolution to
 * a percentage step, scaling sizes and line widths, choosing the scale from the PDFIMPORT_SCALE
 * environment variable or from the window manager's driver, sizing fonts, and reading the desktop
 * text resolution from a resource listing. SetPercent(0) makes DisplayScale choose again, from a
 * usable environment value first and otherwise from the driver, while a nonzero argument sets the
 * percentage directly. Because the scale is shared by the whole process, the fixture resets both
 * the variable and the percentage after every test.
 */
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>

#include <gtest/gtest.h>

#include "platform/drawing/CDC.h"
#include "platform/drawing/CFont.h"
#include "platform/drawing/DisplayScale.h"
#include "platform/drivers/offscreen/OffscreenDriver.h"
#include "platform/drivers/sdl/DesktopResolution.h"
#include "platform/window/CDialog.h"
#include "platform/window/WindowManager.h"

namespace {

// Each test leaves the process at the layout's own scale.
class DisplayScaleTest : public ::testing::Test {
protected:
    // Clearing the variable matters because any later SetPercent(0) would read it again; resetting
    // to 100 returns Scale to leaving sizes unchanged for the next test.
    void TearDown() override {
        unsetenv("PDFIMPORT_SCALE");
        DisplayScale::SetPercent(100);
    }
};

// A driver on a screen that asks for twice the layout's size.
class HighResolutionDriver : public OffscreenDriver {
public:
    HighResolutionDriver() : OffscreenDriver(std::cerr) {}
    // Overriding ScalePercent is how a driver reports its screen's scale; DisplayScale reads it
    // when SetPercent(0) finds no usable environment value.
    int ScalePercent() const override { return 200; }
};

}  // namespace

// Accepted texts are factors with at most two decimals, using a dot or a comma, or whole
// percentages with the % sign right after the digits; the accepted results here run from 100 to
// 400, so 0.5, 5 and 99% are refused, and a digit string too long for an int is refused rather
// than wrapping.
TEST_F(DisplayScaleTest, ParsesFactorsAndPercentages) {
    const struct {
        const char* text;
        int percent;  // 0: refused
    } cases[] = {
        {"1", 100},   {"2", 200},          {"1.5", 150}, {"1,5", 150}, {"1.25", 125}, {"1.75", 175}, {"150%", 150},
        {"4", 400},   {"400%", 400},       {"0.5", 0},   {"0", 0},     {"5", 0},      {"1.", 0},     {".5", 0},
        {"1.255", 0}, {"1.5%", 0},         {"150 %", 0}, {"x", 0},     {"", 0},       {"-2", 0},     {"2x", 0},
        {"99%", 0},   {"9999999999999", 0}};
    for (const auto& c : cases) {
        // -1 is never a valid result, so a successful parse that left the output untouched would
        // fail the comparison below.
        int percent = -1;
        const bool parsed = DisplayScale::ParsePercent(c.text, &percent);
        EXPECT_EQ(parsed, c.percent != 0) << '"' << c.text << '"';
        if (parsed) {
            EXPECT_EQ(percent, c.percent) << '"' << c.text << '"';
        }
    }
}

// The resolution over 96, as a percentage, is rounded to the nearest quarter step and kept within
// 100 to 400: 160 dpi is 166.7%, nearer 175 than 150; 72 dpi is 75%, raised to 100; zero, negative
// and NaN resolutions give 100.
TEST_F(DisplayScaleTest, ScreenResolutionGivesTheNearestDesktopStep) {
    const struct {
        float dpi;
        int percent;
    } cases[] = {{96, 100},  {100, 100}, {120, 125}, {144, 150}, {160, 175},  {192, 200},
                 {288, 300}, {72, 100},  {0, 100},   {-1, 100},  {1e6f, 400}, {NAN, 100}};
    for (const auto& c : cases) EXPECT_EQ(DisplayScale::PercentForDpi(c.dpi), c.percent) << c.dpi;
}

// Scale rounds to nearest with halves away from zero (150% of 13 is 19.5, giving 20; of -3 is
// -4.5, giving -5), while ScaleLine never rounds a positive product up (19.5 gives 19, 250% of 1
// gives 2) so a line width stays whole; for -3 at 150% it expects -3.
TEST_F(DisplayScaleTest, SizesRoundAndLinesStayWholeAndSharp) {
    const struct {
        int percent, pixels, size, line;
    } cases[] = {{100, 1, 1, 1},    {100, 13, 13, 13}, {150, 1, 2, 1}, {150, 2, 3, 3},
                 {150, 13, 20, 19}, {150, -3, -5, -3}, {200, 1, 2, 2}, {200, 16, 32, 32},
                 {125, 1, 1, 1},    {250, 1, 3, 2},    {150, 0, 0, 0}};
    for (const auto& c : cases) {
        DisplayScale::SetPercent(c.percent);
        EXPECT_EQ(DisplayScale::Scale(c.pixels), c.size) << c.percent << "% of " << c.pixels;
        EXPECT_EQ(DisplayScale::ScaleLine(c.pixels), c.line) << c.percent << "% of " << c.pixels;
    }
}

TEST_F(DisplayScaleTest, EnvironmentChoosesTheScaleAndABadValueFallsBackToTheDisplay) {
    setenv("PDFIMPORT_SCALE", "1.5", 1);
    // Zero makes DisplayScale choose again, so the variable set just above is read here; 150%
    // gives 144 logical pixels per inch, 96 times 1.5.
    DisplayScale::SetPercent(0);
    EXPECT_EQ(DisplayScale::Percent(), 150);
    EXPECT_EQ(DisplayScale::LogPixels(), 144);
    // An unparsable value is not an error: the scale falls back to what the driver reports.
    setenv("PDFIMPORT_SCALE", "huge", 1);
    DisplayScale::SetPercent(0);
    EXPECT_EQ(DisplayScale::Percent(), 100);  // the offscreen screen has no resolution of its own
}

TEST_F(DisplayScaleTest, WithoutTheEnvironmentTheScaleIsTheDriversAndStaysOnceAsked) {
    unsetenv("PDFIMPORT_SCALE");
    WindowManager::Instance().UseDriver(std::make_unique<HighResolutionDriver>());
    DisplayScale::SetPercent(0);
    EXPECT_EQ(DisplayScale::Percent(), 200);
    // Replacing the driver after the scale was chosen does not make DisplayScale ask the new
    // driver.
    WindowManager::Instance().UseDriver(std::make_unique<OffscreenDriver>(std::cerr));
    EXPECT_EQ(DisplayScale::Percent(), 200) << "windows already made keep their size";
}

TEST_F(DisplayScaleTest, PointFontsFollowTheScreenResolution) {
    // 8 points are 11 pixels at 96 dpi, 16 at 144 and 21 at 192, as points
    // always convert; fonts given in pixels at 96 dpi grow with the layout.
    const struct { int percent, em; } cases[] = {{100, 11}, {125, 13}, {150, 16}, {200, 21}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        DisplayScale::SetPercent(c.percent);
        // Three fonts per step: a point size, the stock GUI font, and a font whose zero height
        // asks for the default size; the last two must match Scale(11) at the current percentage.
        CFont font, stock, defaultSize;
        // The size is in tenths of a point, so 80 is the 8 points the table expects.
        ASSERT_TRUE(font.CreatePointFont(80, "MS Sans Serif"));
        ASSERT_TRUE(stock.CreateStockObject(DEFAULT_GUI_FONT));
        ASSERT_TRUE(defaultSize.CreateFont(0, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial"));
        EXPECT_EQ(font.Instance()->EmPixels(), c.em);
        EXPECT_EQ(stock.Instance()->EmPixels(), DisplayScale::Scale(11));
        EXPECT_EQ(defaultSize.Instance()->EmPixels(), DisplayScale::Scale(11));
    }
}

// Only a line whose key is exactly Xft.dpi followed by a colon counts, with a tab or a space
// before the value and an optional carriage return; a missing, empty, non-numeric, negative or
// enormous value, a different key or an empty listing gives 0.
TEST_F(DisplayScaleTest, DesktopTextResolutionIsReadFromTheResourceListing) {
    const struct {
        const char* resources;
        float dpi;
    } cases[] = {
        {"Xft.dpi:\t192\n", 192}, {"Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
        {"Xft.dpi: 120", 120},    {"Xft.dpi:\t96.5\r\n", 96.5f},
        {"Xft.dpix:\t192\n", 0},  {"*dpi:\t192\n", 0},
        {"Xft.dpi:\t\n", 0},      {"Xft.dpi:\tlarge\n", 0},
        {"Xft.dpi:\t-96\n", 0},   {"Xft.dpi:\t1e30\n", 0},
        {"Xft.dpi\n", 0},         {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(DesktopResolution::XftDpiOfResources(c.resources), c.dpi) << c.resources;
}
