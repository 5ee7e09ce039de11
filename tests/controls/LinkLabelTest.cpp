/*
 * Tests the link label control in two ways. The static FillGradient routine is painted onto an
 * offscreen surface prefilled with a marker colour and checked pixel by pixel. The other tests
 * drive labels of the shared controls dialog and check background gradients, text and background
 * blinking, clicks with their link kinds and parent messages, the hover cursor, edits to the font
 * description, and emboss, border and rotation drawing. The RedText helper gives the page label a
 * known size, text and red foreground, so ink checks can tell its text from black or from the
 * background. The last test uses a label that has no window at all.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "platform/drawing/SysColors.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// No gradient in these tests gives this colour: black to white yields equal channels and red to
// white keeps red at 255. Any pixel still equal to it was never painted.
constexpr COLORREF kMarker = RGB(1, 2, 3);

class LinkLabelTest : public ControlsTest {
protected:
    // The page label, wide enough for its text, in red on its own.
    CLinkLabel& RedText() {
        CLinkLabel& label = Dialog().page;
        // Places the label and gives it a non-empty text, so the ink checks have glyphs to look
        // for.
        label.MoveWindow(100, 45, 60, 20);
        label.ChangeText("XXXX");
        // Red ink lets ShowsInk(label, Reddish) tell the real text colour apart from the black
        // used while blinking is off.
        label.SetForeground(kRed);
        return label;
    }
};

// Paints a gradient into a surface of the marker colour; returns the surface.
Surface Gradient(int left, int width, COLORREF from, COLORREF to) {
    // 240 columns hold the widest band, which runs from column 20 to 220. Rows 0 and 5 lie outside
    // the painted rows 1 to 4, so the tests can check that nothing spills above or below.
    Surface pixels(240, 6, Surface::FromColorRef(kMarker));
    CDC dc(&pixels);
    // The rectangle's right and bottom edges are exclusive: columns left to left + width - 1 and
    // rows 1 to 4 get painted.
    CLinkLabel::FillGradient(dc, CRect(left, 1, left + width, 5), from, to);
    return pixels;
}

// Turns a surface pixel back into a COLORREF so it compares directly with the RGB constants.
COLORREF At(const Surface& pixels, int x, int y) { return Surface::ToColorRef(pixels.At(x, y)); }

TEST(LinkLabelGradient, AZeroWidthLabelGetsNoBand) {
    // With zero width the whole 240 x 6 surface must keep the marker colour. ASSERT_EQ stops at
    // the first stray pixel instead of reporting up to 1440 failures.
    const Surface pixels = Gradient(10, 0, kRed, kWhite);
    for (int y = 0; y < pixels.Height(); ++y)
        for (int x = 0; x < pixels.Width(); ++x) ASSERT_EQ(At(pixels, x, y), kMarker) << x << "," << y;
}

TEST(LinkLabelGradient, AOnePixelLabelGetsOneBandInTheStartColour) {
    const Surface pixels = Gradient(10, 1, kRed, kWhite);
    // A one-pixel band holds only the start colour, down all four painted rows of column 10.
    for (int y = 1; y < 5; ++y) EXPECT_EQ(At(pixels, 10, y), kRed) << y;
    // The four neighbours left, right, above and below the band must stay unpainted.
    const POINT outside[] = {{9, 2}, {11, 2}, {10, 0}, {10, 5}};
    for (POINT p : outside) EXPECT_EQ(At(pixels, p.x, p.y), kMarker) << p.x << "," << p.y;
}

TEST(LinkLabelGradient, TwoHundredPixelsGetAHundredBandsOfTwo) {
    const Surface pixels = Gradient(20, 200, kBlack, kWhite);
    // The step is 255 * 256 / 100 = 652 in values scaled by 256.
    for (int band = 0; band < 100; ++band) {
        // Band b starts at b * 652 / 256, truncated. For example, band 1 gives 652 / 256 = 2, and
        // band 99 gives 64548 / 256 = 252.
        const int grey = band * 652 / 256;
        // Each band covers two columns, 20 + 2b and 21 + 2b. Rows 1 and 4 are the first and last
        // painted rows.
        for (int x = 20 + 2 * band; x < 22 + 2 * band; ++x) {
            ASSERT_EQ(At(pixels, x, 1), RGB(grey, grey, grey)) << "band " << band;
            ASSERT_EQ(At(pixels, x, 4), RGB(grey, grey, grey)) << "band " << band;
        }
    }
    EXPECT_EQ(At(pixels, 20, 2), kBlack);
    // The last column reaches only 252, not 255, because the final band starts at 99 steps and
    // never gets to the end colour.
    EXPECT_EQ(At(pixels, 219, 2), RGB(252, 252, 252));
    // Columns 220 and 19 sit just past each end, and rows 0 and 5 lie just outside the band: all
    // must keep the marker.
    EXPECT_EQ(At(pixels, 220, 2), kMarker);
    EXPECT_EQ(At(pixels, 19, 2), kMarker);
    EXPECT_EQ(At(pixels, 100, 0), kMarker);
    EXPECT_EQ(At(pixels, 100, 5), kMarker);
}

TEST(LinkLabelGradient, NarrowLabelsGetABandPerColumnAndTheLastTakesTheRest) {
    struct Case {
        int width;
        // Field lastBandStart is an offset from the band's left edge; lastGrey and secondGrey are
        // the expected greys of the last band and of column offset 1.
        int lastBandStart;  // offset of the last band
        int lastGrey;
        int secondGrey;
    };
    // Below 100 pixels: one band per column. 150 pixels: 99 bands of one
    // pixel, and the last runs to the right edge.
    const Case cases[] = {{50, 49, 49 * 1305 / 256, 1305 / 256}, {150, 99, 99 * 652 / 256, 652 / 256}};
    // At width 50 the step is 255 * 256 / 50 = 1305, so the last band is 49 * 1305 / 256 = 249 and
    // the second is 5. At width 150 the step is 652, with grey 252 last and grey 2 second.
    for (const Case& c : cases) {
        const Surface pixels = Gradient(10, c.width, kBlack, kWhite);
        const int grey = c.lastGrey;
        // At width 150 the last band runs from offset 99 to 149, so 51 columns all hold grey 252.
        for (int x = 10 + c.lastBandStart; x < 10 + c.width; ++x)
            EXPECT_EQ(At(pixels, x, 2), RGB(grey, grey, grey)) << c.width << " at " << x;
        EXPECT_EQ(At(pixels, 10 + c.width, 2), kMarker) << c.width;
        // Column 11 is offset 1, which is the second band in both cases because the bands there
        // are one pixel wide.
        EXPECT_EQ(At(pixels, 11, 2), RGB(c.secondGrey, c.secondGrey, c.secondGrey)) << c.width;
    }
}

TEST_F(LinkLabelTest, ABackgroundGradientFillsTheLabel) {
    CLinkLabel& label = Dialog().page;
    label.MoveWindow(60, 45, 200, 10);
    // With no text, only the background is painted, so any pixel reflects the fill alone.
    label.ChangeText("");
    label.SetBackground(kBlack, kWhite, TRUE);
    EXPECT_EQ(PixelOf(label, 0, 5), kBlack);
    // The right edge of a 200-pixel label ends at 252, the same value FillGradient gives for 200
    // pixels in the free-standing test.
    EXPECT_EQ(PixelOf(label, 199, 5), RGB(252, 252, 252));
    label.SetBackground(kRed);
    // A plain background colour replaces the gradient, right up to the last column.
    EXPECT_EQ(PixelOf(label, 199, 5), kRed);
}

TEST_F(LinkLabelTest, BlinkingTextStartsOffAndTogglesEveryHalfSecond) {
    CLinkLabel& label = RedText();
    // This precondition shows the red text is visible before blinking starts, so the later
    // negative checks are meaningful.
    ASSERT_TRUE(ShowsInk(label, Reddish));
    label.BlinkText(TRUE);
    // Off until the first tick: any repaint draws the text black when no
    // background colour was chosen.
    label.Invalidate();
    EXPECT_FALSE(label.GetBlinkPhase());
    EXPECT_FALSE(ShowsInk(label, Reddish));
    EXPECT_TRUE(ShowsInk(label, Dark));

    // Each Tick moves the tick count on by 500 ms, as the check inside the loop confirms. The
    // phase switches on, off and on again at 500, 1000 and 1500.
    const DWORD start = GetTickCount();
    struct Phase {
        DWORD at;
        bool on;
    };
    const Phase phases[] = {{500, true}, {1000, false}, {1500, true}};
    for (const Phase& p : phases) {
        Tick();
        EXPECT_EQ(GetTickCount() - start, p.at);
        EXPECT_EQ(label.GetBlinkPhase(), p.on) << p.at;
        EXPECT_EQ(ShowsInk(label, Reddish), p.on) << p.at;
    }

    // Off on a white background: the text vanishes into it.
    label.SetBackground(kWhite);
    // Turning blinking on again starts once more in the off phase, which is now drawn in the white
    // background colour.
    label.BlinkText(TRUE);
    label.Invalidate();
    EXPECT_FALSE(ShowsInk(label, Reddish));
    EXPECT_FALSE(ShowsInk(label, Dark));
    // Stopping the blinking clears the blink kind and brings the red text back without another
    // Invalidate.
    label.BlinkText(FALSE);
    EXPECT_EQ(label.GetBlinkKind(), CLinkLabel::NoBlink);
    EXPECT_TRUE(ShowsInk(label, Reddish));
}

TEST_F(LinkLabelTest, StoppingBackgroundBlinkingNeverLeavesTheTextHidden) {
    CLinkLabel& label = RedText();
    label.BlinkText(TRUE);
    label.Invalidate();
    ASSERT_FALSE(ShowsInk(label, Reddish));
    // The label is blinking text and sits in its off phase when background blinking is switched
    // off.
    label.BlinkBackground(FALSE);
    // The kind stays BlinkingText, yet the text is drawn again.
    EXPECT_EQ(label.GetBlinkKind(), CLinkLabel::BlinkingText);
    EXPECT_TRUE(ShowsInk(label, Reddish));

    // Background blinking keeps the timer running but changes nothing visible.
    label.BlinkBackground(TRUE);
    // Switching to background blinking replaces text blinking.
    EXPECT_EQ(label.GetBlinkKind(), CLinkLabel::BlinkingBackground);
    Tick();
    // After one tick the red text still shows.
    EXPECT_TRUE(ShowsInk(label, Reddish));
}

TEST_F(LinkLabelTest, ClicksOpenLinksOrTellTheParent) {
    struct Case {
        const char* name;
        // Field target is the value given to SetTarget, which may be null.
        int kind;  // 0 none, 1 web, 2 mail
        BOOL notify;
        const char* target;
        const char* opened;  // null: nothing
    };
    // The web link with no target opens the label's own text. The mail link opens that text with a
    // mailto: prefix and ignores the target. Notify sends a notification and opens nothing. No
    // link does nothing at all.
    const Case cases[] = {
        {"web link opens its text", 1, FALSE, nullptr, "Open"},
        {"web link opens its target", 1, FALSE, "https://example.org/a b", "https://example.org/a b"},
        {"mail link", 2, FALSE, "ignored", "mailto:Open"},
        {"notify", 1, TRUE, "https://example.org/", nullptr},
        {"no link", 0, FALSE, nullptr, nullptr},
    };
    ControlsDialog& dlg = Dialog();
    RecordingLinkLabel& open = dlg.open;
    for (const Case& c : cases) {
        // Both logs are cleared for each case, so every case is judged only by what its own click
        // produced.
        dlg.events.clear();
        open.opened.clear();
        open.SetTarget(c.target);
        // A kind of 0 still calls SetWebLink, with FALSE, which turns the link off.
        if (c.kind == 2)
            open.SetMailtoLink(TRUE, c.notify);
        else
            open.SetWebLink(c.kind == 1, c.notify);
        ClickAt(open, 3, 3);

        if (c.opened) {
            ASSERT_EQ(open.opened.size(), 1u) << c.name;
            EXPECT_EQ(open.opened[0], c.opened) << c.name;
        } else {
            EXPECT_TRUE(open.opened.empty()) << c.name;
        }
        std::vector<ControlsDialog::Event> expected;
        // The notification comes first, then STN_CLICKED. The command is sent for any link kind,
        // even with notify set, and never when there is no link.
        if (c.notify) expected.push_back({WM_NOTIFY, IDC_OPEN_LINK, CLinkLabel::kClickNotification});
        if (c.kind != 0) expected.push_back({WM_COMMAND, IDC_OPEN_LINK, STN_CLICKED});
        ASSERT_EQ(dlg.events.size(), expected.size()) << c.name;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(dlg.events[i].message, expected[i].message) << c.name << " " << i;
            EXPECT_EQ(dlg.events[i].id, expected[i].id) << c.name << " " << i;
            EXPECT_EQ(dlg.events[i].code, expected[i].code) << c.name << " " << i;
        }
    }
}

TEST_F(LinkLabelTest, ADisabledLinkTakesNoClicksAndKeepsItsColour) {
    ControlsDialog& dlg = Dialog();
    dlg.open.EnableWindow(FALSE);
    // The grey foreground must still show on the disabled label, as the MidGrey ink check below
    // proves.
    dlg.open.SetForeground(RGB(128, 128, 128));
    dlg.events.clear();
    ClickAt(dlg.open, 3, 3);
    // A disabled window takes the click, but the parent hears nothing.
    EXPECT_TRUE(dlg.events.empty());
    EXPECT_TRUE(ShowsInk(dlg.open, MidGrey));
}

TEST_F(LinkLabelTest, TheHoverCursorShowsOverTheLink) {
    ControlsDialog& dlg = Dialog();
    // The dialog must have loaded the hand cursor, or the equality check below would pass
    // trivially against null.
    ASSERT_NE(dlg.hand, nullptr);
    MouseAt(dlg.open, InputEvent::Type::MouseMove, 3, 3);
    EXPECT_EQ(driver_->GetCursor(), dlg.hand);
    MouseAt(dlg.convert, InputEvent::Type::MouseMove, 3, 3);
    // Moving over a different control, the convert button, must change the cursor away from the
    // hand.
    EXPECT_NE(driver_->GetCursor(), dlg.hand);
}

TEST_F(LinkLabelTest, FontOperationsEditTheFontDescription) {
    CLinkLabel& label = Dialog().page;
    EXPECT_EQ(label.GetFontSpec().lfWeight, FW_BOLD);
    // The page label starts bold and in the dialog font's face.
    EXPECT_EQ(std::string(label.GetFontSpec().lfFaceName), std::string(Dialog().GetDialogFont()->LogFont().lfFaceName));

    // Each setter returns the label, so the calls chain.
    label.SetBold(FALSE).SetItalic(TRUE).SetUnderline(TRUE).SetFaceName("Arial", 0).SetPointSize(14);
    const LOGFONT& spec = label.GetFontSpec();
    EXPECT_EQ(spec.lfWeight, FW_NORMAL);
    EXPECT_EQ(spec.lfItalic, 1);
    EXPECT_EQ(spec.lfUnderline, 1);
    // 14 * 96 / 72 = 18.67, which rounds to 19. The value is negative because, by LOGFONT
    // convention, it gives character height rather than cell height.
    EXPECT_EQ(spec.lfHeight, -19);  // 14 points on a 96 dpi screen
    EXPECT_STREQ(spec.lfFaceName, "Arial");
    // The label's actual font is rebuilt from the edited description.
    EXPECT_EQ(label.GetLabelFont().LogFont().lfHeight, -19);

    label.SetEscapement(90);
    // The escapement is kept in tenths of a degree: 90 becomes 900, and the orientation matches
    // it.
    EXPECT_EQ(label.GetFontSpec().lfEscapement, 900);
    EXPECT_EQ(label.GetFontSpec().lfOrientation, 900);

    const std::string longName(40, 'F');
    label.SetFaceName(longName.c_str(), 0);
    // The 40-character name is cut to LF_FACESIZE - 1 characters, leaving room for the terminator.
    EXPECT_EQ(std::strlen(label.GetFontSpec().lfFaceName), size_t(LF_FACESIZE - 1));

    // A description whose face name fills the record without an end is cut too.
    LOGFONT unterminated = label.GetFontSpec();
    // Every byte of the face name is filled, so the array holds no terminator at all.
    std::memset(unterminated.lfFaceName, 'G', sizeof unterminated.lfFaceName);
    label.SetLogFont(unterminated);
    EXPECT_EQ(std::strlen(label.GetFontSpec().lfFaceName), size_t(LF_FACESIZE - 1));
}

TEST_F(LinkLabelTest, EmbossRotationAndFramesDrawOnTheLabel) {
    CLinkLabel& label = RedText();
    label.SetBackground(kWhite).SetEmbossColour(RGB(0, 0, 200)).SetEmbossed(TRUE, TRUE);
    // On white, both the blue emboss and the red text show.
    EXPECT_TRUE(ShowsInk(label, Bluish));
    EXPECT_TRUE(ShowsInk(label, Reddish));
    label.SetEmbossed(FALSE).SetThinBorder(TRUE);
    // The thin border puts the window-frame colour in the top-left corner. The static edge that
    // replaces it puts the button-shadow colour there.
    EXPECT_EQ(PixelOf(label, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
    label.SetThinBorder(FALSE).SetStaticEdge(TRUE);
    EXPECT_EQ(PixelOf(label, 0, 0), GetSysColor(COLOR_BTNSHADOW));
    label.SetStaticEdge(FALSE).SetEscapement(90, TRUE);
    // Text rotated by 90 degrees is still drawn in red.
    EXPECT_TRUE(ShowsInk(label, Reddish));
}

TEST(LinkLabelWithoutWindow, ChangingTextBeforeTheWindowExistsDoesNothing) {
    CLinkLabel label;
    // Setters and blinking calls on a label with no window must return without effect and still
    // chain.
    label.ChangeText("text").SetBold(TRUE).BlinkText(TRUE).BlinkText(FALSE);
    EXPECT_EQ(label.GetWindowText(), "");
}

}  // namespace
