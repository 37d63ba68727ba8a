// qelpdlrender's memory on large input and large pages: a TIFF whose directory follows its data
// (as tiffcp writes it) is read where the kernel seeks, and an RGB page goes to its file strip by
// strip, so neither grows the program with the file or the page. Peak memory is the child's
// (wait4), above that of a small run of the same kind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../src/PageImages.h"
#include "plat/Imaging.h"
#include "plat/test/TempRoot.h"

#include <cairo.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kProgram = std::string(QEL_BIN_DIR) + "/qelpdlrender";

// Peak memory is held to its bounds where the sanitizer keeps what is resident to what is in
// use (AddressSanitizer, and no sanitizer); ThreadSanitizer's shadow of every page touched adds
// to the resident set, so there only the pages themselves are checked.
#if defined(__SANITIZE_THREAD__)
constexpr bool kPeaksMeasured = false;
#else
constexpr bool kPeaksMeasured = true;
#endif

struct ChildRun {
    int status { -1 };
    long peakKiB { 0 };
};

// The program with `arguments`, its output to /dev/null; its exit status and peak resident set.
// A sanitizer's quarantine of freed blocks is kept small, so what is resident is what is in use.
ChildRun RunProgram(const std::vector<std::string>& arguments)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!std::string(*e).starts_with("ASAN_OPTIONS="))
            env.emplace_back(*e);
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(
        std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") + "quarantine_size_mb=16");
    std::vector<char*> envp, argv { const_cast<char*>(kProgram.c_str()) };
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ChildRun run;
    pid_t pid = -1;
    if (posix_spawn(&pid, kProgram.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        rusage usage {};
        if (::wait4(pid, &status, 0, &usage) == pid) {
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            run.peakKiB = usage.ru_maxrss;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// An 8-bit grey TIFF of side x side pixels, uncompressed, one strip, its directory first; rows
// darken from top to bottom.
void WriteGreyTiff(const fs::path& path, std::uint32_t side)
{
    std::string head = "II*";
    head += '\0';
    auto u16 = [&](std::uint32_t v) { head += char(v & 0xFF), head += char(v >> 8 & 0xFF); };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    u32(8);
    const struct {
        std::uint16_t tag, type;
        std::uint32_t value;
    } entries[] = { { 256, 4, side }, { 257, 4, side }, { 258, 3, 8 }, { 259, 3, 1 }, { 262, 3, 1 },
        { 273, 4, 8 + 2 + 8 * 12 + 4 }, { 277, 3, 1 }, { 278, 4, side }, { 279, 4, side * side } };
    u16(std::uint32_t(std::size(entries)));
    for (const auto& e : entries) {
        u16(e.tag), u16(e.type), u32(1);
        e.type == 3 ? (u16(e.value), u16(0)) : u32(e.value);
    }
    u32(0);
    std::ofstream out(path, std::ios::binary);
    out << head;
    std::string row(side, '\0');
    for (std::uint32_t y = 0; y < side; ++y) {
        row.assign(side, char(std::uint64_t(y) * 255 / side));
        out.write(row.data(), std::streamsize(row.size()));
    }
}

// An 8-bit grey TIFF of side x side pixels, uncompressed, in strips of `rows` rows stored last
// strip first, so that each strip the reader takes lies before the one it took just now. Each
// row has a grey of its own, so a strip read from the wrong place shows on the page.
void WriteGreyTiffStripsBackwards(const fs::path& path, std::uint32_t side, std::uint32_t rows)
{
    const std::uint32_t strips = (side + rows - 1) / rows;
    std::string head = "II*";
    head += '\0';
    auto u16 = [&](std::uint32_t v) { head += char(v & 0xFF), head += char(v >> 8 & 0xFF); };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    u32(8);
    const std::uint32_t offsets = 8 + 2 + 9 * 12 + 4, counts = offsets + 4 * strips, data = counts + 4 * strips;
    const struct {
        std::uint16_t tag, type;
        std::uint32_t count, value;
    } entries[] = { { 256, 4, 1, side }, { 257, 4, 1, side }, { 258, 3, 1, 8 }, { 259, 3, 1, 1 }, { 262, 3, 1, 1 },
        { 273, 4, strips, offsets }, { 277, 3, 1, 1 }, { 278, 4, 1, rows }, { 279, 4, strips, counts } };
    u16(std::uint32_t(std::size(entries)));
    for (const auto& e : entries) {
        u16(e.tag), u16(e.type), u32(e.count);
        e.type == 3 ? (u16(e.value), u16(0)) : u32(e.value);
    }
    u32(0);
    auto rowsOf = [&](std::uint32_t k) { return std::min(rows, side - k * rows); };
    // Strip k lies after the strips above k in the file's order, which runs from the last strip.
    std::vector<std::uint32_t> at(strips);
    std::uint32_t next = data;
    for (std::uint32_t k = strips; k-- > 0;)
        at[k] = next, next += rowsOf(k) * side;
    for (std::uint32_t k = 0; k < strips; ++k)
        u32(at[k]);
    for (std::uint32_t k = 0; k < strips; ++k)
        u32(rowsOf(k) * side);
    std::string body(std::size_t(next - data), '\0');
    for (std::uint32_t y = 0; y < side; ++y)
        std::fill_n(body.begin() + (at[y / rows] - data) + std::size_t(y % rows) * side, side, char(y * 37 % 251));
    std::ofstream(path, std::ios::binary) << head << body;
}

class Streaming : public ::testing::Test {
protected:
    fs::path Path(const char* name) const { return m_root.path() / name; }
    plat::test::TempRoot m_root;
};

// A TIFF of 150 MB that tiffcp wrote (its directory after the data) rendered by a script's
// data-file section takes no more memory than a small one, and its page is the file form's.
TEST_F(Streaming, ScriptFormReadsATiffWithItsDirectoryLastWhereTheKernelSeeks)
{
    struct Size {
        const char* name;
        std::uint32_t side;
    };
    long peak[2] {};
    int i = 0;
    for (const Size size : { Size { "small", 600 }, Size { "large", 12300 } }) {
        SCOPED_TRACE(size.name);
        const fs::path first = Path("first.tif"), last = Path("last.tif"), script = Path("script.txt");
        WriteGreyTiff(first, size.side);
        ASSERT_EQ(plat::test::RunShell("tiffcp " + Quote(first.string()) + " " + Quote(last.string())), 0);
        fs::remove(first);
        // (Only the header is read here: the program's peak memory includes what this process held
        // before starting it.)
        std::string head(8, '\0');
        std::ifstream(last, std::ios::binary).read(head.data(), 8);
        const std::uint32_t directory = std::uint8_t(head[4]) | std::uint32_t(std::uint8_t(head[5])) << 8
            | std::uint32_t(std::uint8_t(head[6])) << 16 | std::uint32_t(std::uint8_t(head[7])) << 24;
        ASSERT_GE(directory, std::uint64_t(size.side) * size.side) << "tiffcp wrote the directory before the data";

        Write(script,
            "output " + Path("page.tif").string() + "\nsection emulation=tiff resolution=300\ndata-file "
                + last.string() + "\n");
        const ChildRun run = RunProgram({ script.string(), Path("trace.txt").string() });
        ASSERT_EQ(run.status, 0);
        peak[i++] = run.peakKiB;
        ASSERT_EQ(RunProgram({ "-o", Path("file.tif").string(), last.string() }).status, 0);
        EXPECT_GT(fs::file_size(Path("page.tif")), 1000u);
        EXPECT_EQ(
            plat::test::RunShell("cmp -s " + Quote(Path("page.tif").string()) + " " + Quote(Path("file.tif").string())),
            0)
            << "the script's page differs from the file form's";
        EXPECT_EQ(plat::test::CaptureShell("tiffinfo " + Quote(Path("page.tif").string()) + " | grep 'Image Width'"),
            "  Image Width: " + std::to_string(size.side) + " Image Length: " + std::to_string(size.side) + "\n");
        fs::remove(last);
    }
    // Held whole, the large file alone would be 150 MB more.
    EXPECT_LT(peak[1] - peak[0], 32 * 1024) << "small " << peak[0] << " KiB, large " << peak[1] << " KiB";
}

// A TIFF whose strips are stored backwards (each read lies before the one read just now, some
// across the program's read-ahead of the file) gives the page of the same picture in order, as
// tiffcp rewrites it.
TEST_F(Streaming, StripsStoredBackwardsGiveThePageOfThePictureInOrder)
{
    const fs::path backwards = Path("backwards.tif"), inOrder = Path("in-order.tif");
    WriteGreyTiffStripsBackwards(backwards, 1001, 3);
    ASSERT_GT(fs::file_size(backwards), 3 * 256 * 1024u);
    ASSERT_EQ(plat::test::RunShell("tiffcp " + Quote(backwards.string()) + " " + Quote(inOrder.string())), 0);
    std::string pixels[2];
    int i = 0;
    for (const fs::path& file : { backwards, inOrder }) {
        SCOPED_TRACE(file.string());
        ASSERT_EQ(RunProgram({ "--resolution", "300", "-o", Path("page.tif").string(), file.string() }).status, 0);
        pixels[i++]
            = plat::test::CaptureShell("tifftopnm " + Quote(Path("page.tif").string()) + " 2>/dev/null | md5sum");
    }
    EXPECT_EQ(pixels[0].size(), 36u) << pixels[0];
    EXPECT_EQ(pixels[0], pixels[1]);
}

// An RGB page at A0 and 600 dpi (1.6 GB of pixels) is written strip by strip: the run takes no
// more memory than an A4 page at 100 dpi, and the page is there, whole, as wide as its group 4
// page (19866 pixels, not the strips' 19872).
TEST_F(Streaming, WritesAnA0ColourPageAt600DpiStripByStrip)
{
    struct Page {
        const char* name;
        const char* keys;
        const char* size;
    };
    long peak[2] {};
    int i = 0;
    for (const Page page : { Page { "A4", "resolution=100 width=210 length=297", "826 Image Length: 1169" },
             Page { "A0", "resolution=600 width=841 length=1189", "19866 Image Length: 28086" } }) {
        SCOPED_TRACE(page.name);
        // One renderer: each further one holds strips of its own, so the bound would grow with the
        // machine's cores (the page benchmark measures the threaded road's memory).
        Write(Path("script.txt"),
            "threads 1\ncolor-supported 4\ncolor-mode 4\noutput " + Path("page.tif").string()
                + "\nsection emulation=hpgl2 " + page.keys
                + " color=4\ndata IN;SP1;PA100,100;PD30000,40000;SP2;PD1000,40000;\n");
        const ChildRun run = RunProgram({ Path("script.txt").string(), Path("trace.txt").string() });
        ASSERT_EQ(run.status, 0);
        peak[i++] = run.peakKiB;
        const std::string info = plat::test::CaptureShell("tiffinfo " + Quote(Path("page.tif").string()));
        EXPECT_NE(info.find("Image Width: " + std::string(page.size)), std::string::npos) << info;
        EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos) << info;
        EXPECT_EQ(plat::test::RunShell("tiffinfo -D " + Quote(Path("page.tif").string()) + " >/dev/null 2>&1"), 0)
            << "every strip of the page decodes";
        fs::remove(Path("page.tif"));
    }
    if (kPeaksMeasured) {
        EXPECT_LT(peak[1] - peak[0], 48 * 1024) << "A4 " << peak[0] << " KiB, A0 " << peak[1] << " KiB";
    }
}

// A PBM page and PNG previews, scaled or at full size, are written from the host's page as it is,
// line by line: an A0 page takes no more than the page and a strip above an A4 page, where a copy
// of the page at its image's width, or a full-size preview's grey picture held whole (eight times
// the page, and again in a writer's padded rows), took as much again and more. The full-size
// preview is the PBM page's picture, as netpbm decodes both.
TEST_F(Streaming, PbmAndPngPagesTakeThePageAndAStrip)
{
    Write(Path("plot.plt"), "IN;SP1;PA100,100;PD30000,40000;PA0,0;PD40000,0;");
    const struct Row {
        const char* out;
        const char* resolution;
        const char* fit; // a preview scaled to fit, or null for a full-size one
        long a0Width, a0Lines;
    } rows[] = {
        { "page.pbm", "300", nullptr, 9933, 14043 }, { "page.png", "300", "1000x1000", 9933, 14043 },
        { "page.png", "200", nullptr, 6622, 9362 }, // 62 Mpixels, within a full-size preview's limit
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.out) + " at " + row.resolution + " dpi" + (row.fit ? " fit" : ""));
        const long a0Page = (row.a0Width + 31) / 32 * 4 * row.a0Lines / 1024; // KiB of the page's strips
        long peak[2] {};
        int i = 0;
        for (const char* size : { "A4", "A0" }) {
            std::vector<std::string> arguments { "--threads", "1", "--page-size", size, "--resolution",
                row.resolution };
            if (row.fit)
                arguments.insert(arguments.end(), { "--fit", row.fit });
            arguments.insert(arguments.end(), { "-o", Path(row.out).string(), Path("plot.plt").string() });
            const ChildRun run = RunProgram(arguments);
            ASSERT_EQ(run.status, 0) << size;
            peak[i++] = run.peakKiB;
        }
        if (kPeaksMeasured) {
            EXPECT_LT(peak[1] - peak[0], a0Page + 4 * 1024) << "A4 " << peak[0] << " KiB, A0 " << peak[1] << " KiB";
        }
        if (std::string(row.out).ends_with(".png") && !row.fit) {
            ASSERT_EQ(RunProgram({ "--threads", "1", "--page-size", "A0", "--resolution", row.resolution, "-o",
                                     Path("same.pbm").string(), Path("plot.plt").string() })
                          .status,
                0);
            const std::string png
                = plat::test::CaptureShell("pngtopnm " + Quote(Path(row.out).string()) + " 2>/dev/null | md5sum");
            EXPECT_EQ(png.size(), 36u) << png;
            EXPECT_EQ(png,
                plat::test::CaptureShell(
                    "pbmtopgm 1 1 " + Quote(Path("same.pbm").string()) + " | pamdepth 255 | md5sum"));
            EXPECT_EQ(plat::test::CaptureShell("pngtopnm " + Quote(Path(row.out).string()) + " | pamfile"),
                "stdin:\tPGM raw, " + std::to_string(row.a0Width) + " by " + std::to_string(row.a0Lines)
                    + "  maxval 255\n");
        }
    }
}

// Colour pages of every strip colour mode, written as they are rendered, are the files the
// whole-page writer makes of the same pixels; a page of each section, in a file of its own.
TEST_F(Streaming, ColourPagesWrittenStripByStripAreTheWholePageWritersFiles)
{
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE("color-mode " + std::to_string(mode));
        Write(Path("script.txt"),
            "color-supported 4\ncolor-mode " + std::to_string(mode) + "\nstrip 50\noutput "
                + Path("page-%d.tif").string()
                + "\nsection emulation=hpgl2 resolution=150 width=210 length=297 color=4\n"
                  "data IN;SP1;PW1;PA100,100;PD3000,4000;SP2;PD1000,4000;SP3;PD5000,200;SP4;PD100,100;\n"
                  "section emulation=hpgl2 resolution=100 color=4\ndata IN;SP3;PA10,10;PD3000,400;\n");
        ASSERT_EQ(RunProgram({ Path("script.txt").string(), Path("trace.txt").string() }).status, 0);
        for (const char* name : { "page-1.tif", "page-2.tif" }) {
            SCOPED_TRACE(name);
            const auto image = plat::imaging::ReadTiff(Path(name));
            ASSERT_TRUE(image);
            bool ink = false;
            for (std::size_t p = 0; p < image->rgba.size() && !ink; p += 4)
                ink = image->rgba[p] < 255 || image->rgba[p + 1] < 255 || image->rgba[p + 2] < 255;
            EXPECT_TRUE(ink) << "the page has the plot";
            ASSERT_TRUE(plat::imaging::WriteTiff(Path("whole.tif"), *image));
            EXPECT_TRUE(ReadBytes(Path(name)) == ReadBytes(Path("whole.tif")));
        }
    }
}

