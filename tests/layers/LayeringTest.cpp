// The folders of src/ include one another only downwards, as the layout's table says; the
// machine's libraries (SFML, Box2D, OpenSSL) are reached only from inside src/platform/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

/// The platform folders the game folders may use: all but the backends, which only the program
/// chooses.
const std::set<std::string> PLATFORM = {
    "platform/engine", "platform/assets", "platform/di",      "platform/crypto", "platform/prefs",
    "platform/render", "platform/audio",  "platform/physics", "platform/input",  "platform/anim",
    "platform/adsdk",  "platform/ui",     "platform/vehicle",
};

// Takes the first set by value, so the caller's set stays as it was and the copy becomes the
// union. Folders in both sets appear once.
std::set<std::string> With(std::set<std::string> folders, const std::set<std::string>& more) {
    folders.insert(more.begin(), more.end());
    return folders;
}

/// Which folders each folder may include (besides itself). A folder is a top folder of src/
/// (ui/popups is ui, gameplay's own folders are gameplay), or one folder of src/platform/.
const std::map<std::string, std::set<std::string>>& Allowed() {
    // Built once, on the first call, by a lambda called on the spot. Each later call returns the
    // same map, and WrongIncludes relies on that: it compares an iterator from one call of
    // Allowed() with end() from another, which is valid only within one container.
    static const std::map<std::string, std::set<std::string>> table = [] {
        std::map<std::string, std::set<std::string>> t;
        const std::set<std::string> game = {"daily", "autopilot", "ui",       "gameplay", "achievements",
                                            "ads",   "audio",     "progress", "core"};
        // The one row that names platform/backends. PLATFORM leaves that folder out, so every
        // other row built from it forbids the backends.
        t["app"] = With(With(game, PLATFORM), {"platform/backends"});
        t["daily"] = With({"autopilot", "gameplay", "progress", "core"}, PLATFORM);
        t["autopilot"] = With({"gameplay", "progress", "core"}, PLATFORM);
        t["ui"] = With({"achievements", "gameplay", "ads", "audio", "progress", "core"}, PLATFORM);
        t["gameplay"] = With({"audio", "progress", "core"}, PLATFORM);
        t["achievements"] = With({"progress", "core"}, PLATFORM);
        for (const char* folder : {"ads", "audio", "progress"}) {
            t[folder] = With({"core"}, PLATFORM);
        }
        t["core"] = PLATFORM;
        t["platform/backends"] = PLATFORM;
        for (const char* folder : {"platform/ui", "platform/vehicle"}) {
            // These two rows name neither each other nor platform/adsdk, platform/prefs and
            // platform/crypto, so an include of any of those is reported.
            t[folder] = {"platform/render", "platform/audio",  "platform/physics", "platform/input",
                         "platform/anim",   "platform/assets", "platform/di",      "platform/engine"};
        }
        for (const char* folder : {"platform/render", "platform/audio", "platform/physics", "platform/input",
                                   "platform/anim", "platform/adsdk"}) {
            t[folder] = {"platform/assets", "platform/di", "platform/engine"};
        }
        t["platform/prefs"] = {"platform/crypto", "platform/assets", "platform/engine"};
        // The asset code builds scenes and templates and hands their installers and components
        // to the container: it stands on the container, which stands on the engine alone.
        t["platform/assets"] = {"platform/di", "platform/engine"};
        t["platform/di"] = {"platform/engine"};
        t["platform/crypto"] = {"platform/engine"};
        // An empty row still counts as a row. Without it, files in platform/engine would be
        // reported as lying in an unlisted folder instead of being checked against an empty list.
        t["platform/engine"] = {};
        return t;
    }();
    return table;
}

/// The libraries of the machine, by the first part of their headers' paths.
const std::vector<std::string> MACHINE_HEADERS = {"SFML/", "box2d/", "openssl/"};

// Reduces a path relative to src/ to the key used in the table. "ui/popups/Shop.hpp" gives "ui"
// and "platform/render/Camera.hpp" gives "platform/render". A file directly in platform/ has just
// two parts and gives "platform".
std::string FolderOf(const std::string& relative) {
    std::vector<std::string> parts;
    for (const fs::path& part : fs::path(relative)) {
        parts.push_back(part.string());
    }
    // A file directly under the root gives ".", which has no row, so WrongIncludes reports it.
    if (parts.size() < 2) {
        return ".";
    }
    if (parts[0] == "platform" && parts.size() > 2) {
        return "platform/" + parts[1];
    }
    return parts[0];
}

