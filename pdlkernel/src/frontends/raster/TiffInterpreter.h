#pragma once
// The TIFF interpreter: keeps the tag values of the image being read, decides whether it can be
// printed, decompresses its strips or tiles, converts the rows into the raster processor's
// output pixel type and hands them on band by band to an image sink.
#include "codec/CodecHolder.h"
#include "frontends/raster/TiffDecoder.h"
#include "graphics/Palette.h"
#include "graphics/RasterProcessor.h"

#include <memory>
#include <vector>

class QuorbAutomate;

namespace qz {
class HwSwDecompressor;
struct ImageDescriptor;
} // namespace qz

namespace raster {

// What an image tells the host about the document it comes from.
struct TiffDocumentInfo {
    uint32_t threshholding { 0 }, cellWidth { 0 }, cellLength { 0 };
    int32_t printerProfile { 0 }, originalType { 0 }, qualityMode { 0 };
    char model[11] {};
    char mediaMaterial[11] {};
};

// What the interpreter needs of the graphics side.
class ImageSink {
public:
    virtual RasterProcessor& rasterProcessor() = 0;
    // Band planes; a band handed to drawBand gives its planes back itself.
    virtual uint8_t* allocatePlane(uint32_t bytes) = 0;
    virtual void freePlane(uint8_t* plane) = 0;
    // The first band of an image: source size and the destination corner (x1, y1) from (0, 0).
    virtual uint32_t placeImage(uint32_t width, uint32_t length, int32_t x1, int32_t y1, RasterBand& band) = 0;
    // Takes the band's planes (also on failure). 0 done; 8192 stopped; other bits failures.
    virtual uint32_t drawBand(RasterBand& band) = 0;
    // The image's size on the page, announced before its data: 1 when a message was posted.
    virtual int imageSize(int32_t first, int32_t second) = 0;
    // Orientation of the first band, when rotated or mirrored: 1 when a message was posted.
    virtual int orientation(uint16_t rotation, uint16_t mirror) = 0;
    virtual void flush() { }
    // A directory has been read and its image is about to be checked (message 170): 1 when a
    // message was posted.
    virtual int imageFound() { return 0; }
    // The document information of the image being begun, handed over before its size.
    virtual void documentInfo(const TiffDocumentInfo&) { }
    // Index pass (host request 41): a page record to fill for the directory being read, or null
    // when no index pass runs; and whether one runs.
    virtual uint32_t* pageRecord() { return nullptr; }
    virtual bool isIndexPass() { return false; }
    // Display-list notes: the band budget (once an image, as both budget values), a one-bit image
    // begun (and, for images given directly, each band drawn), a new image about to
    // be placed.
    virtual void bandBudget(uint32_t) { }
    virtual void bilevelImage() { }
    virtual void announceImage() { }
    // The image's source resolution in dots per inch, each axis when it is known (0: not sent).
    virtual void sourceResolution(float /*x*/, float /*y*/) { }
    // The rotation and mirror codes of the image being begun, when either is set.
    virtual void orientationCodes(uint16_t /*rotation*/, uint16_t /*mirror*/) { }
    // Whether the image being read is grey (0) or in colour (1), display-list operation 151.
    virtual void imageColour(uint32_t /*colour*/) { }
    // Graphics set-up for an image of `bits` per sample (a palette image when `palette`): the
    // pixel size, the page rectangle, the draw mode and the raster processor. 0 when done.
    virtual uint32_t graphicsSetUp(uint32_t /*bits*/, bool /*palette*/) { return 0; }
    // Band memory was refused: the display list is drained so that the planes can be taken again.
    virtual void drain() { }
    // The orientation of the image about to be drawn: its bands come out turned and mirrored.
    virtual void turnBands(uint16_t /*rotation*/, uint16_t /*mirror*/, uint32_t /*width*/, uint32_t /*length*/) { }

protected:
    ~ImageSink() = default;
};

// Settings the host gives (requests) and the automate passes on.
struct TiffSettings {
    int32_t dither { 1 };             // dithering at interpretation
    int32_t photometricSetting { 0 }; // 0 bilevel CCITT BlackIsZero as WhiteIsZero, 1 as the file says, 2 always
    int32_t supportOrientation { 0 };
    int32_t colourPlotRendering { 0 };
    uint32_t bandBudget { 32000 };
    float deviceX { 400 }, deviceY { 400 };   // requests 19, 20
    float nativeX { 0 }, nativeY { 0 };       // requests 21, 22 (0: not answered)
    int32_t downscaleOnly { 0 };              // request 55
    float scaleY { 1 }, scaleX { 1 };         // request 10
};

class TiffInterpreter : public TiffDecoder {
public:
    TiffInterpreter(std::unique_ptr<ByteStream> stream, ImageSink& sink);
    ~TiffInterpreter() override;

