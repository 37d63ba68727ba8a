#include "frontends/raster/TiffInterpreter.h"

#include "codec/CcittDecompressors.h"
#include "codec/HwSwDecompressor.h"
#include "codec/LZWDecompressor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// A whole scaled size in 32 bits: past them the largest, which the sink refuses as too big;
// negative or not a number 0.
int32_t ScaledSide(float v)
{
    if (v >= 0.0f && v < 2147483648.0f)
        return int32_t(v);
    return v >= 0.0f ? INT32_MAX : 0;
}

} // namespace

namespace raster {

using namespace tiffstatus;
using namespace tifferror;

namespace {

constexpr uint32_t kLimit = 0x80000000u; // sizes of 2^31 and more are refused
// The most blank image rows, in bytes of decoded rows, left for one damaged strip or tile: a
// strip whose rows past its damage are more than a page's image holds cannot be completed.
constexpr uint64_t kMaxBlankBytes = uint64_t(64) << 20;
constexpr uint32_t kReverseChunk = 4096;

const uint8_t* reverseTable()
{
    static const auto table = [] {
        static uint8_t t[256];
        for (int i = 0; i < 256; ++i) {
            uint8_t r = 0;
            for (int b = 0; b < 8; ++b)
                if (i & (1 << b))
                    r = uint8_t(r | (0x80 >> b));
            t[i] = r;
        }
        return t;
    }();
    return table;
}

int planesOf(uint32_t pixelType)
{
    switch (pixelType) {
    case 0: case 3: return 3;
    case 4: case 5: return 4;
    default: return 1;
    }
}

bool isCcitt(int kind) { return kind == 1 || kind == 5 || kind == 6 || kind == 7; }

} // namespace

TiffInterpreter::TiffInterpreter(std::unique_ptr<ByteStream> stream, ImageSink& sink)
    : TiffDecoder(std::move(stream))
    , m_sink(sink)
    , m_descriptor(std::make_unique<qz::ImageDescriptor>())
{
}

TiffInterpreter::~TiffInterpreter() { freeBand(); }

void TiffInterpreter::tagNewSubfileType(uint32_t v)
{
    m_newSubfileType = v;
    m_newSubfileTypeSeen = 1;
    m_subfileTypeSeen = 0;
}

void TiffInterpreter::tagSubfileType(uint32_t v)
{
    if (m_newSubfileTypeSeen)
        return;
    m_subfileType = v;
    m_subfileTypeSeen = 1;
}

void TiffInterpreter::tagBitsPerSample(const uint32_t* values, uint32_t count)
{
    m_bitsCount = std::min<uint32_t>(count, 4);
    for (uint32_t i = 0; i < m_bitsCount; ++i)
        m_bits[i] = values[i];
}

void TiffInterpreter::tagOrientation(uint32_t v)
{
    m_orientation = v;
    if (!m_settings.supportOrientation)
        return;
    static constexpr uint16_t kCodes[8][2] = { { 0, 0 }, { 2, 63 }, { 2, 0 }, { 0, 63 }, { 3, 63 }, { 3, 0 }, { 1, 63 },
        { 1, 0 } };
    if (v >= 1 && v <= 8) {
        m_rotation = kCodes[v - 1][0];
        m_mirror = kCodes[v - 1][1];
    }
}

void TiffInterpreter::imageColour(uint32_t colour)
{
    // Images given directly (CALS, C4) are one-bit and tell the display list nothing of it.
    if (!m_direct)
        m_sink.imageColour(colour);
}

int TiffInterpreter::reject(uint32_t error, const char* reason)
{
    m_rejectReason = reason ? reason : "";
    m_aborted = 1;
    setStatus(kRejected);
    setError(error);
    return 0;
}

namespace {
void copyText(char (&to)[11], const char* text)
{
    const size_t n = strnlen(text, sizeof to - 1);
    std::memcpy(to, text, n);
    to[n] = 0;
}
} // namespace

void TiffInterpreter::tagModel(const char* text) { copyText(m_info.model, text); }

void TiffInterpreter::tagPrivate50220(const char* text) { copyText(m_info.mediaMaterial, text); }

namespace {
struct CodeName {
    uint32_t code;
    const char* name;
};

// The compressions and photometric interpretations that are refused, by the names their writers
// give them.
constexpr CodeName kCompressionNames[]
    = { { 6, "old-style JPEG" }, { 7, "JPEG" }, { 8, "Deflate" }, { 9, "JBIG (T.85)" }, { 10, "JBIG (T.43)" },
          { 32766, "NeXT" }, { 32771, "CCITT RLEW" }, { 32809, "ThunderScan" }, { 32895, "IT8" }, { 32896, "IT8" },
          { 32897, "IT8" }, { 32898, "IT8" }, { 32908, "Pixar film" }, { 32909, "PixarLog" }, { 32946, "Deflate" },
          { 32947, "Kodak DCS" }, { 34661, "JBIG" }, { 34676, "SGILog" }, { 34677, "SGILog" }, { 34712, "JPEG 2000" },
          { 34887, "LERC" }, { 34925, "LZMA" }, { 50000, "ZSTD" }, { 50001, "WebP" }, { 50002, "JPEG XL" } };
constexpr CodeName kPhotometricNames[]
    = { { 4, "transparency mask" }, { 6, "YCbCr" }, { 8, "CIE L*a*b*" }, { 9, "ICC L*a*b*" }, { 10, "ITU L*a*b*" },
          { 32803, "colour filter array" }, { 32844, "LogL" }, { 32845, "LogLuv" }, { 34892, "linear raw" } };

template <size_t N>
const char* nameOf(const CodeName (&names)[N], uint32_t code)
{
    for (const CodeName& n : names)
        if (n.code == code)
            return n.name;
    return nullptr;
}
} // namespace

int TiffInterpreter::checkImage()
{
    // Images given directly (CALS, C4) tell the host about themselves.
    if (!m_direct && m_sink.imageFound())
        setStatus(kMessage);
    m_aborted = 0;
    if (m_extraSamples || (m_photometric == 2 && m_samples > 3)) {
        uint32_t extra = 0;
        switch (m_photometric) {
        case 0: case 1: case 3: extra = m_samples >= 1 ? m_samples - 1 : 0; break;
        case 2: extra = m_samples >= 3 ? m_samples - 3 : 0; break;
        case 5: extra = m_samples >= 4 ? m_samples - 4 : 0; break;
        default: break;
        }
        m_extraSamples = uint8_t(extra);
        m_sink.rasterProcessor().setExtraSamples(uint8_t(extra));
    } else {
        m_sink.rasterProcessor().setExtraSamples(0);
    }
    if ((m_newSubfileTypeSeen && (m_newSubfileType & 1)) || (!m_newSubfileTypeSeen && m_subfileType == 2))
        return reject(kReduced);
    // What is not read is named exactly: the reason goes to the host's message log.
    switch (m_compression) {
    case 1: case 2: case 3: case 4: case 5: case 32773: break;
    default: {
        if (const char* name = nameOf(kCompressionNames, m_compression))
            std::snprintf(m_reasonText, sizeof m_reasonText, "TIFF: %s compression is not supported", name);
        else
            std::snprintf(m_reasonText, sizeof m_reasonText, "TIFF: compression %u is not supported", m_compression);
        return reject(kUnsupported, m_reasonText);
    }
    }
    if (m_planar != 1)
        return reject(kUnsupported, "TIFF: planar configuration 2 (separate planes) is not supported");
    if (m_sampleFormat == 3)
        return reject(kUnsupported, "TIFF: floating-point samples are not supported");
    if (m_sampleFormat != 1)
        return reject(kUnsupported, "TIFF: signed or undefined sample format is not supported");
    if (!(m_predictor == 1 || (m_predictor == 2 && m_compression == 5)))
        return reject(kUnsupported, "TIFF: this predictor is not supported");
    if (m_width >= kLimit || m_length >= kLimit || m_tileWidth >= kLimit || m_tileLength >= kLimit)
        return reject(kUnsupported, "TIFF: the image is too large");
    if (m_width == 0 || m_length == 0)
        return reject(kInvalid);
    const bool tiled = m_tileWidth != 0 || m_tileLength != 0;
    if (m_rowsPerStrip != 0 && tiled)
        return reject(kInvalid);
    if (m_rowsPerStrip == 0 && !tiled)
        m_rowsPerStrip = m_length;
    if (m_rowsPerStrip == 0 && (m_tileWidth == 0 || m_tileLength == 0))
        return reject(kInvalid);
    if (!m_samplesSeen)
        m_samples = m_bitsCount;
    if (m_samples == 0 || m_samples > 4)
        return reject(kInvalid);
    for (uint32_t i = std::max<uint32_t>(m_bitsCount, 1); i < m_samples; ++i)
        m_bits[i] = m_bits[std::max<uint32_t>(m_bitsCount, 1) - 1];
    const uint32_t b = m_bits[0];
    // The kernels read samples of one depth: an RGB or CMYK pixel of mixed depths would be read
    // wrongly, so it is refused like any other depth they do not take.
    bool sameBits = true;
    for (uint32_t i = 1; i < m_samples; ++i)
        sameBits = sameBits && m_bits[i] == b;
    if (m_photometric == 1 && (m_settings.photometricSetting == 2
            || (m_settings.photometricSetting == 0 && (m_compression == 2 || m_compression == 3 || m_compression == 4))))
        m_photometric = 0;
    bool ok = false;
    switch (m_photometric) {
    case 0: case 1:
        imageColour(0);
        ok = m_samples == 1 && (b == 1 || b == 4 || b == 8);
        break;
    case 2:
        imageColour(1);
        ok = (m_samples == 3 || m_samples == 4 || m_extraSamples) && sameBits && (b == 8 || b == 16);
        break;
    case 3:
        imageColour(1);
        if (m_colorMapCount == 0)
            return reject(kInvalid);
        ok = m_samples == 1 && (b == 1 || b == 2 || b == 4 || b == 8);
        break;
    case 5:
        imageColour(1);
        ok = m_samples == 4 && sameBits && b == 8;
        break;
    default: break;
    }
    if (!ok)
        return reject(kCombination, combinationReason());
    m_invert = m_photometric == 1;
    return 1;
}

const char* TiffInterpreter::combinationReason()
{
    const char* kind = "";
    switch (m_photometric) {
    case 0: case 1: kind = "grey"; break;
    case 2: kind = "RGB"; break;
    case 3: kind = "palette"; break;
    case 5: kind = "CMYK"; break;
    default:
        if (const char* name = nameOf(kPhotometricNames, m_photometric))
            std::snprintf(m_reasonText, sizeof m_reasonText, "TIFF: %s images are not supported", name);
        else
            std::snprintf(m_reasonText, sizeof m_reasonText, "TIFF: photometric interpretation %u is not supported",
                m_photometric);
        return m_reasonText;
    }
    std::snprintf(m_reasonText, sizeof m_reasonText, "TIFF: %s images of %u x %u-bit samples are not supported", kind,
        m_samples, m_bits[0]);
    return m_reasonText;
}

void TiffInterpreter::computeScale()
{
    float x = 0, y = 0;
    if (m_xRes[1] != 0 && m_yRes[1] != 0) {
        x = float(m_xRes[0]) / float(m_xRes[1]);
        y = float(m_yRes[0]) / float(m_yRes[1]);
    }
    const float deviceX = m_settings.deviceX, deviceY = m_settings.deviceY;
    if (x <= 1)
        x = deviceX;
    if (y <= 1)
        y = deviceY;
    float fx = 1, fy = 1;
    uint32_t unit = m_resolutionUnit;
    if (unit == 2 || unit == 3) {
        if (x == 0 && y == 0) {
            if (m_settings.nativeX > 0)
                x = m_settings.nativeX;
            if (m_settings.nativeY > 0)
                y = m_settings.nativeY;
            unit = 2;
        }
        // Columns take the device's pixel resolution and rows, which run down the page, its line
        // resolution, as JPEG and vector pages do: paired the other way, an image on a section of
        // unequal resolutions came out stretched the other way from them.
        if (x != 0 && (!m_settings.downscaleOnly || x > deviceX))
            fx = deviceX / x / (unit == 3 ? 2.54f : 1.0f);
        if (y != 0 && (!m_settings.downscaleOnly || y > deviceY))
            fy = deviceY / y / (unit == 3 ? 2.54f : 1.0f);
    }
    m_band.scaleY = fy * m_settings.scaleY;
    m_band.scaleX = fx * m_settings.scaleX;
}

void TiffInterpreter::chooseConverter()
{
    const int32_t mode = m_sink.rasterProcessor().mode();
    // Grey and RGB strips (modes 3, 4) have no threshold matrices: contone bands go to the image
    // pipeline there, whatever the dithering setting.
    const bool dither = m_settings.dither != 0 && mode >= RasterProcessor::Grey && mode <= RasterProcessor::Cmyk;
    auto pick = [&](Convert c, uint32_t type) {
        m_convert = c;
        m_band.pixelType = type;
    };
    switch (m_photometric) {
    case 0: case 1:
        if (m_bits[0] == 1)
            pick(Convert::Copy1, 2);
        else if (dither)
            pick(Convert::HalftoneGrey, 2);
        else
            pick(Convert::ExpandGrey, 1);
        break;
    case 2:
        if (mode == RasterProcessor::Grey)
            dither ? pick(Convert::RgbGrey1, 2) : pick(Convert::RgbGrey8, 1);
        else if (dither)
            pick(Convert::RgbCmy1, mode == RasterProcessor::Cmy ? 3 : 4);
        else
            pick(Convert::RgbCmy8, 0);
        break;
    case 3:
        if (mode == RasterProcessor::Grey)
            dither ? pick(Convert::IndexGrey1, 2) : pick(Convert::IndexGrey8, 1);
        else if (dither)
            pick(Convert::IndexCmy1, mode == RasterProcessor::Cmy ? 3 : 4);
        else
            pick(Convert::IndexCmy8, 0);
        break;
    default: // 5
        if (mode == RasterProcessor::Grey)
            dither ? pick(Convert::CmykGrey1, 2) : pick(Convert::CmykGrey8, 1);
        else if (mode == 3)
            pick(Convert::CmykGrey8, 1);
        else if (dither)
            pick(Convert::CmykCmy1, mode == RasterProcessor::Cmy ? 3 : 4);
        else if (mode == RasterProcessor::Cmyk)
            pick(Convert::CmykPlanes, 5);
        else
            pick(Convert::CmykCmy8, 0);
        break;
    }
    const uint32_t t = m_band.pixelType;
    m_band.bytesPerRow = (t == 2 || t == 3 || t == 4) ? (m_unitColumns + 7) / 8 : m_unitColumns;
}

int TiffInterpreter::beginImage()
{
    if (m_aborted)
        return 0;
    // The graphics layer is set up for each image's depth (images given directly: at the
    // section's begin).
    if (!m_direct && graphicsSetUp() != 0) {
        m_aborted = 1;
        return 0;
    }
    if (m_rowsPerStrip != 0) {
        m_layoutMode = 1;
        m_rowsPerStrip = std::min(m_rowsPerStrip, m_length);
        m_unitColumns = m_width;
        m_unitRows = m_rowsPerStrip;
    } else {
        m_layoutMode = 2;
        m_unitColumns = m_tileWidth;
        m_unitRows = m_tileLength;
    }
    m_band = RasterBand {};
    computeScale();
    m_band.imageWidth = m_width;
    m_band.width = m_unitColumns;
    chooseConverter();
    const uint64_t bits = uint64_t(m_unitColumns) * m_samples * m_bits[0];
    if ((bits + 7) / 8 >= kLimit)
        return reject(kUnsupported);
    m_decodedBpl = uint32_t((bits + 7) / 8);
    m_decodeIntoBand = m_convert == Convert::Copy1 ? 0 : 1;
    m_sink.bandBudget(m_settings.bandBudget);
    if (!m_direct && (m_rotation || m_mirror))
        m_sink.orientationCodes(m_rotation, m_mirror);
    // A one-bit band of a colour plot takes a byte a column: rows that do not fit the budget that
    // way would get no band at all and the image would be dropped unsaid.
    if (m_settings.bandBudget < bandRowBytes() || bandRowBytes() == 0)
        return reject(kRowTooLarge);
    int kind = 0;
    switch (m_compression) {
    case 1: kind = 0; break;
    case 2: kind = 1; break;
    case 3: kind = (m_t4Options & 1) ? 6 : 5; break;
    case 4: kind = 7; break;
    case 5: kind = 9; break;
    default: kind = 3; break;
    }
    m_codec.create(kind);
    if (!codec()) {
        m_aborted = 1;
        setStatus(kMemory | kFailed);
        return 0;
    }
    // 16-bit samples are undone here, in the file's byte order; the codec's predictor takes
    // packed samples of up to 8 bits.
    m_predictor16 = m_predictor == 2 && m_bits[0] == 16;
    if (kind == 9) {
        static_cast<qz::SW_ImageDecompressor*>(codec())->setAutomate(m_automate);
        codec()->setParameters(m_predictor == 2 && !m_predictor16 ? 2 : 1, m_samples, m_bits[0], 1);
    }
    m_invert = m_photometric == 1;
    if (m_convert == Convert::Copy1)
        m_sink.bilevelImage();
    if (m_reverseBits)
        m_bitReverse.resize(kReverseChunk);
    m_begun = 1;
    m_placed = 0;
    m_rowsDone = 0;
    m_tileColumn = m_tileRow = 0;
    m_unitIndex = 0;
    m_firstUnit = 1;
    m_cutOff = false;
    m_unitStart = 1;
    if (!m_direct) {
        TiffDocumentInfo info = m_info;
        info.threshholding = m_threshholding, info.cellWidth = m_cellWidth, info.cellLength = m_cellLength;
        m_sink.documentInfo(info);
    }
    const bool turned = m_rotation == 1 || m_rotation == 3;
    const int32_t w = ScaledSide(std::ceil(float(m_width) * m_band.scaleX));
    const int32_t l = ScaledSide(std::ceil(float(m_length) * m_band.scaleY));
    // The page is as long as the image's columns and as wide as its rows (turned: the other way):
    // the host sizes the page from this pair as length, then width.
    if (m_sink.imageSize(turned ? w : l, turned ? l : w))
        setStatus(kMessage);
    return 1;
}

void TiffInterpreter::colorMapValues(const uint16_t* values, uint32_t count)
{
    const uint32_t perChannel = m_colorMapCount / 3;
    if (m_colorMapReceived == 0) {
        const uint32_t entries = m_bits[0] < 9 ? (1u << m_bits[0]) : 256;
        m_palette.reset();
        m_palette.setSize(uint16_t(std::min({ entries, perChannel, 256u })));
        m_palette.setColorRange(255, 255, 255, 0, 0, 0);
    }
    for (uint32_t k = 0; k < count; ++k, ++m_colorMapReceived) {
        if (perChannel == 0)
            continue;
        const uint32_t channel = m_colorMapReceived / perChannel;
        const uint32_t entry = m_colorMapReceived % perChannel;
        if (channel > 2 || entry >= 256)
            continue;
        // The nearest 8-bit value, halves up.
        const uint16_t v = uint16_t(std::min((uint32_t(values[k]) + 128) / 256, 255u));
        if (channel == 0)
            m_palette.setRed(int(entry), v);
        else if (channel == 1)
            m_palette.setGreen(int(entry), v);
        else
            m_palette.setBlue(int(entry), v);
    }
}

void TiffInterpreter::colorMapComplete()
{
    if (m_colorMapReceived != m_colorMapCount) {
        if (!m_aborted) {
            freeBand();
            reject(kColourMapLength);
        }
        return;
    }
    imageColour(m_palette.hasColor() ? 1 : 0);
    // Grey ink of every entry for the grey kernels.
    if (m_photometric == 3 && m_sink.rasterProcessor().mode() == RasterProcessor::Grey)
        m_palette.recomputeGrey();
    m_palette.toColourTable(m_table);
}

int TiffInterpreter::beginDirect(const DirectImage& image)
{
    // What a run left in the status words belongs to an earlier image.
    uint32_t errors = 0;
    takeStatus(errors);
    resetImage();
    m_width = image.width;
    m_length = image.length;
    m_compression = image.compression;
    m_photometric = 0;
    m_tileWidth = image.tileWidth;
    m_tileLength = image.tileLength;
    m_rowsPerStrip = image.tileWidth ? 0 : image.length;
    if (image.resolutionX && image.resolutionY) {
        m_xRes[0] = image.resolutionX;
        m_yRes[0] = image.resolutionY;
        if (image.tellResolution)
            applyResolution();
    }
    m_rotation = image.rotation;
    m_mirror = image.mirror;
    m_padRows = image.padRows;
    m_direct = 1;
    return checkImage() && beginImage();
}

void TiffInterpreter::setUnitCompression(uint32_t compression)
{
    if (compression == m_compression || !m_begun)
        return;
    // The new decompressor goes on from where the stream is; without memory for it the image
    // cannot be decoded on.
    m_codec.switchCode(compression == 1 ? 0 : 7);
    if (!codec()) {
        m_aborted = 1;
        setStatus(kMemory | kFailed);
        return;
    }
    m_compression = compression;
}

uint32_t TiffInterpreter::expectedImageSize()
{
    const uint64_t bits = uint64_t(m_samples) * m_bits[0];
    uint64_t size = 0;
    if (m_rowsPerStrip != 0 || m_tileWidth == 0 || m_tileLength == 0) {
        size = (bits * m_width + 7) / 8 * m_length;
    } else {
        const uint64_t across = (uint64_t(m_width) + m_tileWidth - 1) / m_tileWidth;
        const uint64_t down = (uint64_t(m_length) + m_tileLength - 1) / m_tileLength;
        size = across * ((bits * m_tileWidth + 7) / 8) * down * m_tileLength;
    }
    return uint32_t(std::min<uint64_t>(size, 0xFFFFFFFFu));
}

void TiffInterpreter::applyResolution()
{
    const float unit = m_resolutionUnit == 3 ? 2.54f : 1.0f;
    const float x = m_xRes[0] && m_xRes[1] ? float(m_xRes[0]) / float(m_xRes[1]) * unit : 0.0f;
    const float y = m_yRes[0] && m_yRes[1] ? float(m_yRes[0]) / float(m_yRes[1]) * unit : 0.0f;
    if (x > 0 || y > 0)
        m_sink.sourceResolution(x, y);
}

void TiffInterpreter::fillPageRecord(uint32_t* record)
{
    // Word 0 holds the directory's offset, word 1 is not touched.
    record[2] = m_width;
    record[3] = m_length;
    const float unit = m_resolutionUnit == 3 ? 2.54f : 1.0f;
    if (m_yRes[0] && m_yRes[1]) {
        const float y = float(m_yRes[0]) / float(m_yRes[1]) * unit;
        std::memcpy(&record[4], &y, 4);
    }
    if (m_xRes[0] && m_xRes[1]) {
        const float x = float(m_xRes[0]) / float(m_xRes[1]) * unit;
        std::memcpy(&record[5], &x, 4);
    }
}

uint32_t TiffInterpreter::decodedByteCount() { return m_unitBytesDecoded; }

uint32_t TiffInterpreter::unconsumedInput()
{
    if (!codec())
        return 0;
    // A CCITT decoder takes each block's bytes at once: what its codes have not read is unused.
    if (const auto* ccitt = dynamic_cast<const qz::CcittDecoder*>(codec()))
        return codec()->inputCount() + ccitt->unreadBytes();
    return codec()->inputCount();
}

bool TiffInterpreter::imageComplete() const
{
    if (m_layoutMode == 1)
        return m_rowsDone >= m_length;
    return m_tileRow >= m_length;
}

bool TiffInterpreter::allocateBand()
{
    const uint32_t rowBytes = bandRowBytes();
    uint32_t left = m_layoutMode == 1 ? m_length - m_rowsDone : m_unitExpected - m_unitDone;
    uint32_t rows = std::min(m_settings.bandBudget / std::max<uint32_t>(rowBytes, 1), left);
    // The band's height is a multiple of 8 rows whenever 8 rows fit the budget: the last rows
    // of an image get a band of 8 rows too.
    uint32_t height = rows;
    if (rows >= 8)
        rows = height = rows - rows % 8;
    else if (rows > 0 && uint64_t(rowBytes) * 8 <= m_settings.bandBudget)
        height = 8;
    if (rows == 0)
        return false;
    const int planes = planesOf(m_band.pixelType);
    const uint64_t planeBytes = uint64_t(rowBytes) * height;
    // Every plane is asked for; when any is refused the display list is drained once and only
    // the refused ones are asked for again. Still refused: the planes taken go back.
    for (int attempt = 0;; ++attempt) {
        bool missing = false;
        for (int k = 0; k < planes; ++k) {
            if (!m_band.planes[k])
                m_band.planes[k] = m_sink.allocatePlane(uint32_t(planeBytes));
            missing |= m_band.planes[k] == nullptr;
        }
        if (!missing)
            break;
        if (attempt == 1) {
            freeBand();
            m_aborted = 1;
            setStatus(kMemory | kFailed);
            setError(kBandMemory);
            return false;
        }
        m_sink.drain();
    }
    for (int k = 0; k < planes; ++k)
        std::memset(m_band.planes[k], 0, size_t(planeBytes));
    // The decompression buffer, grown only when too small: the band's rows, else one row (the
    // decompressor then fills it a row at a time).
    if (m_decodeIntoBand && m_decodedRows < rows && !takeDecodeBuffer(rows) && !takeDecodeBuffer(1)) {
        freeBand();
        m_aborted = 1;
        setStatus(kMemory | kFailed);
        return false;
    }
    m_band.planeBytes = uint32_t(planeBytes);
    m_band.rows = 0;
    m_band.width = m_unitColumns;
    m_band.yOffset = m_layoutMode == 1 ? m_rowsDone : m_tileRow + m_unitDone;
    m_band.xOffset = m_layoutMode == 1 ? 0 : m_tileColumn;
    m_bandCapacity = rows;
    m_bandActive = 1;
    return true;
}

bool TiffInterpreter::takeDecodeBuffer(uint32_t rows)
{
    const uint64_t bytes = uint64_t(m_decodedBpl) * rows;
    if (bytes > SIZE_MAX / 2)
        return false;
    std::vector<uint8_t>().swap(m_decoded);
    m_decodedRows = 0;
    try {
        m_decoded.assign(size_t(bytes), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_decodedRows = rows;
    return true;
}

void TiffInterpreter::freeBand()
{
    for (uint8_t*& p : m_band.planes) {
        if (p)
            m_sink.freePlane(p);
        p = nullptr;
    }
    m_bandActive = 0;
}

void TiffInterpreter::bindOutput()
{
    if (!m_decodeIntoBand) {
        // Straight after the band's rows: its bytes per row are the decoded rows'.
        const uint32_t rows = std::min(m_bandCapacity - m_band.rows, unitRowsLeft());
        *m_descriptor = qz::ImageDescriptor { m_unitColumns, 0, m_band.bytesPerRow,
            m_band.planes[0] + size_t(m_band.rows) * m_band.bytesPerRow };
        codec()->setOutput(m_descriptor.get(), rows);
        m_bindRows = rows;
        m_bindTaken = 0;
        return;
    }
    const uint32_t rows = std::min({ m_bandCapacity - m_band.rows, unitRowsLeft(), m_decodedRows });
    *m_descriptor = qz::ImageDescriptor { m_unitColumns * m_samples * m_bits[0], 0, m_decodedBpl, m_decoded.data() };
    codec()->setOutput(m_descriptor.get(), rows);
    m_bindRows = rows;
    m_bindTaken = 0;
}

bool TiffInterpreter::convertRows(uint32_t rows)
{
    if (rows == 0)
        return true;
    if (!m_decodeIntoBand) {
        // The decompressor wrote the rows into the band's plane.
        m_band.rows += rows;
        return true;
    }
    RasterProcessor& rp = m_sink.rasterProcessor();
    RasterBand src {};
    src.width = m_unitColumns;
    src.imageWidth = m_width;
    src.rows = rows;
    src.bytesPerRow = m_decodedBpl;
    src.pixelType = 6;
    src.planes[0] = m_decoded.data() + size_t(m_bindTaken) * m_decodedBpl;
    RasterBand& dst = m_band;
    uint8_t bits = uint8_t(m_bits[0]);
    uint8_t pixelBits = uint8_t(std::min<uint32_t>(m_samples * m_bits[0], 255));
    const int little = byteOrder();
    switch (m_convert) {
    case Convert::Copy1:
        break;
    case Convert::HalftoneGrey:
        m_invert ? rp.halftoneGreyInverted(bits, src, dst) : rp.halftoneGrey(bits, src, dst);
        break;
    case Convert::ExpandGrey: m_invert ? rp.expandGreyInverted(bits, src, dst) : rp.expandGrey(bits, src, dst); break;
    case Convert::RgbGrey1: rp.halftoneRgbToGrey1(bits, little, src, dst); break;
    case Convert::RgbGrey8: rp.interleavedToGrey8(pixelBits, little, src, dst); break;
    case Convert::RgbCmy1: rp.halftoneRgbToCmy1(bits, little, src, dst); break;
    case Convert::RgbCmy8: rp.interleavedToCmy8(pixelBits, little, src, dst); break;
    case Convert::IndexGrey1: rp.packedIndexToGrey1(m_table, bits, src, dst); break;
    case Convert::IndexGrey8: rp.packedIndexToGrey8(m_table, bits, src, dst); break;
    case Convert::IndexCmy1: rp.packedIndexToCmy1(m_table, bits, src, dst); break;
    case Convert::IndexCmy8: rp.packedIndexToCmy8(m_table, bits, src, dst); break;
    case Convert::CmykGrey1: rp.halftoneCmykToGrey1(src, dst); break;
    case Convert::CmykGrey8: rp.cmykToGrey8(src, dst); break;
    case Convert::CmykCmy1: rp.halftoneCmykToCmy1(src, dst); break;
    case Convert::CmykPlanes: rp.cmykToPlanes(src, dst); break;
    case Convert::CmykCmy8: rp.cmykToCmy8(src, dst); break;
    }
    dst.rows += rows;
    return true;
}

bool TiffInterpreter::drawBand()
{
    RasterBand& band = m_band;
    if (!m_bandActive)
        return true;
    const uint32_t rowsDrawn = band.rows;
    if (!m_decodeIntoBand) {
        // BlackIsZero bits are complemented in place; bits past the last column stay clear.
        const uint8_t tail = (m_unitColumns & 7) ? uint8_t(0xFF << (8 - (m_unitColumns & 7))) : 0xFF;
        for (uint32_t y = 0; y < band.rows && band.bytesPerRow > 0; ++y) {
            uint8_t* row = band.planes[0] + size_t(y) * band.bytesPerRow;
            if (m_invert)
                for (uint32_t x = 0; x < band.bytesPerRow; ++x)
                    row[x] = uint8_t(~row[x]);
            row[band.bytesPerRow - 1] &= tail;
        }
    }
    // Edge tiles are clipped to the image.
    RasterBand out = band;
    if (m_layoutMode == 2) {
        out.width = std::min(out.width, m_width - std::min(m_width, out.xOffset));
        out.rows = std::min(out.rows, m_length - std::min(m_length, out.yOffset));
    }
    uint32_t r = 0;
    if (!m_placed) {
        m_placed = 1;
        if (m_announceImages)
            m_sink.announceImage();
        m_sink.turnBands(m_rotation, m_mirror, m_width, m_length);
        // Image rows run along the page's lines, its columns across them.
        r = m_sink.placeImage(m_width, m_length, ScaledSide(std::round(float(m_length) * band.scaleY)),
            ScaledSide(std::round(float(m_width) * band.scaleX)), out);
        if (r == 0 && (m_rotation || m_mirror) && m_sink.orientation(m_rotation, m_mirror))
            setStatus(kMessage);
    }
    if (r == 0) {
        r = m_sink.drawBand(out);
        // CALS and C4 tell the display list of every band drawn.
        if (r == 0 && m_direct)
            m_sink.bilevelImage();
    } else
        for (uint8_t* p : out.planes)
            if (p)
                m_sink.freePlane(p);
    for (uint8_t*& p : band.planes)
        p = nullptr;
    m_bandActive = 0;
    if (m_layoutMode == 1)
        m_rowsDone += rowsDrawn;
    if (r != 0) {
        m_aborted = 1;
        setStatus(r == 8192 ? kStopped : ((r & 0x200) ? kMemory : kFailed));
        return false;
    }
    if (imageComplete())
        setStatus(kImageComplete);
    return true;
}

bool TiffInterpreter::takeRows()
{
    // Whole rows only: a row the decompressor is still filling is not taken.
    const uint64_t written = uint64_t(m_bindRows) * m_decodedBpl - codec()->room();
    const uint32_t done = m_decodedBpl ? uint32_t(written / m_decodedBpl) : 0;
    if (done <= m_bindTaken)
        return true;
    const uint32_t rows = done - m_bindTaken;
    if (m_predictor16)
        for (uint32_t i = 0; i < rows; ++i)
            undoPredictor16(m_decoded.data() + size_t(m_bindTaken + i) * m_decodedBpl);
    if (!convertRows(rows))
        return false;
    m_bindTaken = done;
    m_unitDone += rows;
    m_unitBytesDecoded += rows * m_decodedBpl;
    if (m_band.rows >= m_bandCapacity)
        return drawBand();
    return true;
}

void TiffInterpreter::undoPredictor16(uint8_t* row) const
{
    // Each sample is the sum of its difference and the same sample of the pixel on its left,
    // modulo 2^16.
    const uint32_t samples = m_unitColumns * m_samples;
    const bool little = byteOrder() != 0;
    auto get = [&](uint32_t i) {
        return little ? uint32_t(row[2 * i]) | uint32_t(row[2 * i + 1]) << 8 : uint32_t(row[2 * i]) << 8 | row[2 * i + 1];
    };
    for (uint32_t i = m_samples; i < samples; ++i) {
        const uint32_t v = (get(i) + get(i - m_samples)) & 0xFFFF;
        row[2 * i + (little ? 0 : 1)] = uint8_t(v);
        row[2 * i + (little ? 1 : 0)] = uint8_t(v >> 8);
    }
}

bool TiffInterpreter::blankRows(uint32_t rows)
{
    // The decompressor writes them into a fresh binding of the decoded rows; a row it left half
    // done is not kept.
    while (rows > 0 && !m_aborted) {
        if (!m_bandActive && !allocateBand())
            return false;
        bindOutput();
        const uint32_t before = m_unitDone;
        codec()->skipLines(std::min(rows, m_bindRows));
        if (!takeRows())
            return false;
        const uint32_t n = m_unitDone - before;
        if (n == 0)
            break;
        rows -= std::min(rows, n);
    }
    return !m_aborted;
}

bool TiffInterpreter::decodePiece(const uint8_t* data, uint32_t length)
{
    codec()->setInput(data, length);
    for (int guard = 0; guard < 1 << 30; ++guard) {
        const uint32_t before = m_unitDone;
        const uint32_t st = m_codec.decode();
        if (!takeRows())
            return false;
        if (unitRowsLeft() == 0) {
            // A run that goes on past the strip's last row: the strip is drawn, its rest dropped
            // and said (the first strip of an image that does it).
            if ((st & qz::kDataError) && m_codec.code() == 3 && !m_warnedOfImage) {
                std::snprintf(m_warningText, sizeof m_warningText,
                    "TIFF: a PackBits run goes past the end of %s %u; the rest of the run is dropped",
                    m_layoutMode == 1 ? "strip" : "tile", m_unitIndex);
                m_warningFresh = m_warnedOfImage = true;
            }
            m_unitEnded = 1;
            break;
        }
        if (st & qz::kFatal) {
            setStatus(kDecodeError);
            return dataError();
        }
        if ((st & qz::kDataError) && m_direct)
            return dataError();
        if (st & (qz::kDataError | qz::kEndOfData)) {
            // An impossible code, or an end code before the unit's rows: the rest of the unit is
            // ignored (an image given directly ends at its end code quietly).
            if (!m_direct)
                damagedUnit();
            m_unitEnded = 1;
            break;
        }
        if (st & qz::kOutputFull) {
            if (!m_bandActive && !allocateBand())
                return false;
            bindOutput();
            continue;
        }
        if ((st & qz::kInputUsedUp) || m_unitDone == before)
            break;
    }
    return true;
}

uint32_t TiffInterpreter::unitRow() const
{
    const uint32_t first = m_layoutMode == 1 ? m_rowsDone + (m_bandActive ? m_band.rows : 0) - m_unitDone : m_tileRow;
    return first + m_unitDone;
}

void TiffInterpreter::damagedUnit()
{
    if (m_unitDamaged)
        return;
    m_unitDamaged = true;
    if (m_warnedOfDamage)
        return;
    std::snprintf(m_warningText, sizeof m_warningText,
        "TIFF: damaged data in %s %u at row %u; the rest of it is left blank", m_layoutMode == 1 ? "strip" : "tile",
        m_unitIndex, unitRow());
    m_warningFresh = m_warnedOfDamage = true;
}

bool TiffInterpreter::dataError()
{
    if (m_aborted)
        return false;
    std::snprintf(m_reasonText, sizeof m_reasonText, "TIFF: damaged data in %s %u at row %u",
        m_layoutMode == 1 ? "strip" : "tile", m_unitIndex, unitRow());
    m_rejectReason = m_reasonText;
    // The band being filled may hold what the damage decoded: it is not drawn.
    freeBand();
    m_aborted = 1;
    setStatus(kRejected);
    setError(kDataLost);
    return false;
}

bool TiffInterpreter::finishUnit()
{
    if (!m_aborted && unitRowsLeft() > 0 && isCcitt(m_codec.code()) && !m_unitEnded) {
        static const uint8_t kZeros[2] = { 0, 0 };
        if (!m_bandActive) {
            if (!allocateBand())
                return false;
            bindOutput();
        }
        codec()->setInput(kZeros, 2);
        const uint32_t st = m_codec.decode();
        if (!takeRows())
            return false;
        if ((st & (qz::kDataError | qz::kFatal)) && !m_direct && !m_cutOff)
            damagedUnit();
    }
    // A unit whose data ends before its rows is damaged; its rows past the damage are drawn
    // blank (as are those a file cut off inside the data, or an image given directly, lacks),
    // unless they are more than a page's image holds: then the image cannot be completed.
    if (!m_aborted && unitRowsLeft() > 0 && !m_direct && !m_cutOff)
        damagedUnit();
    if (!m_aborted && m_unitDamaged && uint64_t(unitRowsLeft()) * m_decodedBpl > kMaxBlankBytes) {
        setStatus(kDecodeError);
        return dataError();
    }
    if (!m_aborted && m_padRows && unitRowsLeft() > 0 && !blankRows(unitRowsLeft()))
        return false;
    if (m_layoutMode == 2 && !m_aborted) {
        m_tileColumn += m_tileWidth;
        if (m_tileColumn >= m_width) {
            m_tileColumn = 0;
            m_tileRow += m_tileLength;
        }
        if (imageComplete())
            setStatus(kImageComplete);
    }
    m_unitStart = 1;
    return !m_aborted;
}

int TiffInterpreter::imageData(const uint8_t* data, uint32_t length, uint32_t remaining)
{
    if (m_aborted || !m_begun)
        return 1;
    if (m_reverseBits && length > 0) {
        const uint8_t* table = reverseTable();
        while (length > 0) {
            const uint32_t n = std::min(length, kReverseChunk);
            for (uint32_t i = 0; i < n; ++i)
                m_bitReverse[i] = table[data[i]];
            m_reverseBits = 0;
            const int r = imageData(m_bitReverse.data(), n, remaining);
            m_reverseBits = 1;
            if (!r)
                return 0;
            data += n, length -= n, remaining -= n;
        }
        return 1;
    }
    if (m_unitStart) {
        if (!m_firstUnit)
            ++m_unitIndex;
        m_firstUnit = 0;
        m_unitStart = 0;
        m_unitDone = 0;
        m_unitBytesDecoded = 0;
        m_unitEnded = 0;
        m_unitDamaged = false;
        if (imageComplete()) {
            m_unitExpected = 0;
            m_unitEnded = 1;
        } else {
            m_unitExpected = m_layoutMode == 1 ? std::min(m_unitRows, m_length - m_rowsDone - (m_bandActive ? m_band.rows : 0))
                                               : m_unitRows;
            if (!m_bandActive && !allocateBand())
                return 0;
            // The codec starts the strip on the output it decodes into.
            bindOutput();
            codec()->resetCodec();
            codec()->startBlock(int32_t(std::min<uint32_t>(remaining, 0x7FFFFFFF)), int32_t(m_unitExpected));
        }
    }
    const bool last = length == remaining;
    if (!m_unitEnded && length > 0 && !decodePiece(data, length))
        return 0;
    if (last && m_unitExpected > 0 && !finishUnit())
        return 0;
    if (last)
        m_unitStart = 1;
    return m_aborted ? 0 : 1;
}

int TiffInterpreter::endImage(int skipped)
{
    int result = 1;
    if (m_begun) {
        // Image data cut off by the end of the file is a data error, not an image that ends
        // quietly: what was decoded is still drawn.
        const bool cut = skipped == 1 && !m_aborted;
        m_cutOff = cut;
        if (!m_aborted && !m_unitStart)
            finishUnit();
        if (!m_aborted && m_bandActive && m_band.rows > 0)
            drawBand();
        freeBand();
        m_sink.flush();
        if (skipped != 1 && m_placed) {
            setStatus(kPageDone);
            ++m_pages;
            result = 0;
        }
        if (cut) {
            m_rejectReason = "TIFF: the image data ends before the image";
            setStatus(kRejected);
            setError(kDataLost);
        }
    }
    resetImage();
    return result;
}

void TiffInterpreter::resetImage()
{
    freeBand();
    m_warnedOfImage = false;
    m_warnedOfDamage = false;
    m_newSubfileTypeSeen = 0;
    m_newSubfileType = 0;
    m_subfileTypeSeen = 0;
    m_subfileType = 1;
    m_width = m_length = 0;
    m_bitsCount = 1;
    m_bits[0] = 1, m_bits[1] = m_bits[2] = m_bits[3] = 0;
    m_compression = 1;
    m_photometricSeen = 0;
    m_photometric = 0;
    m_threshholding = m_cellWidth = m_cellLength = 0;
    m_reverseBits = 0;
    m_orientation = 1;
    m_samplesSeen = 0;
    m_samples = 1;
    m_rowsPerStrip = 0;
    m_xRes[0] = m_yRes[0] = 0;
    m_xRes[1] = m_yRes[1] = 1;
    m_planar = 1;
    m_t4Options = m_t6Options = 0;
    m_resolutionUnit = 2;
    m_predictor = 1;
    m_colorMapCount = 0;
    m_tileWidth = m_tileLength = 0;
    m_extraSamples = 0;
    m_sampleFormat = 1;
    m_rotation = m_mirror = 0;
    m_info = TiffDocumentInfo {};
    m_direct = 0;
    m_padRows = true;
    m_colorMapReceived = 0;
    m_layoutMode = 0;
    m_codec.release();
    m_bitReverse.clear();
    m_decoded.clear();
    m_decoded.shrink_to_fit();
    m_decodedRows = 0;
    m_decodeIntoBand = 1;
    m_begun = 0;
    m_placed = 0;
    m_aborted = 1;
    m_unitStart = 1;
    m_unitEnded = 0;
    m_rowsDone = 0;
}

} // namespace raster
