// Writes a resource pack that holds only the images of the icon table's blocks.
// Usage: qelui_make_icon_pack OUT.res
#include <cstdio>
#include <filesystem>
#include <string>

#include "plat/CommandLine.h"
#include "plat/GdiPlus.h"
#include "tools/IconImages.h"

namespace {

int Make(const std::filesystem::path& out)
{
    std::error_code noFolder;
    // A bare name such as icons.res has an empty parent path and means the current folder. The
    // error code overload keeps is_directory from throwing; a failed query counts as a missing
    // folder.
    if (!std::filesystem::is_directory(out.parent_path().empty() ? "." : out.parent_path(), noFolder)) {
        std::fprintf(stderr, "qelui_make_icon_pack: cannot write %s: the folder does not exist\n", out.c_str());
        return 1;
    }
    std::uintptr_t token = 0;
    plat::Gdiplus::GdiplusStartupInput input;
    plat::Gdiplus::GdiplusStartup(&token, &input, nullptr);
    // The encoder's file lies beside the output, for icons.res as icons.res.tmp.png, so it lands
    // in the folder checked above.
    std::filesystem::path scratch = out;
    scratch += ".tmp.png";
    plat::ResourcePackWriter writer;
    std::string error;
    // The result is kept until GDI+ is shut down, so that a failure passes through the shutdown
    // just as a success does.
    const bool made = ui_icons::AddIconImages(writer, scratch, error);
    plat::Gdiplus::GdiplusShutdown(token);
    if (!made) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!writer.Write(out)) {
        std::fprintf(stderr, "qelui_make_icon_pack: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return plat::RunProgram(argc, argv, "qelui_make_icon_pack", "qelui_make_icon_pack OUT.res", "",
        [](const plat::Args& args) { return Make(plat::OutputFileArg(args)); });
}