    TiffSettings& settings() { return m_settings; }
    // The automate whose memory an LZW image's decompressor works in (not owned; null: the heap).
    void setAutomate(QuorbAutomate* automate) { m_automate = automate; }
    // Whether each new image is announced to the display list (operation 125) before its first
    // band.
    void setAnnounceImages(bool on) { m_announceImages = on; }
    // Pages finished so far (images drawn).
    uint32_t pages() const { return m_pages; }
    // Why the last image was refused, when it is a format or layout not read (else empty).
    const char* rejectReason() const { return m_rejectReason; }
    // What the last image's data did that was stepped over, once (else null): a PackBits run
    // past the end of its strip, whose rest is dropped.
    const char* takeWarning()
    {
        const bool fresh = m_warningFresh;
        m_warningFresh = false;
        return fresh ? m_warningText : nullptr;
    }
    // 8-bit palette as converted from the colour map: RGB at 3i (the indexed kernels' table).
    const ColourTable& palette() const { return m_table; }
    // The palette record of the colour map: entries with their grey values.
    const Palette& paletteRecord() const { return m_palette; }
    uint16_t rotation() const { return m_rotation; }
    uint16_t mirror() const { return m_mirror; }
    float factorX() const { return m_band.scaleX; }
    float factorY() const { return m_band.scaleY; }
    uint32_t outputPixelType() const { return m_band.pixelType; }
    // Scale factors from the resolution tags and the settings.
    void computeScale();
    // Graphics set-up for the image whose tags have been read (at the section's begin, the
    // defaults: a one-bit image).
    uint32_t graphicsSetUp() { return m_sink.graphicsSetUp(m_bits[0], m_photometric == 3); }

    // One-bit images that do not come from a TIFF directory (CALS, C4): the values are given
    // directly, the data is fed in pieces like a strip's. 0 when the image is refused.
    struct DirectImage {
        uint32_t width { 0 }, length { 0 };
        uint32_t compression { 4 };
        uint32_t tileWidth { 0 }, tileLength { 0 }; // 0: one strip
        uint32_t resolutionX { 0 }, resolutionY { 0 }; // dots per inch; 0 the device's
        bool tellResolution { false }; // the display list is told the resolution (operations 171, 173)
        uint16_t rotation { 0 }, mirror { 0 };
        // Rows the data does not reach are drawn blank, or left out (a declared length then
        // costs nothing).
        bool padRows { true };
    };
    int beginDirect(const DirectImage& image);
    // A piece of the current strip or tile; remaining as for imageData (null, 0, 0 ends it).
    int feedDirect(const uint8_t* data, uint32_t length, uint32_t remaining) { return imageData(data, length, remaining); }
    // The compression of the next strip or tile (1 none, 4 group 4).
    void setUnitCompression(uint32_t compression);
    // 1 when all rows of the image are done.
    bool directComplete() const { return m_begun && imageComplete(); }
    // 1 when the image has been given up (damaged data, memory): its further data is ignored.
    bool directAborted() const { return m_begun && m_aborted; }
    // Ends the image: the page is finished when anything was placed.
    int endDirect() { return endImage(0); }

protected:
    // The decompression buffer for `rows` rows (freed and taken again); false when the heap
    // refuses it.
    virtual bool takeDecodeBuffer(uint32_t rows);

