#include "analysis/source_scan.h"

#include "analysis/permissions.h"
#include "common/text.h"
#include "platform/files.h"

#include <initializer_list>

namespace tansy {

const char* const kCompanionWebFiles[5] = {
    "basic.js",
    "jquery-2.1.1.min.js",
    "jquery.mobile-1.4.5.min.css",
    "jquery.mobile-1.4.5.min.js",
    "styles.css",
};

namespace {

std::string lastComponent(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The index of the element equal to entry, ignoring letter case, or -1.
long findEntry(const std::vector<std::string>& list, const std::string& entry) {
    const std::string wanted = ansiLower(entry);
    for (size_t i = 0; i < list.size(); ++i)
        if (ansiLower(list[i]) == wanted) return static_cast<long>(i);
    return -1;
}

void setFlag(Project& project, LongField field) {
    project.app.setValue(field, 1);
}

} // namespace

std::string mainProgramFile(const Project& project, const ScanFolders& folders) {
    return folders.homeDirectory + "nuv-basic\\source\\" +
           lastComponent(project.app.text(ProjectApp::mainProgram));
}

void analyseMainProgram(Project& project, const ScanFolders& folders) {
    if (project.sourceAnalysed) return;
    adaptCompanionLibrary(project, folders, mainProgramFile(project, folders));
    detectStorageFolders(project, folders);
    if (project.projectFiles) {
        for (const std::string& element : *project.projectFiles) {
            if (!startsWith(element, "1")) continue;
            setFlag(project, endsWith(ansiLower(element), ".db") ? ProjectApp::createDatabaseDir
                                                                 : ProjectApp::createDataDir);
        }
    }
    detectPermissions(project, mainProgramFile(project, folders));
}

void detectStorageFolders(Project& project, const ScanFolders& folders) {
    std::string text;
    if (!files::readWholeFile(mainProgramFile(project, folders), text)) return;
    text = ansiLower(text);
    for (const char* writer :
         {"text.write", "byte.write", "byte.copy", "console.save", "gr.camera.autoshoot"}) {
        if (text.find(writer) != std::string::npos) {
            setFlag(project, ProjectApp::createDataDir);
            break;
        }
    }
    if (text.find("sql.") != std::string::npos) setFlag(project, ProjectApp::createDatabaseDir);
}

void adaptCompanionLibrary(Project& project, const ScanFolders& folders,
                           const std::string& programPath) {
    std::string text;
    if (!files::readWholeFile(programPath, text)) return;
    const std::string lower = ansiLower(text);

    size_t mention = lower.find(" hx.bas");
    if (mention == std::string::npos) mention = lower.find("\"hx.bas");
    if (mention == std::string::npos) return;
    const size_t include = lower.rfind("include", mention);
    if (include == std::string::npos) return;
    const size_t lineEnd = lower.find("\r\n", include);
    if (lineEnd == std::string::npos) return;

    const std::string statement = text.substr(include, lineEnd - include);
    // Through a temporary file and a rename: a failed write keeps the
    // user's program as it was.
    files::replaceFileContent(programPath, replaceAll(text, statement, "INCLUDE \"HX.bas\""));

    for (const char* file : kCompanionWebFiles)
        addDataResource(project, folders, file);
}

void addDataResource(Project& project, const ScanFolders& folders, const std::string& fileName) {
    if (!project.projectFiles) project.projectFiles.emplace();
    std::vector<std::string>& list = *project.projectFiles;
    const std::string appFolder = project.app.text(ProjectApp::appFolder);
    const std::string inNuvBasic = "nuv-basic/data/" + fileName;
    const std::string inAppFolder = appFolder + "/data/" + fileName;

    if (findEntry(list, "1" + inNuvBasic) >= 0) return;
    if (findEntry(list, "1" + inAppFolder) >= 0) return;
    for (const std::string& path : {inNuvBasic, inAppFolder}) {
        const long i = findEntry(list, "0" + path);
        if (i >= 0) {
            list[static_cast<size_t>(i)][0] = '1';
            return;
        }
    }

    const std::string nuvBasicData = folders.homeDirectory + "nuv-basic\\data\\";
    if (files::fileExists(nuvBasicData + fileName)) {
        list.push_back("1" + inNuvBasic);
        return;
    }
    if (files::fileExists(folders.homeDirectory + appFolder + "\\data\\" + fileName)) {
        list.push_back("1" + inAppFolder);
        return;
    }
    // A program of sources only has no data folder yet; without it the copy
    // would fail and the build would miss the file.
    files::createFolders(nuvBasicData);
    files::copyWholeFile(folders.toolsFolder + fileName, nuvBasicData + fileName);
    list.push_back("1" + inNuvBasic);
}

} // namespace tansy
