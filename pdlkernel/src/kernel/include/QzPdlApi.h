/*
 * Defines the plain records a host fills or receives and the two interfaces the kernel calls back.
 * Start-up data comes first, then settings and a language with its section context, then frame
 * tags going out and render or transform parameters coming back. Fields have no default values, so
 * a record must be zeroed or filled before it is read. The asserts pin offsets because host and
 * kernel may be built separately: moving or widening a field breaks the binary contract even where
 * the source still compiles.
 */
#pragma once
// Records and host interfaces that cross the kernel library's boundary. Layouts are fixed for
// a 64-bit target with natural alignment; the kernel's "long" is 32 bits (QZ_LONG).
#include <cstddef>
#include <cstdint>
#include <iosfwd>

using QZ_LONG = int32_t;

// On a 64-bit target, four bytes of padding follow the two sizes and six follow the level count: 4
// + 4 + 8 + 8 + 2 + 6 = 32. The kernel's own QzDitherDescriptor embeds the 510-byte table instead
// of pointing to it, so the two can't be cast to each other.
struct QZ_DITHERING_INFO {
    uint16_t masterDitheringMatrixWidth;
    uint16_t masterDitheringMatrixHeight;
    const uint8_t* ditheringLevelTable; // 510 bytes
    const void* masterDitheringMatrixCoordinates; // width x height cells of (u16 i, u16 j)
    uint16_t numberOfDitheringLevels;
};
static_assert(sizeof(QZ_DITHERING_INFO) == 32);

struct QZ_DITHERING_METHOD {
    int32_t useSameDitheringInfoForAllPlanes;
    int32_t halftoneMethodClass;
    // These eight pointers keep the order of the cells given by ditheringCells: 0 mono, 1-3 for
    // three inks, 4-7 for four. A plane without a matrix is null, and the rest keep their
    // positions.
    const QZ_DITHERING_INFO* monoDitheringInfo;
    const QZ_DITHERING_INFO* cyanDitheringInfoInCMY;
    const QZ_DITHERING_INFO* magentaDitheringInfoInCMY;
    const QZ_DITHERING_INFO* yellowDitheringInfoInCMY;
    const QZ_DITHERING_INFO* cyanDitheringInfo;
    const QZ_DITHERING_INFO* magentaDitheringInfo;
    const QZ_DITHERING_INFO* yellowDitheringInfo;
    const QZ_DITHERING_INFO* blackDitheringInfo;
};
static_assert(sizeof(QZ_DITHERING_METHOD) == 72);

struct QZ_PATTERN {
    uint16_t width;
    uint16_t height;
    const uint8_t* raster;
};
static_assert(sizeof(QZ_PATTERN) == 16);
using QZ_PATTERN_SET = const QZ_PATTERN* [40];

// The 16-bit counts share space with neighbouring fields: dithering_max_methods at 28 is padded up
// to the pointer at 32, and pattern_sets_number at 44 up to the one at 48. Widening either to 32
// bits would leave the offsets unchanged but make the kernel read padding from an older host.
struct tagQZ_PDL_INITIALIZATION {
    int32_t colorModeSupported;
    int32_t max_strip_width;
    int32_t max_strip_height;
    int32_t min_sorting_buffer_size;
    int32_t max_image_width_with_rotation;
    int32_t min_number_of_vertices_in_polygons;
    int32_t max_number_of_vertices_in_polygons;
    int16_t dithering_max_methods;
    const QZ_DITHERING_METHOD* dithering_method_info;
    int32_t dithering_permanent_data;
    int16_t pattern_sets_number;
    // Each element is a whole array of 40 pointers, so pattern_sets[1] lies 320 bytes after
    // pattern_sets[0]. The section context counts sets as stored patterns divided by 40: 120
    // patterns make 3 sets.
    const QZ_PATTERN_SET* pattern_sets;
    const uint8_t* inks_generation_infos; // 257 bytes
    const char* dl_storage_path;
};
static_assert(offsetof(tagQZ_PDL_INITIALIZATION, dithering_max_methods) == 28);
static_assert(offsetof(tagQZ_PDL_INITIALIZATION, dithering_method_info) == 32);
static_assert(offsetof(tagQZ_PDL_INITIALIZATION, pattern_sets) == 48);
static_assert(offsetof(tagQZ_PDL_INITIALIZATION, dl_storage_path) == 64);
static_assert(sizeof(tagQZ_PDL_INITIALIZATION) == 72);

