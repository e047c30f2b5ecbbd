#include "analysis/selection.h"

#include "common/text.h"
#include "device/listing.h"

#include <algorithm>
#include <unordered_map>

namespace tansy {
namespace {

constexpr std::string_view kSourceFolder = "nuv-basic/source/";

std::string_view lastComponent(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The folder path that holds the item, with its trailing "/"; empty for an
// item at the top.
std::string_view folderOf(std::string_view item, bool folder) {
    std::string_view p = item;
    if (folder) p.remove_suffix(1);
    size_t slash = p.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : p.substr(0, slash + 1);
}

void replaceMarker(std::string& text, std::string_view marker, bool plural) {
    size_t at = 0;
    std::string letters(marker.substr(1, marker.size() - 2));
    while ((at = text.find(marker, at)) != std::string::npos) {
        text.replace(at, marker.size(), plural ? letters : std::string());
        at += plural ? letters.size() : 0;
    }
}

} // namespace

bool isMainProgramCandidate(std::string_view item) {
    return startsWith(item, kSourceFolder) && !endsWith(item, "/") &&
           std::count(item.begin(), item.end(), '/') == 2;
}

bool hasMainProgramCandidate(const std::vector<std::string>& items) {
    return std::any_of(items.begin(), items.end(),
                       [](const std::string& i) { return isMainProgramCandidate(i); });
}

SelectionState prepareSelectionState(const std::vector<std::string>& fileList,
                                     const std::optional<std::vector<std::string>>& projectFiles) {
    SelectionState s;
    s.items.reserve(fileList.size());
    for (const std::string& path : fileList)
        if (isDeviceRelativePath(path)) s.items.push_back(path);
    s.checked.assign(s.items.size(), 0);
    s.copyFlags.assign(s.items.size(), 0);
    s.selectable.resize(s.items.size());
    for (size_t i = 0; i < s.items.size(); ++i)
        s.selectable[i] = isCopyablePath(s.items[i]) ? 1 : 0;
    if (!projectFiles || projectFiles->empty()) return s;

    std::unordered_map<std::string_view, size_t> firstIndex;
    firstIndex.reserve(s.items.size());
    for (size_t i = 0; i < s.items.size(); ++i)
        firstIndex.emplace(s.items[i], i);
    for (const std::string& entry : *projectFiles) {
        if (entry.empty()) continue;
        auto found = firstIndex.find(std::string_view(entry).substr(1));
        if (found == firstIndex.end() || !s.selectable[found->second]) continue;
        s.checked[found->second] = -1;
        // The flag is one digit; anything else reads as 0.
        char flag = entry[0];
        s.copyFlags[found->second] = flag >= '0' && flag <= '9' ? flag - '0' : 0;
    }
    return s;
}

SelectionTree::SelectionTree(const std::vector<std::string>& items)
    : parent_(items.size(), kRoot), hasNode_(items.size(), 0), children_(items.size()) {
    nodes_.reserve(items.size());
    // The first item of each path; only earlier items are in the map when an
    // item looks for its parent.
    std::unordered_map<std::string_view, size_t> firstItem;
    firstItem.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        std::string_view item = items[i];
        const bool folder = endsWith(item, "/");
        std::string_view name =
            folder ? lastComponent(item.substr(0, item.size() - 1)) : lastComponent(item);
        std::string_view parentPath = folderOf(item, folder);
        size_t parent = kRoot;
        if (!parentPath.empty()) {
            auto found = firstItem.find(parentPath);
            if (found != firstItem.end() && hasNode_[found->second]) parent = found->second;
        }
        firstItem.emplace(item, i);
        if (name.empty()) continue;
        parent_[i] = parent;
        hasNode_[i] = 1;
        if (parent != kRoot) children_[parent].push_back(i);
        nodes_.push_back(TreeNodePlan{i, parent, std::string(name), folder});
    }
}

std::vector<size_t> SelectionTree::descendants(size_t item) const {
    std::vector<size_t> out;
    std::vector<size_t> stack(children_[item].rbegin(), children_[item].rend());
    while (!stack.empty()) {
        size_t n = stack.back();
        stack.pop_back();
        out.push_back(n);
        stack.insert(stack.end(), children_[n].rbegin(), children_[n].rend());
    }
    return out;
}

std::vector<size_t> SelectionTree::ancestors(size_t item) const {
    std::vector<size_t> out;
    for (size_t p = parent_[item]; p != kRoot; p = parent_[p])
        out.push_back(p);
    return out;
}

ToggleEffect toggleItem(const SelectionTree& tree, std::vector<int>& checked, size_t item,
                        bool nowChecked) {
    ToggleEffect effect;
    if (item >= checked.size() || !tree.hasNode(item)) return effect;
    effect.subtree.push_back(item);
    for (size_t d : tree.descendants(item))
        effect.subtree.push_back(d);
    for (size_t i : effect.subtree)
        checked[i] = nowChecked ? -1 : 0;
    if (nowChecked) effect.ancestorsToCheck = tree.ancestors(item);
    return effect;
}

ToggleEffect toggleItem(const SelectionTree& tree, SelectionState& state, size_t item,
                        bool nowChecked) {
    ToggleEffect effect;
    if (item >= state.checked.size() || item >= state.selectable.size() ||
        !state.selectable[item] || !tree.hasNode(item))
        return effect;
    effect.subtree.push_back(item);
    for (size_t d : tree.descendants(item))
        if (state.selectable[d]) effect.subtree.push_back(d);
    for (size_t i : effect.subtree)
        state.checked[i] = nowChecked ? -1 : 0;
    if (nowChecked) effect.ancestorsToCheck = tree.ancestors(item);
    return effect;
}

std::string unselectableNote(const SelectionState& state, std::string_view label) {
    std::string names;
    for (size_t i = 0; i < state.items.size() && i < state.selectable.size(); ++i) {
        if (state.selectable[i]) continue;
        std::string_view item = state.items[i];
        const bool folder = endsWith(item, "/");
        // Below a folder that is named already, every item is unselectable
        // for that folder's sake.
        const std::string_view parent = folderOf(item, folder);
        if (!parent.empty() && !isCopyablePath(parent)) continue;
        if (folder) item.remove_suffix(1);
        if (!names.empty()) names += ", ";
        names += lastComponent(item);
        if (folder) names += '/';
    }
    if (names.empty()) return names;
    return std::string(label) + " " + names;
}

std::string pluralForm(std::string_view label, long count) {
    std::string text(label);
    replaceMarker(text, "(s)", count >= 2);
    replaceMarker(text, "(en)", count >= 2);
    return text;
}

std::string selectionCountText(const SelectionState& state, std::string_view folderLabel,
                               std::string_view fileLabel, std::string_view selectedLabel) {
    long folders = 0, files = 0;
    for (size_t i = 0; i < state.items.size(); ++i) {
        if (!state.checked[i]) continue;
        (endsWith(state.items[i], "/") ? folders : files)++;
    }
    std::string text;
    if (folders > 0) text = std::to_string(folders) + " " + pluralForm(folderLabel, folders);
    if (files > 0) {
        if (folders > 0) text += " ";
        text += std::to_string(files) + " " + pluralForm(fileLabel, files);
    }
    if (folders + files > 0) text += " " + pluralForm(selectedLabel, folders + files);
    return text;
}

std::vector<std::string> selectedProjectFiles(const SelectionState& state) {
    std::vector<std::string> files;
    for (size_t i = 0; i < state.items.size(); ++i) {
        const std::string& item = state.items[i];
        if (!state.checked[i]) continue;
        if (ansiLower(lastComponent(item)) == "thumbs.db") continue;
        // Never checked on the screen; a project file must name a place the
        // copy and the build can use.
        if (!isCopyablePath(item)) continue;
        files.push_back(std::to_string(state.copyFlags[i]) + item);
    }
    return files;
}

std::string appNameFromProgram(std::string_view mainProgram) {
    return replaceAll(lastComponent(mainProgram), ".bas", "");
}

std::string noMainProgramText(const std::string& label, int connectionKind,
                              const std::string& homeDirectory, const std::string& storageRoot) {
    if (connectionKind == 1) {
        std::string home = homeDirectory;
        while (!home.empty() && home.back() == '\\')
            home.pop_back();
        return replaceAll(label, "XXX", home);
    }
    std::string root = storageRoot;
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    return replaceAll(replaceAll(label, "XXX", root), "\\", "/");
}

} // namespace tansy
