// The stand-in bitmap renderer: pulls the tiles of a raster page on its own thread, places them
// in one bitmap and writes it as a TIFF file named by the datapath file it was configured with.
#include <tiffio.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "quorb/processing/Rendering.h"

namespace {

using namespace quorb;
using processing::rendering::IRenderingControl;
using processing::rendering::ITileConsumer;

// "output" names the TIFF file, relative to the datapath file's folder.
bool ReadDatapath(const std::string& path, std::string& output)
{
    // The key has to match exactly: "outputs=page.tif" compares "outputs" with "output" and is
    // passed over, as is a line without "=". An empty value is skipped too, so `output` stays
    // empty unless a usable line is found, and of several usable lines the last one wins.
    std::ifstream file(path);
    if (!file)
        return false;
    std::string line;
    while (std::getline(file, line)) {
        const auto equals = line.find('=');
        if (equals != std::string::npos && line.compare(0, equals, "output") == 0 && equals + 1 < line.size())
            output = (std::filesystem::path(path).parent_path() / line.substr(equals + 1)).string();
    }
    // Callers rely on a false result going with an empty `output`.
    return !output.empty();
}

// "name=value" lines of every rendering setting, in the settings' order.
class SettingsText : public dadiz::IRenderingSettingsVisitor {
public:
    // Collects one line per visited setting; Write stores the whole text as the TIFF's image
    // description.
    std::string text;
    // A null value becomes empty text, because a std::string must not be built from a null
    // pointer.
    bool Visit(const char* name, const char* value, void*) override { return Add(name, value ? value : ""); }
    // std::to_string gives a double six decimals, so 0.5 is stored as "0.500000".
    bool Visit(const char* name, double value, void*) override { return Add(name, std::to_string(value)); }
    bool Visit(const char* name, std::int32_t value, void*) override { return Add(name, std::to_string(value)); }
    bool Visit(const char* name, bool value, void*) override { return Add(name, value ? "1" : "0"); }

private:
    bool Add(const char* name, const std::string& value)
    {
        text += std::string(name) + "=" + value + "\n";
        return true;
    }
};

// The page as assembled so far, in rows of width * bytesPerPixel bytes without padding.
// bytesPerPixel 0 means no tile has been looked at yet, and height 0 means none has been placed.
struct Canvas {
    std::uint32_t width { 0 };
    std::uint32_t bytesPerPixel { 0 };
    std::uint32_t height { 0 };
    int resolutionX { 0 };
    int resolutionY { 0 };
    std::vector<std::uint8_t> pixels;
};

// One rendering: Run does the work on m_thread, while the client's calls only read or set the
// fields guarded by m_mutex. It takes over the stream and settings references, which Run gives
// back before the rendering counts as ended.
class RenderingControl : public extends<IRenderingControl> {
public:
    RenderingControl(image::io::ITiledBitmapInputStream* stream, dadiz::IRenderingSettings* settings,
        ITileConsumer* consumer, std::uint64_t hint, std::string output)
        : m_stream(stream)
        , m_settings(settings)
        , m_consumer(consumer)
        , m_hint(hint)
        , m_output(std::move(output))
    {
        // Started in the body, when the members Run reads are already initialised.
        m_thread = std::thread([this] { Run(); });
    }
    ~RenderingControl() override
    {
        // Discarding a running rendering ends it first.
        Abort();
        // Joined without holding m_mutex, which Run needs in order to finish. Since an abort still
        // drains the stream, this waits until NextTile answers null.
        m_thread.join();
    }
    RenderingControl(const RenderingControl&) = delete;
    RenderingControl& operator=(const RenderingControl&) = delete;

    std::uint64_t Context() override { return m_hint; }
    std::int32_t ErrorCode() override
    {
        std::lock_guard lock(m_mutex);
        return m_errorCode;
    }
    const char* ErrorText() override
    {
        std::lock_guard lock(m_mutex);
        // The pointer refers to text inside the control. Run assigns that text once, at its end,
        // so the pointer holds until the control is destroyed; while the rendering runs the answer
        // is null.
        return m_errorText.empty() ? nullptr : m_errorText.c_str();
    }
    std::int32_t Progress() override { return 0; }
    std::int32_t State() override
    {
        std::lock_guard lock(m_mutex);
        return m_state;
    }
    // Only leaves a request: Run looks at the flag for a tile it has received and once more before
    // writing. False means the rendering had already ended.
    bool Abort() override
    {
        std::lock_guard lock(m_mutex);
        if (m_state != processing::rendering::rendering_running)
            return false;
        m_abort = true;
        return true;
    }
    bool Suspend() override { return false; }
    bool Resume() override { return false; }
    bool WaitOne(std::uint32_t timeoutMs) override
    {
        std::unique_lock lock(m_mutex);
        const auto ended = [&] { return m_state != processing::rendering::rendering_running; };
        // The infinite value is handled apart, as a wait without a deadline. In both branches the
        // predicate makes a call after the end return at once and ignores spurious wake-ups.
        if (timeoutMs == threading::kInfinite) {
            m_ended.wait(lock, ended);
            return true;
        }
        return m_ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended);
    }

private:
    bool Aborted()
    {
        std::lock_guard lock(m_mutex);
        return m_abort;
    }