    void tagNewSubfileType(uint32_t v) override;
    void tagSubfileType(uint32_t v) override;
    void tagImageWidth(uint32_t v) override { m_width = v; }
    void tagImageLength(uint32_t v) override { m_length = v; }
    void tagBitsPerSample(const uint32_t* values, uint32_t count) override;
    void tagCompression(uint32_t v) override { m_compression = v; }
    void tagPhotometricInterpretation(uint32_t v) override { m_photometric = v, m_photometricSeen = 1; }
    void tagThreshholding(uint32_t v) override { m_threshholding = v; }
    void tagCellWidth(uint32_t v) override { m_cellWidth = v; }
    void tagCellLength(uint32_t v) override { m_cellLength = v; }
    void tagOrientation(uint32_t v) override;
    void tagSamplesPerPixel(uint32_t v) override { m_samples = v, m_samplesSeen = 1; }
    void tagRowsPerStrip(uint32_t v) override { m_rowsPerStrip = v; }
    void tagXResolution(uint32_t n, uint32_t d) override { m_xRes[0] = n, m_xRes[1] = d; }
    void tagYResolution(uint32_t n, uint32_t d) override { m_yRes[0] = n, m_yRes[1] = d; }
    void tagPlanarConfiguration(uint32_t v) override { m_planar = v; }
    void tagT4Options(uint32_t v) override { m_t4Options = v; }
    void tagT6Options(uint32_t v) override { m_t6Options = v; }
    void tagFillOrder(uint32_t v) override { m_reverseBits = v != 1; }
    void tagResolutionUnit(uint32_t v) override { m_resolutionUnit = v; }
    void tagPredictor(uint32_t v) override { m_predictor = v; }
    void tagColorMap(uint32_t count) override { m_colorMapCount = count; }
    void tagTileWidth(uint32_t v) override { m_tileWidth = v; }
    void tagTileLength(uint32_t v) override { m_tileLength = v; }
    void tagExtraSamples(uint32_t) override { m_extraSamples = 1; }
    void tagSampleFormat(uint32_t v) override { m_sampleFormat = v; }
    void tagModel(const char* text) override;
    void tagPrivate50218(uint32_t v) override { m_info.printerProfile = int32_t(v - 100000u); }
    void tagPrivate50219(uint32_t v) override { m_info.originalType = int32_t(v - 100000u); }
    void tagPrivate50220(const char* text) override;
    void tagPrivate50221(uint32_t v) override { m_info.qualityMode = int32_t(v - 100000u); }

    int checkImage() override;
    int beginImage() override;
    void colorMapValues(const uint16_t* values, uint32_t count) override;
    void colorMapComplete() override;
    int imageData(const uint8_t* data, uint32_t length, uint32_t remaining) override;
    int endImage(int skipped) override;
    uint32_t expectedImageSize() override;
    int isUncompressed() override { return m_compression == 1; }
    uint32_t decodedByteCount() override;
    uint32_t unconsumedInput() override;
    void pageRecord(uint32_t*& record) override { record = m_sink.pageRecord(); }
    void fillPageRecord(uint32_t* record) override;
    int isIndexPass() override { return m_sink.isIndexPass() ? 1 : 0; }
    void fileRefused(const char* reason) override { m_rejectReason = reason; }
    void applyResolution() override;

private:
    enum class Convert { Copy1, HalftoneGrey, ExpandGrey, RgbGrey1, RgbGrey8, RgbCmy1, RgbCmy8, IndexGrey1, IndexGrey8,
        IndexCmy1, IndexCmy8, CmykGrey1, CmykGrey8, CmykCmy1, CmykPlanes, CmykCmy8 };

    int reject(uint32_t error, const char* reason = nullptr);
    void imageColour(uint32_t colour);
    void chooseConverter();
    bool allocateBand();
    // Bytes of one row of a band's planes: its bytes per row, or its columns for one-bit bands
    // of a colour plot.
    uint32_t bandRowBytes() const
    {
        return m_settings.colourPlotRendering && m_band.pixelType == 2 ? m_unitColumns : m_band.bytesPerRow;
    }
    void freeBand();
    // Binds the decompressor's output to the free rows of the decoded buffer.
    void bindOutput();
    // Takes the rows the decompressor produced since the last binding: converts them into the band
    // and draws a full band. False when the image has to be given up.
    bool takeRows();
    bool convertRows(uint32_t rows);
    bool drawBand();
    // The rest of the current strip or tile: missing rows blank.
    bool finishUnit();
    bool blankRows(uint32_t rows);
    // The reason of an unsupported photometric, sample count and depth.
    const char* combinationReason();
    // Horizontal differencing (predictor 2) of 16-bit samples undone on a decoded row.
    void undoPredictor16(uint8_t* row) const;
    bool decodePiece(const uint8_t* data, uint32_t length);
    // The image cannot be completed (the decompressor gave up, or a damaged unit's missing rows
    // are more than may be left blank): it ends with a data error naming the unit and the row.
    // False.
    bool dataError();
    // Damaged data in the current strip or tile (an impossible code, an end code or the end of
    // its data before its rows): the rest of its data is ignored and its missing rows are left
    // blank in finishUnit; the first damaged unit of an image is warned of.
    void damagedUnit();
    // The image row the current unit has reached.
    uint32_t unitRow() const;
    void resetImage();
    uint32_t unitRowsLeft() const { return m_unitExpected - m_unitDone; }
    bool imageComplete() const;

