#pragma once
// qeluihost with the back-channel stand-in in place of the library, for the tests whose printers
// report their device: the program runs from a folder of its own with the stand-in beside it.
// The stand-in answers any host with its fixed answers (a folder with two fold programs), and
// the fixture printers of the folder `fixtures` from their files: kFolderHost is written here.
#include <filesystem>
#include <fstream>
#include <string>

#include "uigateway/ScriptedGateway.h"

namespace standin_program {

// The stand-in's fixed answers.
inline const std::string kFixedHost = "qw7000.local";
// A folder without fold programs (its folding tile opens the folding window), and a catalog of
// plain paper and a polyester film that cannot be folded.
inline const std::string kFolderHost = "folder.local";

struct Program {
    std::filesystem::path program; // qeluihost
    std::filesystem::path fixtures; // the fixture printers, "<host>.printer"
    // What to put before the program on its command line: the stand-in reads the fixtures.
    std::string Environment() const { return "QEL_BCCOM_STANDIN_FIXTURES='" + fixtures.string() + "' "; }
};

inline Program Install(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    uigateway_test::InstallDeliverables(folder, [](const fs::path& name) { return name == "qelkpx2bccom.so"; });
    fs::copy_file(fs::path(QEL_TEST_BIN_DIR) / "bccom" / "qelkpx2bccom.so", folder / "qelkpx2bccom.so");
    const Program installed { folder / "qeluihost", folder / "printers" };
    fs::create_directories(installed.fixtures);
    std::ofstream(installed.fixtures / (kFolderHost + ".printer"))
        << "printerState=2\nfinishing=0,0,0,0,1,0\nfolderKind=2\n"
        << "media=plain|plain-75|Plain paper 75 g|3|4097|47|custom_duvak_36in|36 in roll|84100|0||\n"
        << "media=film|film|Polyester film|54|0|47|custom_duvak_36in|36 in roll|91440|0||\n"
        << "catalog=plain\ncatalog=film\n";
    return installed;
}

} // namespace standin_program
