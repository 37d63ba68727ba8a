// PDF output: one A4 grey picture at 300 dpi (2,480 x 3,508 8-bit pixels) written through the
// generator as a PDF image, with the image writer's filters (none, run length, LZW, deflate) and
// with standard security or without. Rates are of the image's bytes. With QEL_BENCH_PDF_DIR set,
// each run's last document is kept there, named after the benchmark, to compare the files of two
// builds byte for byte.
#include "BenchMain.h"
#include "generator/QZ_Attribute.h"
#include "generator/QZ_Image.h"
#include "generator/QZ_PDLGenerator.h"
#include "generator/QZ_Page.h"
#include "generator/pdf/PDFDocumentStructure.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWidth = 2480, kHeight = 3508, kStrip = 64;

// A picture-like page: smooth gradients with a band of fine detail and white margins.
const std::vector<uint8_t>& picture()
{
    static const std::vector<uint8_t> p = [] {
        std::vector<uint8_t> data(size_t(kWidth) * kHeight, 255);
        uint32_t noise = 12345;
        for (uint32_t y = 150; y < kHeight - 150; ++y)
            for (uint32_t x = 120; x < kWidth - 120; ++x) {
                noise = noise * 1103515245u + 12345u;
                const uint32_t detail = (y / 400) % 2 ? (noise >> 28) : 0;
                data[size_t(y) * kWidth + x] = static_cast<uint8_t>(((x / 9 + y / 13) & 0xFF) ^ detail);
            }
        return data;
    }();
    return p;
}

bool setAttribute(QZ_Serializable& target, QZ_Attribute a) { return target.setAttribute(a) == 0; }

// One document; false when a step fails.
bool writePdf(std::ostream& out, int compression, bool encrypted)
{
    QZ_PDLGenerator g;
    QZ_Page page(&g);
    QZ_Image image;
    bool ok = setAttribute(g, QZ_Attribute("Language", int32_t(1)));
    if (encrypted)
        ok = ok && setAttribute(g, QZ_Attribute("UserPassword", std::string("bench")));
    ok = ok && setAttribute(page, QZ_Attribute("PageWidth", kWidth / 300.0))
        && setAttribute(page, QZ_Attribute("PageHeight", kHeight / 300.0))
        && setAttribute(image, QZ_Attribute("ColorMode", int32_t(1)))
        && setAttribute(image, QZ_Attribute("Width", kWidth)) && setAttribute(image, QZ_Attribute("Length", kHeight))
        && setAttribute(image, QZ_Attribute("Depth", uint8_t(8)))
        && setAttribute(image, QZ_Attribute("Interleaving", int32_t(0)))
        && setAttribute(image, QZ_Attribute("Compression", int32_t(compression)))
        && setAttribute(image, QZ_Attribute("XResolution", 300.0))
        && setAttribute(image, QZ_Attribute("YResolution", 300.0))
        && setAttribute(image, QZ_Attribute("YOrigin", kHeight / 300.0));
    if (!ok || g.beginDocument(&out) != 0 || page.beginPage() != 0)
        return false;
    const std::vector<uint8_t>& data = picture();
    for (uint32_t row = 0; row < kHeight; row += kStrip) {
        const uint32_t n = std::min(kStrip, kHeight - row);
        image.setLines(
            n, n * kWidth, const_cast<uint8_t*>(data.data()) + size_t(row) * kWidth, nullptr, nullptr, nullptr);
        if (page.addImage(image) != 0)
            return false;
    }
    return page.endPage() == 0 && g.endDocument() == 0;
}

// Arguments: the image writer's compression (0 none, 3 LZW, 4 run length, 5 deflate) and 1 for
// standard security.
void BM_PdfGreyPicture(benchmark::State& state)
{
    const int compression = static_cast<int>(state.range(0));
    const bool encrypted = state.range(1) != 0;
    // A fixed identifier: the same document, and with security the same key, on every run.
    qzpdf::setFileIdentifierForTesting("0123456789abcdef");
    std::string last;
    for (auto _ : state) {
        std::ostringstream out;
        if (!writePdf(out, compression, encrypted)) {
            state.SkipWithError("the document could not be written");
            break;
        }
        last = out.str();
        benchmark::DoNotOptimize(last.data());
    }
    qzpdf::setFileIdentifierForTesting("");
    state.SetBytesProcessed(state.iterations() * int64_t { kWidth } * kHeight);
    if (const char* dir = std::getenv("QEL_BENCH_PDF_DIR"))
        std::ofstream(
            std::string(dir) + "/pdf-" + std::to_string(compression) + "-" + std::to_string(encrypted) + ".pdf",
            std::ios::binary)
            << last;
}
BENCHMARK(BM_PdfGreyPicture)->ArgsProduct({ { 0, 3, 4, 5 }, { 0, 1 } })->Unit(benchmark::kMillisecond);

} // namespace

QEL_BENCH_MAIN();