    // Pulls tiles until the stream ends, writes the file if nothing went wrong, gives back the
    // stream and settings, tells the consumer, and publishes the final state last.
    void Run()
    {
        Canvas canvas;
        std::string error;
        bool aborted = false;
        // The loop goes on after an error or an abort, so the remaining tiles are still fetched
        // and released, just not placed. Only the first error is kept.
        while (image::ITile* tile = m_stream->NextTile()) {
            if (error.empty() && !(aborted = aborted || Aborted()))
                error = Place(*tile, canvas);
            tile->release();
        }
        // Asked again because the loop may have seen no tile, or the request may have come after
        // the last one.
        aborted = aborted || Aborted();
        if (!aborted && error.empty())
            error = canvas.height ? Write(canvas) : "no tile to render";
        // Only now, because Place asks the stream for its description and Write reads the
        // settings.
        m_stream->release();
        if (m_settings)
            m_settings->Discard();
        // An abort outranks an error found earlier.
        std::int32_t state = processing::rendering::rendering_completed;
        if (aborted)
            state = processing::rendering::rendering_aborted;
        else if (!error.empty())
            state = processing::rendering::rendering_error;
        // Called without the lock, so the consumer may query the control from inside the call; it
        // still reads the running state there. An aborted rendering makes neither call.
        if (m_consumer && state == processing::rendering::rendering_completed)
            m_consumer->RenderingCompleted(m_hint);
        else if (m_consumer && state == processing::rendering::rendering_error)
            m_consumer->RenderingError(1, error.c_str(), nullptr, m_hint);
        {
            // Set under one lock, so whoever sees an ended state also sees the error code and text
            // that belong to it.
            std::lock_guard lock(m_mutex);
            m_state = state;
            m_errorCode = error.empty() ? 0 : 1;
            m_errorText = error;
        }
        m_ended.notify_all();
    }

    // Copies one tile into the canvas and returns an empty string, or the reason it cannot.
    std::string Place(const image::ITile& tile, Canvas& canvas)
    {
        // The first tile fixes pixel format and width for the whole page. A failure here may leave
        // the canvas half set up, which does no harm because Run places nothing after an error.
        if (!canvas.bytesPerPixel) {
            const image::ITiledBitmapInfo* info = m_stream->Info();
            if (!info)
                return "no bitmap description";
            if (info->PixelSize() != 8 && info->PixelSize() != 24)
                return "unsupported pixel size " + std::to_string(info->PixelSize());
            canvas.bytesPerPixel = info->PixelSize() / 8;
            canvas.width = info->SizeInPixels().Width();
            canvas.resolutionX = info->Resolution().X();
            canvas.resolutionY = info->Resolution().Y();
            if (canvas.width == image::kUnsetDimension || canvas.width == 0 || canvas.width > 1u << 20)
                return "unusable bitmap width";
        }
        // Widened to 64 bits so that the sums and products below cannot wrap. A negative position
        // turns into a large number here and is refused by the sign test that follows.
        const std::uint64_t x = static_cast<std::uint32_t>(tile.Position().X());
        const std::uint64_t y = static_cast<std::uint32_t>(tile.Position().Y());
        const std::uint64_t width = tile.RasterInfo().SizeInPixels().Width();
        const std::uint64_t height = tile.RasterInfo().SizeInPixels().Height();
        const std::uint64_t stride = tile.PixelStride();
        const std::uint64_t pitch = tile.RowPitch();
        const auto data = tile.ConstDataBuffer().GetConstArray();
        // Refusing height 0 keeps `height - 1` below from wrapping, and the limit of 1048576 rows
        // lets the new canvas height fit 32 bits.
        if (tile.Position().X() < 0 || tile.Position().Y() < 0 || stride < canvas.bytesPerPixel || height == 0
            || (y + height) > (1u << 20))
            return "tile outside the bitmap";
        // The last row needs only its pixels, not a full pitch: 16 by 16 pixels with stride 3 and
        // pitch 64 need 15 * 64 + 48 = 1008 bytes, not 1024.
        if (!data.data || data.size < (height - 1) * pitch + width * stride)
            return "tile data too short";
        // Columns beyond the bitmap's width are cut off.
        const std::uint64_t columns = x >= canvas.width ? 0 : std::min<std::uint64_t>(width, canvas.width - x);
        // The height follows the tiles: one at y 32 with 8 rows makes it 40. Growing only appends,
        // as the row length is fixed, so placed pixels keep their position and tiles may come in
        // any order. Rows not yet covered are zero.
        if (y + height > canvas.height) {
            canvas.height = static_cast<std::uint32_t>(y + height);
            canvas.pixels.resize(std::uint64_t(canvas.height) * canvas.width * canvas.bytesPerPixel);
        }
        const auto* source = static_cast<const std::uint8_t*>(data.data);
        // Copied pixel by pixel because the stride may exceed the canvas's pixel. On a page 50
        // wide with 3 bytes per pixel, a tile at (16, 16) starts at byte (16 * 50 + 16) * 3 =
        // 2448, and one at x 48 contributes 2 columns.
        for (std::uint64_t row = 0; row < height; ++row)
            for (std::uint64_t column = 0; column < columns; ++column)
                std::memcpy(&canvas.pixels[((y + row) * canvas.width + x + column) * canvas.bytesPerPixel],
                    source + row * pitch + column * stride, canvas.bytesPerPixel);
        return {};
    }

