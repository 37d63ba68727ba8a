#pragma once
// Images handed to a device's image actions, and the scan-line protocol behind them.
#include "heidi/HT_Object.h"
#include "plat/Gdi.h"

#include <cstdint>

// A routine the host offers to draw an OLE image itself; valid when `tag`'s bytes are "ELOH".
struct HT_Direct_Draw {
    std::uint32_t tag { 0 };
    int (*routine)(plat::HDC dc, int left, int top, int right, int bottom, int page_height, void* user_data) { nullptr };
    void* user_data { nullptr };
};

struct HT_Clip_Region {
    const float (*points)[3] { nullptr };
    std::int32_t count { 0 };
    std::int32_t value { 0 };
    void* pointer { nullptr };
};

struct HT_Rendition {
    HT_Clip_Region* clip_region { nullptr };
};

// What a device asks of an image: a rectangle at a reduction, in one pixel mode.
struct RequestScanLines {
    std::int32_t left { 0 }, bottom { 0 }, right { 0 }, top { 0 };
    std::int32_t left2 { 0 }, bottom2 { 0 }, right2 { 0 }, top2 { 0 };
    HT_Direct_Draw* direct_draw { nullptr };
    std::int32_t mode { 0 };
    std::int32_t one { 1 };
    std::uint16_t passed16 { 0 };
    std::uint16_t bits_per_pixel { 0 };
    // white, key, foreground as red, green, blue (+1 spare byte); 16-bit palette indices in mode 1.
    std::uint8_t colour_slots[3][4] {};
    const std::uint8_t* colour_area { nullptr }; // 256 x (red, green, blue) in mode 1
    std::int64_t minus_one { -1 };
    std::int16_t zero16 { 0 };
    double reduction { 1.0 };
    std::int64_t passed[9] {};
    std::uint8_t zero8 { 0 };
    void* null_pointer { nullptr };
    std::int32_t zero32[2] {};
    const std::int32_t (*clip_points)[2] { nullptr };
    std::int32_t clip_count { 0 };
    void* clip_pointer { nullptr };
    std::int32_t zero_tail[3] {};
    // Set by tweak_transform_for_ie_scanlines.
    bool tweaked { false };
};

struct ScanLineAnswer {
    std::uint8_t* data { nullptr };
    std::int32_t stride { 0 };
    std::int64_t value { 0 };
    std::uint16_t failure { 0 };
    std::uint16_t retry { 0 };
};

using HT_Get_Lines = ScanLineAnswer* (*)(RequestScanLines* request, void* user_data, void** context);
using HT_Release_Lines = void (*)(ScanLineAnswer* answer, void* user_data, void* context);

struct HT_Image_Request {
    std::uint8_t ole { 0 };
    HT_Direct_Draw* direct_draw { nullptr };
    std::int32_t pixel_type { 0 };
    std::int32_t second_mode { 0 };
    std::uint8_t transparent { 0 };
    std::int32_t width { 0 }, height { 0 };
    std::int32_t foreground[3] {};
    std::int64_t passed[9] {};
    std::uint16_t passed16 { 0 };
    HT_Get_Lines get_lines { nullptr };
    HT_Release_Lines release_lines { nullptr };
    void* user_data { nullptr };
    void* context { nullptr };
    std::uint8_t busy { 0 };
};

class HT_API HT_Image : public HT_Shared_Object {
public:
    std::int32_t format { 8 };
    std::int32_t width { 0 }, height { 0 };
    HT_Image_Request* request { nullptr };
};

class HT_API HT_Image_Hook {
public:
    virtual ~HT_Image_Hook();
    // Nonzero for event 0: the hook has drawn the image. Event 2: drawing it failed.
    virtual int notify(int event, const void* point, HT_Image* image) = 0;
};

using HT_DC_Image_Routine = void (*)(void* renderer_data, HT_Rendition* rendition, const float* point, HT_Image* image);
using HT_DCI_Image_Routine = void (*)(void* renderer_data, HT_Rendition* rendition, const int* point, HT_Image* image);

struct HT_DC_Image_Action {
    void* owner { nullptr };
    HT_DC_Image_Routine routine { nullptr };
    void* user_data { nullptr };
    std::int32_t active { 0 };
};
struct HT_DCI_Image_Action {
    void* owner { nullptr };
    HT_DCI_Image_Routine routine { nullptr };
    void* user_data { nullptr };
    std::int32_t active { 0 };
};

// The host's own drawing of images a device leaves to it; the stand-in records the calls.
HT_API void HD_Standard_Draw_DC_Image(void* renderer_data, HT_Rendition* rendition, const float* point, HT_Image* image);
HT_API void HD_Standard_Draw_DCI_Image(void* renderer_data, HT_Rendition* rendition, const int* point, HT_Image* image);
HT_API int HD_Standard_Draw_Count();