/// Every include of a source file under `root` that breaks the table, as "file:line: what".
std::vector<std::string> WrongIncludes(const fs::path& root) {
    // Group 1 is the opening quote or bracket, group 2 the path between the delimiters. The anchor
    // allows only blanks before the hash, so an include behind // does not match, while "  #
    // include" does.
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    std::vector<std::string> wrong;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".hpp" || extension == ".h")) {
            files.push_back(entry.path());
        }
    }
    // The directory iterator gives no fixed order. Sorting keeps the report the same on every
    // machine, which the fixture test needs because it compares the whole list.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        // The generic form has forward slashes on every platform, as the table's keys and the
        // "platform/" prefix test expect.
        const std::string relative = fs::relative(file, root).generic_string();
        const std::string folder = FolderOf(relative);
        auto allowed = Allowed().find(folder);
        // A folder with no row yields one entry for each of its files, without a line number, and
        // the includes in them are not examined.
        if (allowed == Allowed().end()) {
            wrong.push_back(relative + ": the folder " + folder + " is in no row of the layering table");
            continue;
        }
        std::ifstream in(file);
        std::string line;
        // The count goes up in the loop header, so lines skipped by continue are counted too and
        // the reported number matches the file.
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, include)) {
                continue;
            }
            const std::string target = match[2];
            const std::string where = relative + ":" + std::to_string(number) + ": ";
            // Bracketed includes are tested against the machine libraries alone and never against
            // the table. Any folder below platform/ may use those libraries.
            if (match[1] == "<") {
                for (const std::string& prefix : MACHINE_HEADERS) {
                    if (target.starts_with(prefix) && !relative.starts_with("platform/")) {
                        wrong.push_back(where + "<" + target + "> is reached only from inside platform/");
                    }
                }
                continue;
            }
            // Quoted paths are resolved from the root. One that names no file there, such as
            // "nlohmann/json.hpp", belongs to a library and is left alone.
            if (!fs::exists(root / target)) {
                continue;
            }
            const std::string to = FolderOf(target);
            // A folder may always include itself, which is why no row has to list its own name.
            if (to != folder && !allowed->second.contains(to)) {
                wrong.push_back(where + folder + " may not include " + to + " (\"" + target + "\")");
            }
        }
    }
    return wrong;
}

// Puts each entry on an indented line of its own for a failure message; an empty list gives an
// empty text.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += "\n  " + line;
    }
    return text;
}

TEST(LayeringTest, TheGameAndTheEngineIncludeOnlyDownwards) {
    const fs::path source = fs::path(BUSBAY_SOURCE_ASSETS).parent_path() / "src";
    // Stops here, with the path shown, if the source tree is not where the macro leads. The
    // directory iterator would otherwise throw on a folder that does not exist.
    ASSERT_TRUE(fs::is_directory(source / "platform" / "engine")) << source;
    const std::vector<std::string> wrong = WrongIncludes(source);
    EXPECT_TRUE(wrong.empty()) << "includes against the layering table:" << Lines(wrong);
}

// Gives each test a source tree of its own under the temporary folder, so WrongIncludes can be run
// on files with known faults.
class LayeringFixtureTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name and the process id keep tests that run in parallel processes out of each
        // other's trees.
        root = fs::temp_directory_path() /
               ("busbay-layers-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left. A folder that does
        // not exist is no error, and Write creates the root when it is first needed.
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }

    void Write(const std::string& relative, const std::string& text) {
        // An output stream does not create folders, so the parents have to exist before the file
        // is opened.
        fs::create_directories((root / relative).parent_path());
        // The stream is a temporary: it is flushed and closed at the end of the statement, so
        // WrongIncludes later reads the complete text.
        std::ofstream(root / relative) << text;
    }

    fs::path root;
};

TEST_F(LayeringFixtureTest, NamesTheFileAndLineOfEachWrongInclude) {
    // These headers must exist on disk, empty as they are: an include whose target is not found
    // under the root is skipped, and the wrong ones below would go unreported.
    Write("ui/Screen.hpp", "#pragma once\n");
    Write("core/Flow.hpp", "#pragma once\n");
    Write("platform/engine/World.hpp", "#pragma once\n");
    Write("platform/render/Camera.hpp", "#pragma once\n");
    // Downwards, and a quoted header that is not the game's: all fine.
    Write("ui/Screen.cpp",
          "#include \"ui/Screen.hpp\"\n#include \"core/Flow.hpp\"\n#include \"nlohmann/json.hpp\"\n");
    Write("platform/render/Camera.cpp",
          "#include \"platform/engine/World.hpp\"\n#include <SFML/Graphics.hpp>\n");
    // Upwards, and a machine library outside platform/.
    Write("core/Flow.cpp", "#include \"core/Flow.hpp\"\n\n  #  include \"ui/Screen.hpp\"\n");
    Write("platform/engine/World.cpp", "#include \"platform/render/Camera.hpp\"\n");
    Write("core/Physics.cpp", "#include <box2d/box2d.h>\n");
    // Holds no include at all; it is reported solely because "tools" has no row.
    Write("tools/Loose.cpp", "\n");

    const std::vector<std::string> wrong = WrongIncludes(root);
    EXPECT_EQ(wrong, (std::vector<std::string>{
                         "core/Flow.cpp:3: core may not include ui (\"ui/Screen.hpp\")",
                         "core/Physics.cpp:1: <box2d/box2d.h> is reached only from inside platform/",
                         "platform/engine/World.cpp:1: platform/engine may not include platform/render "
                         "(\"platform/render/Camera.hpp\")",
                         "tools/Loose.cpp: the folder tools is in no row of the layering table",
                     }))
        << Lines(wrong);
}

} // namespace
