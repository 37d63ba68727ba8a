// Loading a printer model's settings document, as the data model opens it: a new
// root, then the whole file read into it. Items per second are documents per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dm/Binding.h"
#include "plat/Text.h"

namespace {

namespace fs = std::filesystem;

void LoadFile(benchmark::State& state, const std::wstring& path)
{
    for (auto _ : state) {
        try {
            // The root is created and released inside the loop, so the time covers building and
            // tearing down the object tree as well as reading the file.
            LtXmlLib20::CSmartPtr<dm::CPrinterSettings> root = dm::CPrinterSettings::CreateInstance(L"printerSettings");
            root->FromXmlFile(path);
            benchmark::DoNotOptimize(root.Ptr());
        } catch (const LtXmlLib20::CLtException& e) {
            // A document that cannot be loaded ends only its own benchmark with the message as
            // error; the break is needed because SkipWithError does not leave the loop itself.
            state.SkipWithError(plat::ToUtf8(e.GetMessageW()).c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// The same without the file system: the document's bytes are in memory.
void LoadBytes(benchmark::State& state, const std::string& bytes)
{
    for (auto _ : state) {
        try {
            LtXmlLib20::CSmartPtr<dm::CPrinterSettings> root = dm::CPrinterSettings::CreateInstance(L"printerSettings");
            root->FromXmlStream(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
            benchmark::DoNotOptimize(root.Ptr());
        } catch (const LtXmlLib20::CLtException& e) {
            state.SkipWithError(plat::ToUtf8(e.GetMessageW()).c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    // Adds bytes per second, which makes documents of different length comparable.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> documents;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(QEL_SOURCE_DIR) / "data" / "printers")) {
        if (e.path().extension() == ".xml")
            documents.push_back(e.path());
    }
    // A directory is listed in no particular order; sorting gives the benchmarks the same order in
    // each run.
    std::sort(documents.begin(), documents.end());
    for (const fs::path& doc : documents) {
        benchmark::RegisterBenchmark(
            ("LoadSettingsDocument/" + doc.filename().string()).c_str(), LoadFile, plat::FromUtf8(doc.string()));
        // The file is read once here, before any timing, and in binary mode so the bytes stay as
        // stored. The registered benchmark keeps its own copy of them.
        std::ifstream in(doc, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        benchmark::RegisterBenchmark(
            ("LoadSettingsDocumentFromMemory/" + doc.filename().string()).c_str(), LoadBytes, bytes.str());
    }
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the options it knows, so whatever is left is a mistyped one
    // and stops the program before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
