#pragma once

// The open-file dialog of our own, for desktops without a file chooser
// service and for scripted runs: the current folder, a list of places (home,
// desktop, documents, the last folder, the file system, mounted drives), a
// list of the folder's parent, sub-folders and the files of the filter with
// size and modification date, sorted by the column whose header was clicked
// last (again: the other way round) with folders first, a file name edit that
// also takes typed paths (absolute, relative to the folder shown, or from
// "~"), a check box (or Ctrl+H) for hidden files, Open and Cancel. Enter or a
// double click opens the selected folder or file; Backspace in the list goes
// up one folder; typing in the list selects the item that starts with what was
// typed. A typed name without extension that does not exist gets the default
// extension. What cannot be opened is reported in a message box and the
// dialog stays open. The folder, the order and the hidden-file choice carry
// over to the next dialog of the process.

#include <string>
#include <vector>

#include "platform/filedialog/FilePlaces.h"
#include "platform/filedialog/FileTypeFilter.h"
#include "platform/filedialog/FolderListing.h"
#include "platform/window/CDialog.h"
#include "platform/window/DialogTemplate.h"

class BuiltinFileDialog : public CDialog {
public:
    enum : int {
        IDC_FOLDER = 1120,     // static: the folder shown
        IDC_LIST = 1121,       // list box: parent, sub-folders, files
        IDC_FILE_NAME = 1122,  // edit: file name or path
        IDC_FILE_TYPE = 1123,  // static: the filter's description
        IDC_PLACES = 1124,     // list box: places
        IDC_SORT_NAME = 1125,  // column headers (buttons) that sort the list
        IDC_SORT_SIZE = 1126,
        IDC_SORT_MODIFIED = 1127,
        IDC_SHOW_HIDDEN = 1128,  // check box
    };

    BuiltinFileDialog(const FileTypeFilter& filter, const std::string& defaultExtension, CWnd* owner);
    ~BuiltinFileDialog() override;

    // The folder shown first; the last folder a file was chosen from in this
    // process, else the working folder, when not set or unreadable.
    void SetInitialFolder(const std::string& folder) { m_initialFolder = folder; }
    // IDOK with GetPathName, or IDCANCEL.
    INT_PTR DoModal() override;
    const std::string& GetPathName() const { return m_path; }
    const std::string& GetFolder() const { return m_folder; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    enum ItemKind : DWORD_PTR { kParent = 0, kFolder = 1, kFile = 2 };

    static DialogTemplate MakeTemplate();
    // Lists `folder`, the entry named `selected` (if any) selected.
    bool ShowFolder(const std::string& folder, bool reportFailure, const std::string& selected = std::string());
    void FillList(const std::string& selected);
    std::string SelectedName() const;
    void FillPlaces();
    void OpenPlace();
    void SetColumns();
    void SortBy(FolderListing::SortKey key);
    void ShowHidden(bool show);
    void OpenSelected();
    void OpenTyped(const std::string& typed);
    void Choose(const std::string& path);
    void Complain(const std::string& text);
    std::string WithDefaultExtension(const std::string& path) const;

    DialogTemplate m_template;
    FileTypeFilter m_filter;
    std::string m_defaultExtension;
    std::string m_initialFolder;
    std::string m_folder;
    FolderListing m_listing;
    std::vector<FilePlace> m_places;
    std::string m_path;
};
