// Windows side, run under Wine: builds the selection tree of a listing of
// 50,000 items (2,000 folders) in a real tree view as the selection screen
// does (parents found through the map, then inserted), and compares it with
// inserting the same nodes into the same kind of tree view with their parents
// already known. Prints figures; goal: within 2x.
#include "analysis/selection.h"
#include "screens/selection_tree_win.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> generatedItems() {
    std::vector<std::string> folders, files;
    for (int top = 0; top < 40; ++top) {
        std::string t = "folder " + std::to_string(top) + "/";
        folders.push_back(t);
        for (int sub = 0; sub < 49; ++sub)
            folders.push_back(t + "sub " + std::to_string(sub) + "/");
    }
    for (size_t i = 0; files.size() < 48000; ++i)
        files.push_back(folders[i % folders.size()] + "file " + std::to_string(i) + ".bas");
    folders.insert(folders.end(), files.begin(), files.end());
    return folders;
}

HWND makeTree(HWND host) {
    HWND tree =
        CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
                        WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0,
                        0, 350, 133, host, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(tree, GWL_STYLE, GetWindowLongPtrW(tree, GWL_STYLE) | TVS_CHECKBOXES);
    return tree;
}

bool pumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

double ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

} // namespace

int main() {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&classes);
    HWND host = CreateWindowExW(0, L"STATIC", L"tree bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                400, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    const std::vector<std::string> items = generatedItems();
    tansy::SelectionState state = tansy::prepareSelectionState(items, std::nullopt);

    double buildBest = 1e300, insertBest = 1e300, planBest = 1e300;
    for (int run = 0; run < 3; ++run) {
        // As the screen: the plan (parents through the map), then the nodes.
        HWND tree = makeTree(host);
        std::vector<HTREEITEM> nodes;
        auto t0 = Clock::now();
        tansy::SelectionTree plan(state.items);
        auto t1 = Clock::now();
        tansy::fillSelectionTree(tree, plan, state.checked, state.selectable, nodes, pumpMessages);
        auto t2 = Clock::now();
        DestroyWindow(tree);

        // The same nodes with their parents already known.
        HWND again = makeTree(host);
        auto t3 = Clock::now();
        tansy::fillSelectionTree(again, plan, state.checked, state.selectable, nodes,
                                 pumpMessages);
        auto t4 = Clock::now();
        DestroyWindow(again);

        planBest = std::min(planBest, ms(t0, t1));
        buildBest = std::min(buildBest, ms(t0, t2));
        insertBest = std::min(insertBest, ms(t3, t4));
    }
    std::printf("selection tree: %zu items (2000 folders), best of 3 runs\n", items.size());
    std::printf("build as the screen does: %.1f ms (parents through the map: %.1f ms)\n", buildBest,
                planBest);
    std::printf("insertion with the parents known: %.1f ms; ratio %.2f (goal: 2 at most)\n",
                insertBest, insertBest > 0 ? buildBest / insertBest : 0.0);
    DestroyWindow(host);
    return 0;
}
