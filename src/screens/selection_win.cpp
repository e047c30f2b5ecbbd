// Screen 4, the main program and the resources: the candidates for the main
// program on the left, every listed folder and file in a tree with check
// boxes on the right. Next stores the choice in the project.
#include "analysis/source_scan.h"
#include "config/install_layout.h"
#include "language/language.h"
#include "app/main_window_win.h"
#include "common/messages.h"
#include "config/settings.h"
#include "common/text.h"
#include "device/command_runner.h"
#include "platform/shell_seam_win.h"
#include "project/project.h"
#include "screens/screens_win.h"
#include "ui/message_box_win.h"
#include "screens/selection_tree_win.h"
#include "screens/selection_win.h"
#include "screens/wizard_controls_win.h"
#include "project/selection_lists.h"
#include "screens/wizard_state.h"
#include "platform/wide_text_win.h"

#include <windowsx.h>

#include <memory>
#include <optional>

namespace tansy {
namespace {

// Control ids of the screen, in the order showSelectionScreen adds the controls after the scene
// picture (1001).
enum SelectionControl : int {
    kInstruction = 1002,
    kNoProgram = 1003,
    kCandidates = 1004,
    kTree = 1005,
    kCount = 1006,
    kPrevious = 1007,
    kRefresh = 1008,
    kNext = 1009,
    kKindList = 1010,
    kReadMe = 1011,
    kUnselectable = 1012,
};

// What the shown screen built from the selection: the tree's plan and nodes.
struct ShownSelection {
    // The screenShowing value of the showing this tree belongs to; results of an older showing are
    // ignored.
    unsigned showing = 0;
    // Set as soon as the filling starts, so a second MsgListReady for the same showing does not
    // rebuild the lists.
    bool built = false;
    std::unique_ptr<SelectionTree> plan;
    // nodes[i] is the tree node of item i, filled by fillSelectionTree and used to turn boxes by
    // item index.
    std::vector<HTREEITEM> nodes;
    // Destroyed and made again each time the screen is built.
    HIMAGELIST images = nullptr;
};
ShownSelection gShown;

HWND control(int id) {
    return GetDlgItem(mainWindow(), id);
}

// The language file's label n, or the English fallback when that label is empty.
std::string labelOr(int n, const char* fallback) {
    std::string text = labelText(n);
    return text.empty() ? fallback : text;
}

// What the worker prepares the selection from, fixed when the screen starts it.
struct SelectionWork {
    unsigned showing = 0;
    int kind = kConnectionComputerFolder;
    // Copied from the project when the worker starts, so the worker never reads gProject.
    std::optional<std::vector<std::string>> projectFiles;
};

unsigned __stdcall prepareSelection(void* param) {
    // The worker owns the work given by showSelectionScreen and frees it on return.
    std::unique_ptr<SelectionWork> work(static_cast<SelectionWork*>(param));
    const unsigned showing = work->showing;
    // The showing is checked before and after the preparation, which may be long; a user who has
    // left the screen meanwhile gets no result.
    if (screenShowing() == showing) {
        SelectionState state = prepareSelectionState(fileListCopy(work->kind), work->projectFiles);
        const bool candidates = hasMainProgramCandidate(state.items);
        // Only the showing still on screen takes the result.
        if (screenShowing() == showing) {
            selectionLists() = std::move(state);
            wizardFiles().selectionShowing = showing;
            postToMain(candidates ? MsgListReady : MsgNoMainProgram);
        }
    }
    pumpWait(500);
    // Posted on every path, including when the screen was left and nothing was prepared.
    postToMain(MsgReleaseWorker);
    return 0;
}

// The item index of a candidate entry; -1 when there is none.
long candidateItem(int entry) {
    // The entry's data is the item index stored by onSelectionListReady; an invalid entry gives
    // LB_ERR (-1), rejected below like an index out of range.
    LRESULT item = ListBox_GetItemData(control(kCandidates), entry);
    const std::vector<std::string>& items = selectionLists().items;
    if (entry < 0 || item < 0 || static_cast<size_t>(item) >= items.size()) return -1;
    return static_cast<long>(item);
}

std::string candidatePath(int entry) {
    const long item = candidateItem(entry);
    // An empty path means no candidate is selected.
    return item < 0 ? std::string() : selectionLists().items[static_cast<size_t>(item)];
}

// A main program whose name the computer cannot hold could never be copied
// nor built: it is listed, and never accepted.
bool acceptable(int entry) {
    const long item = candidateItem(entry);
    const SelectionState& s = selectionLists();
    // An item outside selectable is never accepted.
    return item >= 0 && static_cast<size_t>(item) < s.selectable.size() &&
           s.selectable[static_cast<size_t>(item)];
}

void chooseCandidate() {
    int entry = ListBox_GetCurSel(control(kCandidates));
    std::string path = candidatePath(entry);
    if (path.empty()) return;
    // Choosing a program other than the project's main program resets the project.
    if (path != gProject.app.text(ProjectApp::mainProgram)) resetProject(gProject);
    EnableWindow(control(kNext), acceptable(entry) ? TRUE : FALSE);
}

void openCandidate() {
    std::string path = candidatePath(ListBox_GetCurSel(control(kCandidates)));
    if (path.empty()) return;
    if (gProject.connectionKind != kConnectionComputerFolder) {
        // The program lives on the device: a copy in the home directory may
        // be missing or older, and Next copies over whatever is edited there.
        showMessageBox(mainWindow(),
                       labelOr(11, "This program is on your device: it is copied to the "
                                   "computer when you click Next."),
                       "Tansy APK", MB_ICONINFORMATION);
        return;
    }
    // Example: path "games/snake.py" opens the home directory followed by "games\snake.py".
    shellOpen(settings().homeDirectory + replaceAll(path, "/", "\\"), "");
}

// A toggle of the selected item; S is its box as the notification finds it.
void toggleSelected(bool clickOnBoxOrSpace) {
    HWND tree = control(kTree);
    HTREEITEM node = TreeView_GetSelection(tree);
    if (!node || !gShown.plan || currentScreen() != kScreenSelection) return;
    TVITEMW item{};
    item.mask = TVIF_PARAM;
    item.hItem = node;
    TreeView_GetItem(tree, &item);
    const size_t index = static_cast<size_t>(item.lParam);
    const bool before = boxChecked(tree, node);
    const bool now = !before;
    // The control turns the box of a clicked box or of the space bar itself.
    if (!clickOnBoxOrSpace) setBox(tree, node, now);
    const std::vector<char>& selectable = selectionLists().selectable;
    if (index >= selectable.size() || !selectable[index]) {
        // No box to turn: the control may have given it one.
        clearBox(tree, node);
        return;
    }
    // The model is updated first; its effect then sets the boxes of the item's subtree to the new
    // state and checks the ancestors it names. The item's own box is skipped because it was turned
    // above or by the control.
    ToggleEffect effect = toggleItem(*gShown.plan, selectionLists(), index, now);
    for (size_t i : effect.subtree)
        if (i != index) setBox(tree, gShown.nodes[i], now);
    for (size_t i : effect.ancestorsToCheck)
        setBox(tree, gShown.nodes[i], true);
    // The count under the tree is redrawn from the message.
    postToMain(MsgSelectionChanged);
}

void next() {
    const int entry = ListBox_GetCurSel(control(kCandidates));
    std::string path = candidatePath(entry);
    // Next does nothing without an acceptable candidate, even if the button were enabled.
    if (path.empty() || !acceptable(entry)) return;
    ProjectApp& app = gProject.app;
    app.setText(ProjectApp::mainProgram, path);
    // The app name and the version "0.1" are filled in only when empty, so values from an earlier
    // pass survive.
    if (app.text(ProjectApp::appName).empty())
        app.setText(ProjectApp::appName, appNameFromProgram(path));
    if (app.text(ProjectApp::versionName).empty()) app.setText(ProjectApp::versionName, "0.1");
    gProject.projectFiles = selectedProjectFiles(selectionLists());
    // A program in a computer folder can be analysed at once; a program on the device is copied
    // first.
    if (gProject.connectionKind == kConnectionComputerFolder) {
        analyseMainProgram(gProject,
                           ScanFolders{settings().homeDirectory, installLayout().toolsFolder});
        showDetailsScreen();
    } else {
        showCopyScreen();
    }
}

} // namespace

// Builds every control at once, but keeps the candidates, the tree, the count and the unselectable
// note hidden until onSelectionListReady has filled them; then starts the worker that prepares the
// selection.
void showSelectionScreen() {
    beginScreen(kScreenSelection);
    // The previous showing's tree is dropped, so toggles find no plan until the new one is built.
    gShown.plan.reset();
    gShown.nodes.clear();
    gShown.built = false;
    const MainFonts& fonts = mainFonts();
    const int kind = gProject.connectionKind;
    addPicture(8, 21, 590, 142);
    drawComputer();
    if (kind != kConnectionComputerFolder) drawPhone();
    addLabel(labelOr(2, "Select your main program and your resource folders/files:"), 8, 169, 624,
             26, fonts.regular);
    // The no-main-program text lies at the place of the instruction, hidden;
    // onSelectionNoMainProgram swaps the two.
    ShowWindow(addLabel(noMainProgramText(labelText(3), kind, settings().homeDirectory,
                                          deviceStorageRootNow()),
                        8, 169, 624, 26, fonts.regular),
               SW_HIDE);
    addClassControl(L"LISTBOX", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 8, 195, 250,
                    150, fonts.regular);
    ShowWindow(control(kCandidates), SW_HIDE);
    // The tree view class is registered before the tree is created.
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&classes);
    HWND tree = addClassControl(WC_TREEVIEWW,
                                TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                    TVS_SHOWSELALWAYS | WS_TABSTOP,
                                WS_EX_CLIENTEDGE, 274, 195, 350, 133, fonts.regular);
    // Check boxes switched on after creation make their state images at
    // once; asked for at creation, some tree views make them at the first
    // showing and clear every box set before.
    SetWindowLongPtrW(tree, GWL_STYLE, GetWindowLongPtrW(tree, GWL_STYLE) | TVS_CHECKBOXES);
    ShowWindow(tree, SW_HIDE);
    if (gShown.images) ImageList_Destroy(gShown.images);
    gShown.images = makeSelectionImages();
    TreeView_SetImageList(tree, gShown.images, TVSIL_NORMAL);
    // The count under the tree, shown once the tree is filled.
    ShowWindow(addLabel("", 274, 332, 350, 13, fonts.regular), SW_HIDE);
    addButton(labelOr(7, "Previous"), 8, 360, 100, 32, fonts.regular);
    addButton(labelOr(8, "Refresh"), 270, 360, 100, 32, fonts.regular);
    // Enabled by chooseCandidate or by preselecting the project's main program.
    EnableWindow(addButton(labelOr(9, "Next"), 532, 360, 100, 32, fonts.regular), FALSE);
    addConnectionChoice();
    addReadMeLink();
    // The names the computer cannot hold, under the lists.
    ShowWindow(addLabel("", 8, 346, 624, 13, fonts.regular, RGB(0, 0, 0), SS_ENDELLIPSIS),
               SW_HIDE);
    // Recorded before the worker starts, so the worker and the message handlers compare against
    // the same value.
    gShown.showing = screenShowing();
    auto* work = new SelectionWork{gShown.showing, kind, gProject.projectFiles};
    // If the worker cannot start it never takes the work, which is freed here.
    if (!startWorker(prepareSelection, work)) delete work;
}