struct tagQZ_PDL_SETTINGS {
    int32_t is_random_access;
    char section_name[260];
    int32_t resolution_x;
    int32_t resolution_y;
    int32_t reset;
    int32_t inputtray;
    int32_t maximumPlotLength;
};
static_assert(offsetof(tagQZ_PDL_SETTINGS, resolution_x) == 264);
static_assert(sizeof(tagQZ_PDL_SETTINGS) == 284);

using tagQZ_PDL_EMULATION = int32_t;

// A pen of the host's table: its colour data by colorMode (0 rgb, 1 greyLevel, 2 mono, 3 cmy,
// 4 cmyk, 6 monochromePatternIndex, 7 cmykBilevelPatternIndex, 8 greylevelPatternIndex,
// 9 cmyContonePatternIndex), the same 8 bytes as colorData.
struct QZ_PEN {
    float width; // millimetres
    int32_t colorMode;
    // The members overlap and colorMode alone tells which one is valid. Four 16-bit inks fill all
    // 8 bytes, three inks use 6 and rgb uses 3; copying colorData carries any of them without
    // looking at the mode.
    union {
        uint8_t colorData[8];
        struct {
            uint8_t red, green, blue;
        } rgb;
        uint8_t greyLevel;
        uint16_t mono;
        struct {
            uint16_t cyan, magenta, yellow;
        } cmy;
        struct {
            uint16_t cyan, magenta, yellow, black;
        } cmyk;
        uint16_t monochromePatternIndex;
        struct {
            uint16_t cyan, magenta, yellow, black;
        } cmykBilevelPatternIndex;
        uint16_t greylevelPatternIndex;
        uint16_t cmyContonePatternIndex;
    };
};
static_assert(sizeof(QZ_PEN) == 16 && offsetof(QZ_PEN, colorData) == 8);
static_assert(offsetof(QZ_PEN, monochromePatternIndex) == 8 && offsetof(QZ_PEN, cmykBilevelPatternIndex) == 8
    && sizeof(QZ_PEN::cmykBilevelPatternIndex) == 8 && offsetof(QZ_PEN, cmy) == 8);

struct QZ_HP2_PARAMS {
    int32_t origin;
    uint32_t default_limits_x, default_limits_y;
    int32_t sp0_type, pen_priority, fusion;
    uint8_t ps_type;
    int32_t emulation_level, lineAttributesSupported, shared_hp2_rtl_palette, kanjiFontStandard,
        pattern_rotation_supported;
    uint16_t nativeResolution;
};
struct QZ_HP_PARAMS {
    int32_t origin;
    uint32_t default_limits_x, default_limits_y;
    int32_t merge, sp0_type, kanjiFontStandard, pattern_rotation_supported;
};
struct QZ_CC_PARAMS {
    int32_t origin;
    uint32_t default_limits_x, default_limits_y;
    int32_t synchro_character, synchro_type, end_of_message, checksum, step, pen_priority;
    uint8_t merge_mode;
    int32_t pen_palette, kanjiFontStandard, fontNumber3IsJapanese;
};
struct QZ_CALS_PARAMS {
    int32_t supportOrientation;
};
struct QZ_TIFF_PARAMS {
    int32_t tiffPhotometricInterpretation, supportOrientation;
};
struct QZ_ASCII_PARAMS {
    uint32_t tab_size, font_size;
    int32_t eol_type, line_wrap;
    float pen_width, top_margin, bottom_margin, left_margin, right_margin;
    uint32_t default_limits_x, default_limits_y;
};
struct QZ_TEXT_PARAMS {
    int32_t fit_page_to_text;
    float top_margin, bottom_margin, left_margin, right_margin;
    uint32_t default_limits_x, default_limits_y;
    int32_t line_wrap;
    uint32_t tab_size;
    int32_t eol_type;
    float pen_width;
    int32_t orientation, alignment;
    uint16_t rotation;
    uint8_t merge_mode;
    uint16_t font_size;
    int32_t font_type;
    // Copying the record copies this pointer, not the characters, so a copy that outlives the
    // host's string needs its own storage for the path.
    const char* font_file_path_name;
    uint8_t red, green, blue;
};
struct QZ_DWF_PARAMS {
    const char* tmpDirPath;
    int32_t flag;
    int32_t spare;
};

