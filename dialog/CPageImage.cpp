/*
 * A tab page that edits an ImageSettings held by reference, which the constructor resets to
 * defaults and fills from a settings file. The same file is written back when the page is
 * destroyed and whenever SaveImageSettings is called. Radio pairs set their field to 0 or 1, while
 * single check boxes flip theirs through Toggled. Choosing to vectorize enables the group of
 * vector options, and the append-file value decides whether layout-per-image can be used.
 */
#include "dialog/CPageImage.h"

#include <utility>

#include "resources/ResourceIds.h"

namespace {
// The controls enabled only while vectorizing is chosen; layout-per-image is among them, so
// importing directly disables it whatever appendFile holds.
constexpr int kVectorOptions[] = {IDC_CENTER_LINE,  IDC_OUTLINE,       IDC_WHITE,           IDC_BLACK,
                                  IDC_IGNORE_COLOR, IDC_FILE_PER_PAGE, IDC_LAYOUT_PER_IMAGE};

// Toggling goes by the truth value: a non-zero value from the file becomes 0.
int Toggled(int value) { return value ? 0 : 1; }
UINT CheckOf(bool checked) { return checked ? BST_CHECKED : BST_UNCHECKED; }
}  // namespace

BEGIN_MESSAGE_MAP(CPageImage, CTabPage)
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_IMPORT_DIRECTLY, OnImportDirectly)
    ON_BN_CLICKED(IDC_VECTORIZE, OnVectorize)
    ON_BN_CLICKED(IDC_CENTER_LINE, OnCenterLine)
    ON_BN_CLICKED(IDC_OUTLINE, OnOutline)
    ON_BN_CLICKED(IDC_WHITE, OnWhite)
    ON_BN_CLICKED(IDC_BLACK, OnBlack)
    ON_BN_CLICKED(IDC_IGNORE_COLOR, OnIgnoreColor)
    ON_BN_CLICKED(IDC_FILE_PER_PAGE, OnFilePerPage)
    ON_BN_CLICKED(IDC_LAYOUT_PER_IMAGE, OnLayoutPerImage)
END_MESSAGE_MAP()

CPageImage::CPageImage(ImageSettings& settings) : CPageImage(settings, ImageSettings::SettingsPath()) {}

CPageImage::CPageImage(ImageSettings& settings, std::string settingsPath)
    : CTabPage(IDD_PAGE_IMAGE),
      settings_(settings),
      settingsPath_(std::move(settingsPath)) {
    // The settings are reset first, so Load starts from default-constructed values rather than
    // from what the referenced object held before.
    settings_ = ImageSettings();
    LoadImageSettings();
}

void CPageImage::LoadImageSettings() { settings_.Load(settingsPath_); }

void CPageImage::SaveImageSettings() { settings_.Save(settingsPath_); }

// Any non-zero value enables the group; 0 disables it.
void CPageImage::EnableVectorOptions(int enable) {
    for (int id : kVectorOptions)
        if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable != 0);
}

void CPageImage::EnableLayoutPerImage() {
    if (CWnd* layout = GetDlgItem(IDC_LAYOUT_PER_IMAGE)) layout->EnableWindow(settings_.appendFile != 0);
}

BOOL CPageImage::OnInitDialog() {
    CTabPage::OnInitDialog();
    EnableVectorOptions(settings_.imageToDwg);
    CheckDlgButton(IDC_IMPORT_DIRECTLY, CheckOf(settings_.imageToDwg == 0));
    CheckDlgButton(IDC_VECTORIZE, CheckOf(settings_.imageToDwg != 0));
    CheckDlgButton(IDC_CENTER_LINE, CheckOf(settings_.lineType != 0));
    CheckDlgButton(IDC_OUTLINE, CheckOf(settings_.lineType == 0));
    CheckDlgButton(IDC_WHITE, CheckOf(settings_.background != 0));
    CheckDlgButton(IDC_BLACK, CheckOf(settings_.background == 0));
    CheckDlgButton(IDC_IGNORE_COLOR, CheckOf(settings_.ignoreColor != 0));
    // The box shows the inverse of appendFile: 0 leaves it checked, and a click makes Toggled(0)
    // give 1, which enables layout-per-image.
    CheckDlgButton(IDC_FILE_PER_PAGE, CheckOf(settings_.appendFile == 0));
    // When importing directly, the disabling at the start of this method stands, and
    // layout-per-image is not enabled here.
    if (settings_.imageToDwg != 0) EnableLayoutPerImage();
    if (settings_.layoutPerImage != 0) CheckDlgButton(IDC_LAYOUT_PER_IMAGE, BST_CHECKED);
    return TRUE;
}

void CPageImage::OnDestroy() {
    CTabPage::OnDestroy();
    // Saving here stores the choices even when the window ends without Convert.
    SaveImageSettings();
}

void CPageImage::OnImportDirectly() {
    settings_.imageToDwg = 0;
    EnableVectorOptions(0);
}

void CPageImage::OnVectorize() {
    settings_.imageToDwg = 1;
    EnableVectorOptions(1);
}

void CPageImage::OnCenterLine() { settings_.lineType = 1; }
void CPageImage::OnOutline() { settings_.lineType = 0; }
void CPageImage::OnWhite() { settings_.background = 1; }
void CPageImage::OnBlack() { settings_.background = 0; }
// A value of 2 read from the file becomes 0 here, not 1.
void CPageImage::OnIgnoreColor() { settings_.ignoreColor = Toggled(settings_.ignoreColor); }

void CPageImage::OnFilePerPage() {
    settings_.appendFile = Toggled(settings_.appendFile);
    EnableLayoutPerImage();
}

void CPageImage::OnLayoutPerImage() { settings_.layoutPerImage = Toggled(settings_.layoutPerImage); }