void onSelectionCommand(int id, int code) {
    // A double click on a button counts as a click.
    const bool clicked = code == BN_CLICKED || code == BN_DOUBLECLICKED;
    switch (id) {
    case kCandidates:
        if (code == LBN_SELCHANGE) chooseCandidate();
        if (code == LBN_DBLCLK) openCandidate();
        break;
    case kTree:
        if (code == kTreeToggleBox) toggleSelected(true);
        if (code == kTreeToggleLabel) toggleSelected(false);
        break;
    case kPrevious:
        if (clicked) {
            releaseHandle(workerThread());
            showProjectsScreen();
        }
        break;
    case kRefresh:
        if (clicked) {
            // Ending the showing first makes a still-running worker drop its result; clearing the
            // file list makes the connection screen list the files again.
            endScreenShowing();
            clearFileList(gProject.connectionKind);
            showConnectionScreen();
        }
        break;
    case kNext:
        if (clicked) next();
        break;
    case kKindList:
        if (code == CBN_SELCHANGE) switchToChosenKind(kKindList);
        break;
    case kReadMe:
        if (code == STN_CLICKED) openConnectionReadMe();
        break;
    default:
        break;
    }
}

void onSelectionListReady() {
    WizardFiles& files = wizardFiles();
    // Only the first MsgListReady of the showing now on screen builds the lists.
    if (currentScreen() != kScreenSelection || gShown.built ||
        files.selectionShowing != gShown.showing)
        return;
    gShown.built = true;
    const unsigned showing = gShown.showing;
    HWND window = mainWindow();
    HWND list = control(kCandidates);
    HWND tree = control(kTree);
    // The connection kind cannot be switched while the tree fills; it is enabled again only after
    // a complete filling.
    EnableWindow(control(kKindList), FALSE);

    const SelectionState& s = selectionLists();
    const std::string mainProgram = gProject.app.text(ProjectApp::mainProgram);
    for (size_t i = 0; i < s.items.size(); ++i) {
        if (!isMainProgramCandidate(s.items[i])) continue;
        // Only the file name is listed: "a/b/main.py" shows "main.py", and a name with no slash is
        // shown whole because rfind's npos plus 1 wraps to 0.
        std::wstring name = toWide(s.items[i].substr(s.items[i].rfind('/') + 1));
        int entry = static_cast<int>(
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str())));
        ListBox_SetItemData(list, entry, static_cast<LPARAM>(i));
        // The project's current main program is preselected, and Next follows its selectability.
        if (s.items[i] == mainProgram) {
            ListBox_SetCurSel(list, entry);
            EnableWindow(control(kNext), s.selectable[i] ? TRUE : FALSE);
        }
    }
    gShown.plan = std::make_unique<SelectionTree>(s.items);
    // Between batches the window stays responsive; a user who leaves the
    // screen meanwhile ends the filling.
    bool complete =
        fillSelectionTree(tree, *gShown.plan, s.checked, s.selectable, gShown.nodes, [&] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageW(window, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        return currentScreen() == kScreenSelection && gShown.showing == showing && IsWindow(tree);
    });
    // A stopped filling leaves the lists hidden.
    if (!complete) return;
    // Nothing is selected at first, so a toggle needs a click or a selection first.
    TreeView_SelectItem(tree, nullptr);
    ShowWindow(list, SW_SHOW);
    ShowWindow(tree, SW_SHOW);
    ShowWindow(control(kCount), SW_SHOW);
    showUnselectableNote();
    postToMain(MsgSelectionChanged);
    EnableWindow(control(kKindList), TRUE);
}