// No field tells which language block is filled; the emulation number passed beside the record
// decides, and reading another block reinterprets its bytes. The text block is the largest at 80
// bytes, so the record takes 48 + 80 = 128.
struct QZ_PDL_SECTION_CONTEXT {
    struct {
        int32_t colorMode;
        // Index 0 means no method. With a method count of 4, the usable values are 1 to 3.
        int16_t dithering_method;
        int16_t pattern_set;
        uint8_t** pixel_translation_table;
        int32_t number_of_pens;
        QZ_PEN* pen_array;
        int32_t pen_copy_required;
        int32_t processRasterDitheringAtInterpretation;
        int32_t reversePageOrder;
    } global;
    union {
        QZ_HP2_PARAMS hp2;
        QZ_HP_PARAMS hp;
        QZ_CC_PARAMS cc;
        QZ_CALS_PARAMS cals;
        QZ_TIFF_PARAMS tiff;
        QZ_ASCII_PARAMS ascii;
        QZ_TEXT_PARAMS text;
        QZ_DWF_PARAMS dwf;
    } language;
};
static_assert(offsetof(QZ_PDL_SECTION_CONTEXT, global.pen_array) == 24);
static_assert(offsetof(QZ_PDL_SECTION_CONTEXT, language) == 48);
static_assert(sizeof(QZ_TEXT_PARAMS) == 80);

// Passed beside the section context rather than added to it, which leaves that record's layout as
// it is for callers of pdlSetQuorbLanguage.
struct SECTION_CONTEXT_EXTENSIONS {
    int32_t reserved;
    int32_t bw_plot_render;
    int32_t color_plot_render;
};

struct QZ_CMM_PARMS {
    const char* inputRGB24Profile;
    const char* inputCMYK32Profile;
    const char* outputRGB24Profile;
    const char* outputCMYK32Profile;
    int32_t intent, quality, cmmModule;
};
struct QZ_CMM_ENTRY {
    int32_t scope;
    QZ_CMM_PARMS cmmParms;
};

struct QZ_RENDER_PARMS {
    // The two arrays don't line up by index: id[1] starts at byte 4, inside address[0], while
    // address[1] starts at byte 8. Read the slots only in the form in which they were written.
    union {
        void* address[4];
        int32_t id[4];
    } bitmap;
    int32_t color_mode, ink_reduction;
    int32_t pa_x_size, pa_y_size, pa_org_x, pa_org_y;
    int32_t image_min_x, image_min_y, image_max_x, image_max_y;
    int32_t tumble_min_x, tumble_min_y, tumble_max_x, tumble_max_y;
    int32_t tumble, state;
};
static_assert(sizeof(QZ_RENDER_PARMS) == 96);

// Matches tagQZ_PDL_RENDER_FRAME_PARMS only up to byte 104: the frame id, 4 bytes of padding and
// 96 bytes of render parameters. After that this one has a strategy, a count and a pointer to
// entries, the other a single embedded profile block.
struct QZ_PDL_RENDER_FRAME_PARMS_EXTENDED {
    int32_t frame_id;
    QZ_RENDER_PARMS render_parms;
    int32_t colorManagementStrategy;
    int32_t nbCmms;
    const QZ_CMM_ENTRY* cmms;
};

struct tagQZ_PDL_RENDER_FRAME_PARMS {
    int32_t frame_id;
    QZ_RENDER_PARMS render_parms;
    QZ_CMM_PARMS cmmParms;
};

struct tagQZ_PDL_TRANSFORMATION {
    int32_t reset;
    int32_t lineWidthScaling;
    struct { float x, y; } scaling;
    struct { float x, y; } resolutionConversion;
    float rasterizationAnisotropyRatio;
    int32_t symmetry;
    int32_t rotation;
    int32_t auto_shift;
    struct { int32_t x, y; } shift;
    int32_t scaling_method;
    int32_t halftoning_method;
};
static_assert(sizeof(tagQZ_PDL_TRANSFORMATION) == 56);

struct tagQZ_PDL_INFO_REQ {
    int32_t info_req_type;
    char info_filename[260];
};
using tagQZ_PDL_INFO_TYPE = int32_t;
struct tagQZ_PDL_INTERACTION_RSP_PARMS {
    int32_t response;
    char answer[260];
};

