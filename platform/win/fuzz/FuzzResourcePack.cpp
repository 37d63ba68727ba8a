// libFuzzer target: a UI resource pack opened by path, each of its blocks looked up by its keys
// and read whole, and every block parsed as a dialog template as the UI parses its dialogs;
// bitmaps and icon groups are loaded as images, at their own size and scaled.
#include "plat/Controls.h"
#include "plat/Icons.h"
#include "plat/Resources.h"

#include "FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file = qelfuzz::writeFile("pack", data, size);
    const std::wstring path(file.begin(), file.end());
    plat::HMODULE pack = plat::LoadResourcePack(path.c_str());
    if (!pack)
        return 0;
    // The keys as the block table gives them (the pack was accepted, so the table is there).
    const size_t blocks = (size - 16) / 32;
    volatile uint8_t sink = 0;
    for (size_t i = 0; i < blocks && i < 256; ++i) {
        const uint8_t* e = data + 16 + 32 * i;
        plat::HRSRC found = plat::FindResourceExW(pack, plat::MAKEINTRESOURCEW(u16(e + 4)),
            plat::MAKEINTRESOURCEW(u16(e + 6)), u16(e + 2));
        if (!found)
            continue;
        const auto* bytes = static_cast<const uint8_t*>(plat::LockResource(plat::LoadResource(pack, found)));
        const plat::DWORD length = plat::SizeofResource(pack, found);
        for (plat::DWORD k = 0; bytes && k < length; ++k)
            sink = static_cast<uint8_t>(sink + bytes[k]);
        plat::DialogTemplate dialog;
        if (bytes)
            (void)plat::ParseDialogTemplate(bytes, length, dialog);
        const uint16_t type = u16(e + 4);
        if (type == 2 || type == 14)
            for (int side : { 0, 20 })
                if (plat::HANDLE image = plat::LoadImageW(pack, plat::MAKEINTRESOURCEW(u16(e + 6)),
                        type == 2 ? plat::IMAGE_BITMAP : plat::IMAGE_ICON, side, side, 0))
                    plat::DeleteObject(static_cast<plat::HGDIOBJ>(image));
    }
    (void)plat::FindResourceW(pack, L"main", L"png");
    plat::FreeResourcePack(pack);
    return 0;
}