// Cairo's PNG of an 8-bit surface of these bytes (rows copied to its stride): the file the
// previews were written as while they were held whole.
bool CairoGreyPng(const fs::path& path, const std::vector<std::uint8_t>& grey, int width, int height)
{
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
    std::vector<std::uint8_t> rows(std::size_t(stride) * std::size_t(height), 255);
    for (int y = 0; y < height; ++y)
        std::copy_n(grey.begin() + long(y) * width, width, rows.begin() + long(y) * stride);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(rows.data(), CAIRO_FORMAT_A8, width, height, stride);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// Grey previews written row by row, in runs of any length, are byte for byte the files Cairo makes
// of the whole picture (widths its stride pads and one it does not, one row and many), and netpbm
// decodes them to the picture's bytes.
TEST_F(Streaming, GreyPreviewsWrittenRowByRowAreTheWholePictureWritersFiles)
{
    pdlhost::IPageImages* images = qelpdlrender_page_images();
    const struct Row {
        int width, height, run; // rows handed over at a time
    } rows[] = { { 1, 1, 1 }, { 3, 5, 2 }, { 212, 300, 1 }, { 1001, 77, 7 }, { 640, 480, 480 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(
            std::to_string(row.width) + " x " + std::to_string(row.height) + " in runs of " + std::to_string(row.run));
        // Smooth ramps, white runs and noise, so that every filter of the coder has rows to win.
        std::vector<std::uint8_t> grey(std::size_t(row.width) * std::size_t(row.height));
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x)
                grey[std::size_t(y) * std::size_t(row.width) + std::size_t(x)]
                    = std::uint8_t(y % 3 == 0 ? x * 255 / std::max(1, row.width - 1)
                                              : (y % 3 == 1 ? (x / 16 % 2 ? 255 : y) : (x * 7919 + y * 104729) % 251));
        const fs::path streamed = Path("streamed.png"), whole = Path("whole.png");
        auto page = images->openGreyPng(streamed.string(), row.width, row.height);
        ASSERT_TRUE(page);
        for (int y = 0; y < row.height; y += row.run)
            ASSERT_TRUE(page->addRows(
                grey.data() + std::size_t(y) * std::size_t(row.width), std::min(row.run, row.height - y)));
        ASSERT_TRUE(page->finish());
        ASSERT_TRUE(CairoGreyPng(whole, grey, row.width, row.height));
        EXPECT_TRUE(ReadBytes(streamed) == ReadBytes(whole)) << "the file differs from Cairo's";
        EXPECT_EQ(plat::test::RunShell("pngcheck -q " + Quote(streamed.string())), 0);
        const std::string pgm = "P5\n" + std::to_string(row.width) + " " + std::to_string(row.height) + "\n255\n"
            + std::string(grey.begin(), grey.end());
        EXPECT_TRUE(plat::test::CaptureShell("pngtopnm " + Quote(streamed.string())) == pgm)
            << "netpbm decodes other pixels";
    }
}

// A preview page that cannot be made, or is given more rows than it has, fewer, or none, reports
// it and leaves no file; one dropped unfinished leaves none either.
TEST_F(Streaming, GreyPreviewsNotWrittenWholeLeaveNoFile)
{
    pdlhost::IPageImages* images = qelpdlrender_page_images();
    const std::vector<std::uint8_t> row(10, 128);
    const fs::path png = Path("page.png");
    EXPECT_FALSE(images->openGreyPng(Path("no-such/page.png").string(), 10, 2));
    for (const auto& [width, height] : { std::pair { 0, 2 }, std::pair { 10, 0 }, std::pair { 10, 2000000 } }) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        EXPECT_FALSE(images->openGreyPng(png.string(), width, height));
        EXPECT_FALSE(fs::exists(png));
    }
    const struct Case {
        const char* name;
        std::vector<int> runs; // rows handed over, one call each; -1 hands over no bytes
        bool finished;
    } cases[] = {
        { "three rows of two", { 1, 2 }, true },
        { "one row of two", { 1 }, true },
        { "no bytes", { -1, 2 }, true },
        { "a negative count", { 1, -2 }, true },
        { "dropped unfinished", { 2 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = images->openGreyPng(png.string(), 5, 2);
        ASSERT_TRUE(page);
        bool added = true;
        for (const int run : c.runs)
            added = page->addRows(run < 0 ? nullptr : row.data(), run < 0 ? 1 : run) && added;
        if (c.finished) {
            EXPECT_FALSE(page->finish()) << (added ? "every run was taken" : "a run was refused");
        }
        page.reset();
        EXPECT_FALSE(fs::exists(png));
    }
}

} // namespace

// A page whose file cannot be made (a folder has its name) is rendered without being held and
// reported unwritten, one-bit and colour alike.
TEST(StreamingFailure, APageWhoseFileCannotBeMadeIsReportedUnwritten)
{
    plat::test::TempRoot root;
    const fs::path taken = root.path() / "page.tif";
    fs::create_directories(taken / "inside");
    for (const int mode : { 0, 4 }) {
        SCOPED_TRACE("color-mode " + std::to_string(mode));
        Write(root.path() / "script.txt",
            "color-supported 4\ncolor-mode " + std::to_string(mode) + "\noutput " + taken.string()
                + "\nsection emulation=hpgl2 resolution=100 width=210 length=297 color=4\n"
                  "data IN;SP1;PA100,100;PD3000,4000;\n");
        const auto run = plat::test::RunShellCaptured(
            kProgram + " " + Quote((root.path() / "script.txt").string()) + " /dev/null");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("section 1: page 1 could not be written to " + taken.string()), std::string::npos)
            << run.err;
        EXPECT_TRUE(fs::is_directory(taken / "inside"));
    }
}