    ImageSink& m_sink;
    TiffSettings m_settings;
    uint32_t m_pages { 0 };
    const char* m_rejectReason { "" };
    char m_reasonText[96] {};
    char m_warningText[112] {};
    bool m_warningFresh { false };
    bool m_warnedOfImage { false };
    bool m_warnedOfDamage { false };

    // Tag values.
    int m_newSubfileTypeSeen { 0 };
    uint32_t m_newSubfileType { 0 };
    int m_subfileTypeSeen { 0 };
    uint32_t m_subfileType { 1 };
    uint32_t m_width { 0 }, m_length { 0 };
    uint32_t m_bitsCount { 1 };
    uint32_t m_bits[4] { 1, 0, 0, 0 };
    uint32_t m_compression { 1 };
    int m_photometricSeen { 0 };
    uint32_t m_photometric { 0 };
    uint32_t m_threshholding { 0 }, m_cellWidth { 0 }, m_cellLength { 0 };
    int m_reverseBits { 0 };
    uint32_t m_orientation { 1 };
    int m_samplesSeen { 0 };
    uint32_t m_samples { 1 };
    uint32_t m_rowsPerStrip { 0 };
    uint32_t m_xRes[2] { 0, 1 }, m_yRes[2] { 0, 1 };
    uint32_t m_planar { 1 };
    uint32_t m_t4Options { 0 }, m_t6Options { 0 };
    uint32_t m_resolutionUnit { 2 };
    uint32_t m_predictor { 1 };
    uint32_t m_colorMapCount { 0 };
    uint32_t m_tileWidth { 0 }, m_tileLength { 0 };
    uint32_t m_extraSamples { 0 };
    uint32_t m_sampleFormat { 1 };
    uint16_t m_rotation { 0 }, m_mirror { 0 };
    // Model, media material and the three private tags (values less 100,000).
    TiffDocumentInfo m_info {};
    int m_direct { 0 }; // the image came through beginDirect

    // Image state.
    Palette m_palette;
    ColourTable m_table {};
    uint32_t m_colorMapReceived { 0 };
    int m_layoutMode { 0 };
    uint32_t m_unitColumns { 0 }, m_unitRows { 0 };
    uint32_t m_unitExpected { 0 }, m_unitDone { 0 };
    uint32_t m_unitBytesDecoded { 0 };
    uint32_t m_rowsDone { 0 };      // image rows finished (strips), or rows of the current tile row
    uint32_t m_tileColumn { 0 }, m_tileRow { 0 };
    uint32_t m_unitIndex { 0 };     // the strip or tile being decoded
    int m_firstUnit { 1 };
    bool m_cutOff { false };        // the file ended inside the image's data
    uint32_t m_decodedBpl { 0 };
    std::vector<uint8_t> m_decoded;
    uint32_t m_decodedRows { 0 }; // rows the decompression buffer holds
    uint32_t m_bindRows { 0 };        // rows of the current output binding
    uint32_t m_bindTaken { 0 };       // rows of the current output binding already converted
    std::unique_ptr<qz::ImageDescriptor> m_descriptor;
    RasterBand m_band {};
    uint32_t m_bandCapacity { 0 }; // rows the band is filled with (its planes may hold more)
    Convert m_convert { Convert::Copy1 };
    // The decompressor of the image's compression, switched between a C4 file's tiles.
    qz::CodecHolder m_codec;
    qz::HwSwDecompressor* codec() const { return m_codec.decompressor(); }
    QuorbAutomate* m_automate { nullptr };
    bool m_predictor16 { false };
    // 1: the decompressor writes into a decompression buffer of its own; 0 (one-bit grey): into
    // the band's plane, without a decoded buffer.
    int m_decodeIntoBand { 1 };
    int m_invert { 0 };
    int m_aborted { 1 };
    int m_begun { 0 };
    int m_unitStart { 1 };
    int m_unitEnded { 0 };
    bool m_unitDamaged { false };
    int m_bandActive { 0 };
    int m_placed { 0 };
    bool m_announceImages { true };
    bool m_padRows { true };
    std::vector<uint8_t> m_bitReverse;
};

} // namespace raster
