// Writes a resource pack that holds only the images of the icon table's blocks.
// Usage: qelui_make_icon_pack OUT.res
#include <cstdio>
#include <filesystem>
#include <string>

#include "plat/GdiPlus.h"
#include "tools/IconImages.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.res\n", argv[0]);
        return 2;
    }
    std::uintptr_t token = 0;
    plat::Gdiplus::GdiplusStartupInput input;
    plat::Gdiplus::GdiplusStartup(&token, &input, nullptr);
    const std::filesystem::path out = argv[1];
    std::filesystem::path scratch = out;
    scratch += ".tmp.png";
    plat::ResourcePackWriter writer;
    std::string error;
    const bool made = ui_icons::AddIconImages(writer, scratch, error);
    plat::Gdiplus::GdiplusShutdown(token);
    if (!made) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!writer.Write(out)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
