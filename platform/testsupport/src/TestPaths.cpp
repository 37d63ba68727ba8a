#include "plat/test/TestPaths.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace plat::test {
namespace {

struct TreePaths {
    std::string source, build, bin, testBin;
};

[[noreturn]] void Fail(const std::string& why)
{
    std::fprintf(stderr, "test paths: %s\n", why.c_str());
    std::abort();
}

std::string SourceFromCache(const fs::path& cache)
{
    std::ifstream in(cache);
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, key.size(), key) == 0) {
            return line.substr(key.size());
        }
    }
    Fail(cache.string() + " names no source folder");
}

TreePaths Find()
{
    TreePaths paths;
    if (const char* build = std::getenv("QEL_BUILD_DIR"); build && *build) {
        paths.build = build;
    } else {
        std::error_code error;
        const fs::path self = fs::read_symlink("/proc/self/exe", error);
        if (error) {
            Fail("cannot read /proc/self/exe: " + error.message());
        }
        for (fs::path dir = self.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            if (fs::exists(dir / "CMakeCache.txt")) {
                paths.build = dir.string();
                break;
            }
            if (dir == dir.root_path()) {
                break;
            }
        }
        if (paths.build.empty()) {
            Fail("no build tree (CMakeCache.txt) above " + self.string() + "; set QEL_BUILD_DIR");
        }
    }
    if (const char* source = std::getenv("QEL_SOURCE_DIR"); source && *source) {
        paths.source = source;
    } else {
        paths.source = SourceFromCache(fs::path(paths.build) / "CMakeCache.txt");
    }
    paths.bin = paths.build + "/bin";
    paths.testBin = paths.build + "/tests";
    // A copy of a test program that a test starts elsewhere (as another program's name) finds the
    // same tree.
    ::setenv("QEL_BUILD_DIR", paths.build.c_str(), 0);
    ::setenv("QEL_SOURCE_DIR", paths.source.c_str(), 0);
    return paths;
}

const TreePaths& Paths()
{
    static const TreePaths paths = Find();
    return paths;
}

} // namespace

const char* SourceDir() { return Paths().source.c_str(); }
const char* BuildDir() { return Paths().build.c_str(); }
const char* BinDir() { return Paths().bin.c_str(); }
const char* TestBinDir() { return Paths().testBin.c_str(); }

} // namespace plat::test