    std::string Write(const Canvas& canvas)
    {
        SettingsText settings;
        if (m_settings)
            m_settings->EnumerateRenderingSettings(settings, nullptr, dadiz::settings_all);
        TIFF* tiff = TIFFOpen(m_output.c_str(), "w");
        if (!tiff)
            return "cannot create " + m_output;
        const bool rgb = canvas.bytesPerPixel == 3;
        // The layout tags have to be set before the first scanline is written.
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, canvas.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, canvas.height);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, rgb ? 3 : 1);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, rgb ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        // Comes after the size and sample tags, from which the library derives the default strip
        // size.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
        // Without two positive values the file carries no resolution. The casts matter because
        // TIFFSetField is variadic and would misread an int.
        if (canvas.resolutionX > 0 && canvas.resolutionY > 0) {
            TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
            TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(canvas.resolutionX));
            TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(canvas.resolutionY));
        }
        if (!settings.text.empty())
            TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, settings.text.c_str());
        const std::size_t rowBytes = std::size_t(canvas.width) * canvas.bytesPerPixel;
        bool written = true;
        // Stops at the first row the library fails to write; the file is closed either way.
        for (std::uint32_t row = 0; row < canvas.height && written; ++row)
            written = TIFFWriteScanline(tiff, const_cast<std::uint8_t*>(&canvas.pixels[row * rowBytes]), row, 0) == 1;
        TIFFClose(tiff);
        return written ? std::string() : "cannot write " + m_output;
    }

    image::io::ITiledBitmapInputStream* m_stream;
    dadiz::IRenderingSettings* m_settings;
    ITileConsumer* m_consumer;
    const std::uint64_t m_hint;
    const std::string m_output;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::int32_t m_state { processing::rendering::rendering_running };
    std::int32_t m_errorCode { 0 };
    std::string m_errorText;
    bool m_abort { false };
    std::thread m_thread;
};

// Holds the configured output path and hands a copy to each rendering, so a later Configure does
// not redirect one that is already running.
class BitmapRenderer : public extends<dadiz::IBitmapRenderer> {
public:
    IRenderingControl* Render(image::io::ITiledBitmapInputStream* stream, dadiz::IRenderingSettings* settings,
        ITileConsumer* consumer, std::uint64_t hint) override
    {
        std::string output;
        {
            std::lock_guard lock(m_mutex);
            output = m_output;
        }
        // The references are taken over even when no rendering starts, so they are given back
        // here.
        if (!stream || output.empty()) {
            if (stream)
                stream->release();
            if (settings)
                settings->Discard();
            return nullptr;
        }
        return new (true) RenderingControl(stream, settings, consumer, hint, output);
    }

    bool Configure(const char* path) override
    {
        std::string output;
        const bool accepted = path && ReadDatapath(path, output);
        std::lock_guard lock(m_mutex);
        // Stored even on failure: a rejected file clears the earlier path, and Render then refuses
        // until a good one is configured.
        m_output = output;
        return accepted;
    }

private:
    std::mutex m_mutex;
    std::string m_output;
};

} // namespace

extern "C" __attribute__((visibility("default"))) dadiz::IBitmapRenderer* CreateBitmapRenderer(
    const char*, void*)
{
    // No exception may leave through the C interface; the caller gets null instead.
    try {
        return new (true) BitmapRenderer;
    } catch (...) {
        return nullptr;
    }
}
