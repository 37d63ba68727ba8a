#include "tools/IconImages.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "plat/GdiPlus.h"
#include "resources/IconTable.h"

namespace Gp = plat::Gdiplus;

namespace ui_icons {

namespace {

constexpr int kSize = 48;

// How a picture of the theme is turned for a value.
enum Look { kPlain, kGrey, kTurn90, kTurn180, kTurn270, kRed, kGreen, kDark, kCrossed, kArrowOut };

struct Picture {
    std::wstring_view prefix; // keys that begin so take the picture (the longest prefix wins)
    const char* file;         // a PNG of data/ui/icons
    Look look { kPlain };
};

// One picture per setting, from the free icon theme in data/ui/icons (see its README).
constexpr Picture kPictures[] = {
    { L"icon.printerImage", "printer" },
    { L"icon.printerModel.", "printer" },
    { L"icon.printerDefault", "printer" },
    { L"icon.arrowImage", "go-next" },
    { L"icon.general.bigArrow", "go-next" },
    { L"icon.general.pageSetup", "document-page-setup" },
    { L"icon.general.landscape", "document-page-setup", kTurn90 },
    { L"icon.general.portrait", "document-page-setup" },
    { L"icon.general.infoHeaderIcon", "dialog-information" },
    { L"icon.general.softProofMode", "document-print-preview" },
    { L"icon.general.custom", "document-properties" },
    { L"icon.customPageSize.window", "document-page-setup" },
    { L"icon.about.", "help-about" },
    { L"icon.application.", "printer" },
    { L"icon.support.", "help-browser" },
    { L"icon.pagesize.", "document-page-setup" },
    { L"icon.preview.", "document-print-preview" },
    { L"icon.advanced.", "preferences-system" },
    { L"icon.regional.", "preferences-desktop-locale" },
    { L"icon.template.", "document-properties" },
    { L"icon.accounting", "accessories-calculator" },
    { L"icon.accounting.status.ko", "dialog-warning" },
    { L"icon.accounting.attention", "dialog-warning" },
    { L"icon.printarea", "view-fullscreen" },
    { L"icon.printArea", "view-fullscreen" },
    { L"icon.scissors.green", "edit-cut", kGreen },
    { L"icon.scissors.red", "edit-cut", kRed },
    { L"icon.go-first", "go-first", kDark },
    { L"icon.go-previous", "go-previous", kDark },
    { L"icon.go-next", "go-next", kDark },
    { L"icon.go-last", "go-last", kDark },
    { L"icon.softproof.attention", "dialog-warning" },
    { L"icon.softproof.info", "dialog-information" },
    { L"icon.stamp", "insert-text" },
    { L"icon.pageSize", "document-page-setup" },
    { L"icon.pageOrientation", "document-page-setup", kTurn90 },
    { L"icon.positioning", "format-justify-center" },
    { L"icon.resolution", "zoom-original" },
    { L"icon.mediaSize", "document-page-setup" },
    { L"icon.mediaType", "document-new" },
    { L"icon.mediaSource", "printer" },
    { L"icon.rotation", "object-rotate-right" },
    { L"icon.rotation.RO_90", "document-page-setup", kTurn90 },
    { L"icon.rotation.RO_180", "document-page-setup", kTurn180 },
    { L"icon.rotation.RO_270", "document-page-setup", kTurn270 },
    { L"icon.rotation.RO_0", "document-page-setup" },
    { L"icon.alignment", "format-justify-center" },
    { L"icon.alignment.TOP_LEFT", "format-justify-left" },
    { L"icon.alignment.LEFT", "format-justify-left" },
    { L"icon.alignment.BOTTOM_LEFT", "format-justify-left" },
    { L"icon.alignment.TOP_RIGHT", "format-justify-right" },
    { L"icon.alignment.RIGHT", "format-justify-right" },
    { L"icon.alignment.BOTTOM_RIGHT", "format-justify-right" },
    { L"icon.cutMethod", "edit-cut" },
    { L"icon.collate", "edit-copy" },
    { L"icon.collate.OFF", "edit-copy", kGrey },
    { L"icon.reverseOrder", "view-sort-ascending" },
    { L"icon.reverseOrder.BACK_TO_FRONT", "view-sort-descending" },
    { L"icon.scaling", "zoom-fit-best" },
    { L"icon.scaling.none", "zoom-original" },
    { L"icon.quality", "preferences-desktop-display" },
    { L"icon.printQuality", "zoom-in" },
    { L"icon.outputDelivery", "document-send" },
    { L"icon.docBoxDestination", "mail-send" },
    { L"icon.docBoxDestination.INBOX", "mail-unread" },
    { L"icon.docBoxDestination.PASSWORD_PRINT", "dialog-password" },
    { L"icon.fullRasterMode", "insert-image" },
    { L"icon.fullRasterMode.OFF", "insert-image", kGrey },
    { L"icon.softProofMode", "document-print-preview" },
    { L"icon.softProofMode.OFF", "document-print-preview", kGrey },
    { L"icon.status", "printer" },
    { L"icon.status.toner.ready", "battery-full" },
    { L"icon.status.toner.empty", "battery-empty" },
    { L"icon.status.roll.ready", "emblem-default" },
    { L"icon.status.roll.empty", "dialog-warning" },
    { L"icon.status.printer.ssl.enabled", "security-high" },
    { L"icon.status.printer.ssl.disabled", "security-low" },
    { L"icon.status.printer.attention", "printer-error" },
    { L"icon.status.printer.inactive", "printer", kGrey },
    { L"icon.mirror", "object-flip-horizontal" },
    { L"icon.mirror.Off", "object-flip-horizontal", kGrey },
    { L"icon.colorMode", "preferences-desktop-theme" },
    { L"icon.colorMode.GRAYSCALE", "preferences-desktop-theme", kGrey },
    { L"icon.colorMode.TRUE_BW_VECTORS", "preferences-desktop-theme", kGrey },
    { L"icon.folding", "emblem-documents" },
    { L"icon.folding.0", "emblem-documents", kGrey },
    { L"icon.legendPosition", "insert-object" },
    { L"icon.qjtSetting", "changes-prevent" },
    { L"icon.mediaPreset", "document-page-setup" },
    { L"icon.layoutPreset", "view-restore" },
    { L"icon.jobPreset", "edit-copy" },
    { L"icon.imagePreset", "preferences-desktop-display" },
    { L"icon.imagePreset.card.print.quality", "zoom-in" },
    { L"icon.imagePreset.card.COLOR", "preferences-desktop-theme" },
    { L"icon.imagePreset.card.GRAYSCALE", "preferences-desktop-theme", kGrey },
    { L"icon.imagePreset.card.TRUE_BW_VECTORS", "preferences-desktop-theme", kGrey },
    { L"icon.imagePreset.card.stamp", "insert-text" },
    { L"icon.finishingPreset", "document-send" },
    { L"icon.finishingPreset.card.AFNOR", "emblem-documents" },
    { L"icon.finishingPreset.card.DIN", "emblem-documents" },
    { L"icon.finishingPreset.card.ERICSSON", "emblem-documents" },
    { L"icon.finishingPreset.card.FOLD", "emblem-documents" },
    { L"icon.finishingPreset.entry.FOLD", "emblem-documents" },
    { L"icon.finishingPreset.card.no.fold", "emblem-documents", kGrey },
    { L"icon.finishingPreset.entry.no.fold", "emblem-documents", kGrey },
    { L"icon.", "preferences-other" },
};

// Images the windows name by their id, not by a key: the toolbar buttons of the template and
// custom page size windows (two persons to share, crossed out to stop sharing, an arrow into a
// tray to import, out of it to export) and the owner marks of their rows (two persons for a
// shared entry, a closed padlock for one the user may not change, an open one for the user's
// own). No key of the icon table lies in their blocks.
struct IdImage {
    unsigned id;
    Picture picture;
};
constexpr IdImage kIdImages[] = {
    { 5792, { L"", "system-users" } },
    { 5798, { L"", "system-users", kCrossed } },
    { 5804, { L"", "system-users", kGrey } },
    { 5810, { L"", "changes-prevent" } },
    { 5816, { L"", "changes-allow" } },
    { 5828, { L"", "document-save" } },
    { 5834, { L"", "document-save", kArrowOut } },
};
// The offsets of each: the picture and its disabled look.
constexpr int kIdImageOffsets[] = { 0, 3 };

// The positioning window's alignment buttons, position n (rows first, top-left to bottom-right)
// under 8126 + 6n, each with the picture of its alignment value's key. A table button draws
// offset 0, and offset 3 while it is disabled. Their blocks lie between the icon table's own
// (8120, 8130, 8140, 8155, ...), so only their exact ids are kept free.
struct ButtonImage {
    unsigned id;
    std::wstring_view key;
};
constexpr ButtonImage kButtonImages[] = {
    { 8126, L"icon.alignment.TOP_LEFT" },
    { 8132, L"icon.alignment.TOP" },
    { 8138, L"icon.alignment.TOP_RIGHT" },
    { 8144, L"icon.alignment.LEFT" },
    { 8150, L"icon.alignment.CENTER" },
    { 8156, L"icon.alignment.RIGHT" },
    { 8162, L"icon.alignment.BOTTOM_LEFT" },
    { 8168, L"icon.alignment.BOTTOM" },
    { 8174, L"icon.alignment.BOTTOM_RIGHT" },
};

const Picture& PictureOf(std::wstring_view key)
{
    const Picture* best = nullptr;
    for (const Picture& picture : kPictures)
        if (key.starts_with(picture.prefix) && (!best || picture.prefix.size() > best->prefix.size()))
            best = &picture;
    return *best; // "icon." matches every key of the table
}

Gp::Color Shifted(const Gp::Color& c, Look look, bool disabled)
{
    int r = c.GetR(), g = c.GetG(), b = c.GetB(), a = c.GetA();
    const int grey = (r * 30 + g * 59 + b * 11) / 100;
    if (look == kGrey || disabled)
        r = g = b = grey;
    if (disabled) {
        // The disabled look: light grey, half transparent.
        r = g = b = 160 + grey * 95 / 255;
        a /= 2;
    } else if (look == kRed) {
        r = std::min(255, grey + 120), g = b = grey / 2;
    } else if (look == kGreen) {
        g = std::min(255, grey + 100), r = b = grey / 2;
    } else if (look == kDark) {
        // A light picture made dark grey, so that it stands out on the dialog's light bars.
        r = g = b = grey * 2 / 5;
    }
    return Gp::Color(static_cast<plat::BYTE>(a), static_cast<plat::BYTE>(r), static_cast<plat::BYTE>(g),
                     static_cast<plat::BYTE>(b));
}

// A picture for one image offset: offset 3 is the disabled look (draw state 0), every other
// offset the picture itself.
std::unique_ptr<Gp::Bitmap> Paint(const std::filesystem::path& folder, const Picture& picture, int offset)
{
    std::unique_ptr<Gp::Bitmap> source(Gp::Bitmap::FromFile((folder / (std::string(picture.file) + ".png")).wstring().c_str()));
    if (!source || source->GetLastStatus() != Gp::Ok || source->GetWidth() != kSize || source->GetHeight() != kSize)
        return nullptr;
    switch (picture.look) {
    case kTurn90: source->RotateFlip(Gp::Rotate90FlipNone); break;
    case kTurn180: source->RotateFlip(Gp::Rotate180FlipNone); break;
    case kTurn270: source->RotateFlip(Gp::Rotate270FlipNone); break;
    default: break;
    }
    auto image = std::make_unique<Gp::Bitmap>(kSize, kSize, Gp::PixelFormat32bppARGB);
    const bool disabled = offset == 3;
    // The arrow out of the tray: the upper band of the picture, where its arrow points down into
    // the tray, upside down.
    constexpr int kArrowBand = 28;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            Gp::Color c;
            const int from = picture.look == kArrowOut && y < kArrowBand ? kArrowBand - 1 - y : y;
            source->GetPixel(x, from, &c);
            // Crossed out: a red bar from corner to corner, 4 pixels wide.
            if (picture.look == kCrossed && std::abs(x - y) <= 2 && x > 2 && x < kSize - 3)
                c = Gp::Color(255, 204, 0, 0);
            image->SetPixel(x, y, Shifted(c, picture.look, disabled));
        }
    return image;
}

std::vector<std::uint8_t> Encode(Gp::Bitmap& bitmap, const std::filesystem::path& scratch, const Gp::CLSID& png)
{
    if (bitmap.Save(scratch.wstring().c_str(), &png) != Gp::Ok)
        return {};
    std::ifstream in(scratch, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool PngEncoder(Gp::CLSID& clsid)
{
    plat::UINT count = 0, bytes = 0;
    Gp::GetImageEncodersSize(&count, &bytes);
    std::vector<Gp::ImageCodecInfo> encoders(count);
    if (count == 0 || Gp::GetImageEncoders(count, bytes, encoders.data()) != Gp::Ok)
        return false;
    for (const auto& encoder : encoders)
        if (encoder.MimeType && std::wstring(encoder.MimeType) == L"image/png") {
            clsid = encoder.Clsid;
            return true;
        }
    return false;
}

std::string Narrow(std::wstring_view key) { return std::string(key.begin(), key.end()); } // keys are ASCII

} // namespace

std::filesystem::path IconFolder() { return QEL_ICON_FOLDER; }

bool CheckIdImages(std::span<const IconRow> rows, std::string& error)
{
    for (const IconRow& row : rows)
        for (const IdImage& image : kIdImages)
            if (row.id >= image.id && row.id < image.id + 6) {
                error = "the key's image " + std::to_string(row.id) + " lies in the block of a toolbar image";
                return false;
            }
    for (const ButtonImage& image : kButtonImages)
        for (const int offset : kIdImageOffsets) {
            const unsigned resource = image.id + static_cast<unsigned>(offset);
            for (const IconRow& row : rows)
                if (resource >= row.id && resource < row.id + 6u && (row.offsets & (1u << (resource - row.id)))) {
                    error = "the alignment button image " + std::to_string(resource) + " is also the image of "
                        + Narrow(row.key);
                    return false;
                }
            for (const IdImage& other : kIdImages)
                for (const int otherOffset : kIdImageOffsets)
                    if (resource == other.id + static_cast<unsigned>(otherOffset)) {
                        error = "the alignment button image " + std::to_string(resource) + " is also a toolbar image";
                        return false;
                    }
        }
    return true;
}

bool AddIconImages(plat::ResourcePackWriter& writer, const std::filesystem::path& scratch, std::string& error)
{
    Gp::CLSID png {};
    if (!PngEncoder(png)) {
        error = "no PNG encoder";
        return false;
    }
    if (!CheckIdImages(IconRows(), error))
        return false;
    // Resource ids already written: a key may name an image inside another key's block, and
    // the first key of a block chooses its picture.
    std::set<unsigned> done;
    for (const IdImage& image : kIdImages)
        for (const int offset : kIdImageOffsets) {
            const unsigned resource = image.id + static_cast<unsigned>(offset);
            std::unique_ptr<Gp::Bitmap> bitmap = Paint(IconFolder(), image.picture, offset);
            auto data = bitmap ? Encode(*bitmap, scratch, png) : std::vector<std::uint8_t> {};
            if (data.empty()) {
                error = "cannot make image " + std::to_string(resource) + " from " + image.picture.file;
                return false;
            }
            done.insert(resource);
            writer.Add(L"PNG", plat::MAKEINTRESOURCEW(static_cast<int>(resource)), std::move(data));
        }
    for (const ButtonImage& image : kButtonImages)
        for (const int offset : kIdImageOffsets) {
            const unsigned resource = image.id + static_cast<unsigned>(offset);
            std::unique_ptr<Gp::Bitmap> bitmap = Paint(IconFolder(), PictureOf(image.key), offset);
            auto data = bitmap ? Encode(*bitmap, scratch, png) : std::vector<std::uint8_t> {};
            if (data.empty()) {
                error = "cannot make image " + std::to_string(resource) + " from " + PictureOf(image.key).file;
                return false;
            }
            done.insert(resource);
            writer.Add(L"PNG", plat::MAKEINTRESOURCEW(static_cast<int>(resource)), std::move(data));
        }
    for (const IconRow& row : IconRows())
        for (int offset = 0; offset < 6; ++offset) {
            const unsigned resource = row.id + static_cast<unsigned>(offset);
            if (!(row.offsets & (1u << offset)) || !done.insert(resource).second)
                continue;
            std::unique_ptr<Gp::Bitmap> image = Paint(IconFolder(), PictureOf(row.key), offset);
            auto data = image ? Encode(*image, scratch, png) : std::vector<std::uint8_t> {};
            if (data.empty()) {
                error = "cannot make image " + std::to_string(resource) + " from " + PictureOf(row.key).file;
                return false;
            }
            writer.Add(L"PNG", plat::MAKEINTRESOURCEW(static_cast<int>(resource)), std::move(data));
        }
    std::filesystem::remove(scratch);
    return true;
}

} // namespace ui_icons