// The record offered with pilScheduleFrame.
struct QZ_FRAME_TAG {
    int32_t size; // 204
    int32_t is4DRasterizationAllowed;
    int32_t resolution_x, resolution_y;
    int32_t colormode, printmode, page_side, collate_mode;
    // Four names of 11 bytes make 44, a multiple of 4, so containsColorData follows at 144 + 44 =
    // 188 without padding. Changing one length shifts the later fields or adds padding.
    struct { int32_t edge, tumble, offset; } binding;
    int32_t bintype, traytype, intray, manualfeed_timeout, output_bin, num_copies, content_type;
    int32_t frame_min_x, frame_min_y, frame_max_x, frame_max_y;
    uint32_t image_width, image_height;
    struct {
        int32_t scaling, area_mapping_scaling, error_diffusion_halftoning, symmetry, rotation, auto_shift;
    } transformations_allowed;
    struct {
        int32_t halftoneMethod, printerProfile, originalType, qualityMode, typeOfData;
        float maxScalingFactorApplied;
        char scannerModel[11], mediaMaterial[11], targetPrinter[11], scannerVersion[11];
    } scanQelParam;
    int32_t containsColorData;
    int32_t swap_area_required;
    int32_t contains_1bit_data;
    int32_t scannedData;
};
static_assert(offsetof(QZ_FRAME_TAG, intray) == 52);
static_assert(offsetof(QZ_FRAME_TAG, frame_min_x) == 72);
static_assert(offsetof(QZ_FRAME_TAG, image_width) == 88);
static_assert(offsetof(QZ_FRAME_TAG, transformations_allowed) == 96);
static_assert(offsetof(QZ_FRAME_TAG, scanQelParam.maxScalingFactorApplied) == 140);
static_assert(offsetof(QZ_FRAME_TAG, scanQelParam.scannerModel) == 144);
static_assert(offsetof(QZ_FRAME_TAG, scanQelParam.mediaMaterial) == 155);
static_assert(offsetof(QZ_FRAME_TAG, scanQelParam.scannerVersion) == 177);
static_assert(offsetof(QZ_FRAME_TAG, containsColorData) == 188);
static_assert(offsetof(QZ_FRAME_TAG, scannedData) == 200);
static_assert(sizeof(QZ_FRAME_TAG) == 204);

// The host's data and frame interface, in the order of its virtual slots.
class IPil {
public:
    // Calls go through the virtual table by position, so a method inserted or moved here makes a
    // host built against the earlier order answer the wrong call.
    virtual int pilSeekSectionData(long long offset, int origin) = 0;
    virtual long long pilTellSectionData() = 0;
    virtual int pilReadData(void** buffer) = 0;
    // Bytes read, 0 when no data is ready yet, -1 at the end of the section.
    virtual int pilReadSectionData(void* buffer, int size) = 0;
    virtual int pilIsEndOfSectionReached() = 0;
    virtual void pilReportError(uint32_t error) = 0;
    // Neither the tag nor the arguments carry a frame id; the host passes one in through
    // pdlFrameScheduled.
    virtual void pilScheduleFrame(const QZ_FRAME_TAG* frameTag, int completionState, int surviveBitmap) = 0;
    virtual void pilFrameTransformed(double maxScalingFactorApplied, int frameId, int minX, int minY, int maxX,
        int maxY) = 0;
    // Not sent for frames drawn through the strip renderers.
    virtual void pilFrameRendered(int frameId, int copies, int state, int timeout, int surviveBitmap) = 0;
    virtual void pilSecureFrame(int frameId) = 0;
    virtual void pilEndOfSection() = 0;
    virtual void pilSectionAborted() = 0;
    // The host makes its calls into the running kernel from inside this one, apart from strips
    // rendered on its own threads. Settings, language and frame state may therefore differ on
    // return, and values cached across a poll can be stale.
    virtual void pilPoll(int block) = 0;
    virtual ~IPil() = default;
};

class IMsgLog {
public:
    virtual void log(int severity, int reserved, const char* text, const void* extra, int extraSize) = 0;

protected:
    // Protected and not virtual, so the kernel can't delete the log through this interface; it
    // stays the host's object.
    ~IMsgLog() = default;
};
