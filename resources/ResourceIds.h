#pragma once

// Numbers of the converter's resources: dialog templates, artwork, controls, menu commands,
// strings. Scripts and the window's dump name controls by these numbers.

#include "platform/WinTypes.h"

// Dialog templates.
constexpr UINT IDD_CONVERTER = 1025;
constexpr UINT IDD_PAGE_GENERAL = 1009;
constexpr UINT IDD_PAGE_IMAGE = 1008;
constexpr UINT IDD_PAGE_DRAWING = 1007;
constexpr UINT IDD_ABOUT = 1011;

// Bitmaps.
constexpr UINT IDB_HELP = 134;
constexpr UINT IDB_TABS = 1003;
constexpr UINT IDB_BANNER = 1004;
constexpr UINT IDB_FILL_SOLID = 1006;
constexpr UINT IDB_FILL_OUTLINE = 1007;
constexpr UINT IDB_WIDTH_KEPT = 1008;
constexpr UINT IDB_WIDTH_THIN = 1009;
constexpr UINT IDB_CONVERT = 1010;
constexpr UINT IDB_ABOUT = 1012;
// The line type pictures of the image options page; the module has none.
constexpr UINT IDB_LINE_OUTLINE = 144;
constexpr UINT IDB_LINE_CENTER = 145;

// Icons and cursors.
constexpr UINT IDI_NEXT_PAGE = 1000;
constexpr UINT IDI_PREVIOUS_PAGE = 1001;
constexpr UINT IDC_POINTING_HAND = 1002;

// Controls of the converter window.
constexpr int IDC_TAB = 1001;
constexpr int IDC_PREVIOUS_PAGE = 1002;
constexpr int IDC_NEXT_PAGE = 1003;
constexpr int IDC_PAGE_NUMBER = 1004;
constexpr int IDC_PAGE_COUNT = 1005;
constexpr int IDC_PREVIEW = 1030;
constexpr int IDC_TITLE = 1039;
constexpr int IDC_DESCRIPTION = 1040;
constexpr int IDC_OPEN_LINK = 1044;
constexpr int IDC_HELP_BUTTON = 134;

// Controls of the general page.
constexpr int IDC_BROWSE = 1006;
constexpr int IDC_ALL_PAGES = 1012;
constexpr int IDC_CURRENT_PAGE = 1013;
constexpr int IDC_PAGES = 1014;
constexpr int IDC_PAGE_RANGE = 1015;
constexpr int IDC_PDF_PATH = 1032;

// Controls of the image page; the outline radio has the drawing page's number.
constexpr int IDC_IMPORT_DIRECTLY = 1017;
constexpr int IDC_VECTORIZE = 1018;
constexpr int IDC_CENTER_LINE = 1019;
constexpr int IDC_OUTLINE = 1020;
constexpr int IDC_WHITE = 1021;
constexpr int IDC_BLACK = 1022;
constexpr int IDC_IGNORE_COLOR = 1045;
constexpr int IDC_FILE_PER_PAGE = 1046;
constexpr int IDC_LAYOUT_PER_IMAGE = 1047;

// Controls of the drawing page (with IDC_OUTLINE); the scale edit shares the page count's number.
constexpr int IDC_SCALE = 1005;
constexpr int IDC_SCALE_TO_FIT = 1023;
constexpr int IDC_SOLID = 1024;
constexpr int IDC_KEEP_WIDTH = 1026;
constexpr int IDC_THIN_WIDTH = 1027;

// Commands of the Help button's menu.
constexpr UINT IDM_ABOUT = 114;
constexpr UINT IDM_HELP = 116;

// Strings.
constexpr UINT IDS_INPUT_EMPTY = 1;
constexpr UINT IDS_INPUT_LINE_BREAK = 2;
constexpr UINT IDS_HELP = 102;
constexpr UINT IDS_ABOUT = 103;