void showUnselectableNote() {
    if (currentScreen() != kScreenSelection || !gShown.built) return;
    const std::string note = unselectableNote(
        selectionLists(), labelOr(10, "Names this computer cannot use:"));
    // An empty note hides the line under the lists.
    setControlText(kUnselectable, note);
    ShowWindow(control(kUnselectable), note.empty() ? SW_HIDE : SW_SHOW);
}

void onSelectionNoMainProgram() {
    if (currentScreen() != kScreenSelection) return;
    ShowWindow(control(kInstruction), SW_HIDE);
    // The focus goes to the message naming the folder searched.
    ShowWindow(control(kNoProgram), SW_SHOW);
    SetFocus(control(kNoProgram));
    EnableWindow(control(kRefresh), TRUE);
}

void onSelectionChanged() {
    if (currentScreen() != kScreenSelection) return;
    // The count is drawn only from a prepared selection, whose checks match its items one for one.
    if (selectionLists().checked.size() != selectionLists().items.size()) return;
    setControlText(kCount,
                   selectionCountText(selectionLists(), labelText(4), labelText(5), labelText(6)));
}

// Turns a tree notification into a screen code: a click on an item's icon or name selects it and
// gives kTreeToggleLabel, a click on its box selects it and gives kTreeToggleBox, and the space
// bar gives kTreeToggleBox for the selected item. Any other notification keeps its own code.
int translateTreeNotification(const NMHDR& header) {
    HWND tree = header.hwndFrom;
    if (header.code == NM_CLICK) {
        // The selection is cleared before the hit test, so a click beside any item leaves no item
        // selected for a toggle.
        TreeView_SelectItem(tree, nullptr);
        TVHITTESTINFO hit{};
        GetCursorPos(&hit.pt);
        ScreenToClient(tree, &hit.pt);
        HTREEITEM node = TreeView_HitTest(tree, &hit);
        if (!node) return static_cast<int>(header.code);
        if (hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)) {
            TreeView_SelectItem(tree, node);
            return kTreeToggleLabel;
        }
        if (hit.flags & TVHT_ONITEMSTATEICON) {
            TreeView_SelectItem(tree, node);
            return kTreeToggleBox;
        }
        return static_cast<int>(header.code);
    }
    if (header.code == TVN_KEYDOWN &&
        reinterpret_cast<const NMTVKEYDOWN&>(header).wVKey == VK_SPACE)
        return kTreeToggleBox;
    return static_cast<int>(header.code);
}

} // namespace tansy
