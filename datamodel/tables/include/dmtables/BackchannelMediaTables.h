#pragma once
// Translation of the printer's media vocabulary, as the back channel reports it, into
// the data model's: custom media-type identifiers, custom roll-width identifiers and
// the numeric media-type and media-size codes. Constant; a missing key has no row.
#include "dmtables/ConstLookupTable.h"

#include <cstdint>
#include <string_view>

struct RollWidthSize {
    std::wstring_view mediaSizeName; // a FORMAT_ID_ENUM text
    std::wstring_view textKey;       // the translatable text of that size
};

// Custom media-type identifier -> MEDIA_TYPE_ENUM text of the medium (case-sensitive keys).
inline constexpr auto CustomMediaTypeNames = dmtables::MakeLookupTable<std::wstring_view, std::wstring_view>({
    { L"custom-media-type-duvak-00000000-0000-0000-0000-00000000001E", L"DUVAK_COATED_PAPER" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000024", L"SYNTHETIC_PAPER" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000025", L"ADHESIVE_SYNTHETIC_PAPER" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-00000000002D", L"SPECIAL_1" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-00000000002E", L"SPECIAL_2" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-00000000002F", L"SPECIAL_3" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000030", L"SPECIAL_4" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000031", L"SPECIAL_5" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000032", L"SPECIAL_6" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000033", L"SPECIAL_7" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000034", L"SPECIAL_8" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000035", L"SPECIAL_9" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000036", L"SPECIAL_10" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000044", L"PLAIN_PAPER" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000046", L"FABRIC_BANNER" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-00000000005B", L"BACKPRINT_FILM" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-0000000000D7", L"DUVAK_OPAQUE_WHITE_PAPER_120G" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-0000000000F1", L"DUVAK_MATTE_COATED_PAPER_140G" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-0000000000F6", L"DUVAK_MATTE_COATED_PAPER_90GSM" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000105", L"DUVAK_DURABLE_BANNER" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000110", L"DUVAK_PREMIUM_RC_PHOTO_LUSTER" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000111", L"DUVAK_MATTE_COATED_PAPER_170GSM" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000120", L"DUVAK_ADHESIVE_MATTE_VINYL" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000128", L"DUVAK_SCRIM_BANNER_VINYL" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-00000000012A", L"DUVAK_BACKLIT_FILM_HG" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-00000000012B", L"DUVAK_FLAME_RESISTANT_CLOTH_HG" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-00000000012F", L"DUVAK_PREMIUM_PLAIN_PAPER_80" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000137", L"THIN_FABRIC_BANNER_3" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000138", L"DUVAK_HI_RESOLUTION_COATED_BOND" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000139", L"DUVAK_GLOSSY_PHOTO_PAPER_HG170" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-00000000013A", L"DUVAK_SEMI_GLOSSY_PHOTO_PAPER_HG170" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-00000000013B", L"DUVAK_GLOSSY_PHOTO_PAPER_HG255" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-00000000013C", L"DUVAK_SEMI_GLOSSY_PHOTO_PAPER_HG255" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000141", L"DUVAK_PREMIUM_GLOSSY_PAPER_2280" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000142", L"DUVAK_PREMIUM_SEMI_GLOSSY_PAPER_2280" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000149", L"DUVAK_GLOSSY_PHOTO_PAPER_170GSM" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-00000000014A", L"DUVAK_SATIN_PHOTO_PAPER_170GSM" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-00000000014B", L"DUVAK_GLOSSY_PHOTO_PAPER_200GSM" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-00000000014C", L"DUVAK_SATIN_PHOTO_PAPER_200GSM" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-00000000014D", L"DUVAK_GLOSSY_PHOTO_PAPER_240GSM" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-00000000014E", L"DUVAK_SATIN_PHOTO_PAPER_240GSM" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000155", L"DUVAK_CLEAR_FILM" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000156", L"LIGHTWEIGHT_COATED_PAPER" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000157", L"HEAVYWEIGHT_COATED_PAPER" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000158", L"ADHESIVE_VINYL" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000159", L"BANNER_VINYL" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-00000000015A", L"GLOSSY_FILM" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-00000000015C", L"TRACING_PAPER_LOW_DENSITY" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-00000000015D", L"LIGHTWEIGHT_PHOTO_PAPER" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-00000000015E", L"HEAVYWEIGHT_PHOTO_PAPER" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-00000000015F", L"NEWSPRINT_FOR_PROOFING" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000000164", L"DUVAK_HEAVYWEIGHT_COATED_PAPER_HG" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002024", L"PLAIN_PAPER_INSTANT_DRY" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002106", L"PLAIN_PAPER_INSTANT_DRY_KY" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002065", L"DUVAK_WATERRESISTANT_MATTE_PAPER_115G" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002070", L"UNCOATED_PAPER" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002071", L"UNCOATED_PAPER_LOW_DENSITY" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002072", L"DUVAK_WATERRESISTANT_ADHESIVE_MATTE_PAPER" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002073", L"DUVAK_WATERRESIST_ADHESIVE_MATTE_VINYL" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002074", L"DUVAK_WATERRESIST_MATTE_BANNER_VINYL" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002076", L"PLAIN_PAPER_LOW_DENSITY" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002078", L"PLAIN_PAPER_CAD_COLOR_1" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002079", L"PLAIN_PAPER_CAD_COLOR_2" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002080", L"PLAIN_PAPER_CAD_COLOR_3" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002081", L"PLAIN_PAPER_CAD_COLOR_4" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002082", L"PLAIN_PAPER_CAD_COLOR_5" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002083", L"PLAIN_PAPER_CAD_COLOR_6" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002102", L"PLAIN_PAPER_HIGH_GRADE_FINE_LINES" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002103", L"PLAIN_PAPER_B" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002104", L"DUVAK_UNCOATED_PAPER_75GSM_20LB" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002108", L"DUVAK_UNCOATED_PAPER_75GSM_20LB_KY" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002109", L"DUVAK_UNCOATED_PAPER_68GSM" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002110", L"DUVAK_UNCOATED_PAPER_64GSM" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002105", L"PLAIN_PAPER_QUICK_DRY" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002107", L"DUVAK_STANDARD_PLAIN_PAPER_2" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000004010", L"MIDDLEWEIGHT_PROOFING_PAPER" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000004021", L"UNCOATED_PAPER_INSTANT_DRY" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000004022", L"TRACING_PAPER" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000004024", L"TRANSLUCENT_MATTE_FILM" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000004029", L"HEAVYWEIGHT_COATED_PAPER_A" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002111", L"DUVAK_WATERRESIST_MATTE_BANNER_VINYL_2" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000002113", L"COATED_PAPER_INSTANT_DRY" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000004030", L"HIGHEST_DENSITY_COATED_PAPER" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000004046", L"PLAIN_PAPER_HIGH_DENSITY" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000004035", L"BACKLIT_FILM" },
    { L"custom-media-type-duvak-00000000-0000-0000-0000-000000004044", L"THIN_FABRIC_BANNER" },
});

// Custom roll-width identifier -> media-size name and its text key.
inline constexpr auto CustomRollWidthSizes = dmtables::MakeLookupTable<std::wstring_view, RollWidthSize>({
    { L"custom_duvak_300mm", { L"300X900_MM", L"text.mediaSize.300X900_MM" } },
    { L"custom_duvak_500mm", { L"B2", L"text.mediaSize.B2" } },
    { L"custom_duvak_600mm", { L"600X000_MM", L"text.mediaSize.600X000_MM" } },
    { L"custom_duvak_800mm", { L"800_mm", L"text.mediaSize.800_mm" } },
    { L"custom_duvak_1000mm", { L"B0", L"text.mediaSize.B0" } },
    { L"custom_duvak_iso_b1_b2", { L"B1", L"text.mediaSize.B1" } },
    { L"custom_duvak_iso_b3_b4", { L"B3", L"text.mediaSize.B3" } },
    { L"custom_duvak_iso_b4", { L"B4", L"text.mediaSize.B4" } },
    { L"custom_duvak_iso_a0_a1", { L"A0", L"text.mediaSize.A0" } },
    { L"custom_duvak_iso_a1_a2", { L"A1", L"text.mediaSize.A1" } },
    { L"custom_duvak_iso_a2_a3", { L"A2", L"text.mediaSize.A2" } },
    { L"custom_duvak_iso_a3_a4", { L"A3", L"text.mediaSize.A3" } },
    { L"custom_duvak_iso_a3_plus", { L"A3_PLUS", L"text.mediaSize.A3_PLUS" } },
    { L"custom_duvak_jis_b0_b1", { L"JIS_B0", L"text.mediaSize.JIS_B0" } },
    { L"custom_duvak_jis_b1_b2", { L"JIS_B1", L"text.mediaSize.JIS_B1" } },
    { L"custom_duvak_jis_b2_b3", { L"JIS_B2", L"text.mediaSize.JIS_B2" } },
    { L"custom_duvak_jis_b3_b4", { L"JIS_B3", L"text.mediaSize.JIS_B3" } },
    { L"custom_duvak_jis_b4", { L"JIS_B4", L"text.mediaSize.JIS_B4" } },
    { L"custom_duvak_6in", { L"6X00_IN", L"text.mediaSize.6X00_IN" } },
    { L"custom_duvak_8in", { L"8X10_IN", L"text.mediaSize.8X10_IN" } },
    { L"custom_duvak_10in", { L"10X12_IN", L"text.mediaSize.10X12_IN" } },
    { L"custom_duvak_12in", { L"B_PLUS", L"text.mediaSize.B_PLUS" } },
    { L"custom_duvak_14in", { L"14X17_IN", L"text.mediaSize.14X17_IN" } },
    { L"custom_duvak_15in", { L"15_inch", L"text.mediaSize.15_inch" } },
    { L"custom_duvak_16in", { L"16X20_IN", L"text.mediaSize.16X20_IN" } },
    { L"custom_duvak_17in", { L"C", L"text.mediaSize.C" } },
    { L"custom_duvak_18in", { L"18X22_IN", L"text.mediaSize.18X22_IN" } },
    { L"custom_duvak_20in", { L"20X24_IN", L"text.mediaSize.20X24_IN" } },
    { L"custom_duvak_22in", { L"D", L"text.mediaSize.D" } },
    { L"custom_duvak_24in", { L"D_PLUS", L"text.mediaSize.D_PLUS" } },
    { L"custom_duvak_30in", { L"30_inch", L"text.mediaSize.30_inch" } },
    { L"custom_duvak_34in", { L"E", L"text.mediaSize.E" } },
    { L"custom_duvak_36in", { L"E_PLUS", L"text.mediaSize.E_PLUS" } },
    { L"custom_duvak_42in", { L"42_inch", L"text.mediaSize.42_inch" } },
    { L"custom_duvak_44in", { L"POSTER_44X62_IN", L"text.mediaSize.POSTER_44X62_IN" } },
    { L"custom_duvak_50in", { L"POSTER_44X62_IN", L"text.mediaSize.POSTER_44X62_IN" } },
    { L"UserDefinitionWidth", { L"USER_DEFINED", L"text.mediaSize.USER_DEFINED" } },
    { L"", { L"", L"" } },
});

// Back-channel media-type code -> MEDIA_TYPE_ENUM value. Code 54 is a custom media type,
// named by its identifier (CustomMediaTypeNames).
inline constexpr auto BackchannelMediaTypeMap = dmtables::MakeLookupTable<std::int32_t, std::int32_t>({
    { 54, 1 }, // CUSTOM
    { 16, 2 }, // PLAINPAPER_64G
    { 17, 3 }, // PLAINPAPER_75G
    { 18, 4 }, // PLAINPAPER_110G
    { 20, 5 }, // TRANSPARENT_75G
    { 21, 6 }, // TRANSPARENT_90G
    { 22, 7 }, // TRANSPARENT_110G
    { 13, 8 }, // VELLUM
    { 23, 9 }, // POLYESTER_3_5MIL
    { 24, 10 }, // POLYESTER_4_5MIL
    { 25, 11 }, // TRANSLUCENT
    { 34, 68 }, // PAPER_70_80
    { 35, 69 }, // RECYCLED_70_80
    { 36, 70 }, // PAPER_90
    { 38, 71 }, // JAPAN_PAPER_64
    { 37, 72 }, // STANDARD_PAPER_56
    { 3, 73 }, // BOND_20LB
    { 39, 74 }, // RECYCL_20LB
    { 4, 75 }, // DELUX_BOND_24LB
    { 40, 76 }, // PAPER_CUSTOM
    { 41, 77 }, // COATED_90_130
    { 43, 78 }, // COATED_120_170
    { 6, 79 }, // BOND_COAT_24LB
    { 28, 80 }, // COAT_PAPER_JAPAN
    { 42, 81 }, // HIGH_PAPER_JAPAN
    { 31, 82 }, // CUSTOM_COATED_PAPER
    { 44, 83 }, // PHOTO_GLOSS
    { 45, 84 }, // PHOTO_GLOSS_ID
    { 7, 85 }, // PHOTO_MATT
    { 46, 86 }, // PHOTO_SEMI_MATT
    { 47, 87 }, // PHOTO_SATIN
    { 48, 88 }, // PHOTO_CUSTOM
    { 49, 89 }, // TRANSP_90_112
    { 50, 90 }, // TRANSP_16_18
    { 27, 91 }, // TRANSP_JAPAN
    { 10, 92 }, // MATT_FILM
    { 51, 93 }, // WHITE_FILM
    { 52, 94 }, // CLEAR_FILM
    { 53, 95 }, // FILM_CUSTOM
    { 30, 139 }, // RCX_CUSTOM_UNCOATED
    { 32, 141 }, // RCX_CUSTOM_SPECIAL
    { 1, 122 }, // RCX_DRAFT_PAPER
    { 2, 123 }, // RCX_STANDARD_PAPER
    { 5, 126 }, // RCX_PREMIUM_COATED_PAPER
    { 8, 129 }, // RCX_HIGH_GLOSS_PHOTO_PAPER
    { 9, 130 }, // RCX_TRANSLUCENT_BOND
    { 11, 132 }, // RCX_TRACING_PAPER
    { 14, 133 }, // RCX_COLOR_VELLUM
    { 15, 134 }, // RCX_MONOCHROME_VELLUM
    { 26, 135 }, // RCX_RECYCLED_PLAIN
    { 29, 138 }, // RCX_MATT_FILM_THIN
    { 55, 142 }, // PLAINPAPER_YELLOW_75_80
    { 56, 143 }, // PLAINPAPER_PINK_75_80
    { 57, 144 }, // PLAINPAPER_ORANGE_75_80
    { 58, 145 }, // PLAINPAPER_BLUE_75_80
    { 59, 146 }, // PLAINPAPER_GREEN_75_80
    { 60, 148 }, // RECYCLED_YELLOW_75_80
    { 61, 149 }, // RECYCLED_PINK_75_80
    { 62, 150 }, // RECYCLED_ORANGE_75_80
    { 63, 151 }, // RECYCLED_BLUE_75_80
    { 64, 152 }, // RECYCLED_GREEN_75_80
});

// Back-channel media-size code -> FORMAT_ID_ENUM value.
inline constexpr auto BackchannelMediaSizeMap = dmtables::MakeLookupTable<std::int32_t, std::int32_t>({
    { 1, 3 }, // A0
    { 2, 4 }, // A1
    { 3, 5 }, // A2
    { 4, 6 }, // A3
    { 5, 7 }, // A4
    { 24, 36 }, // SRA0
    { 29, 42 }, // SRA2
    { 16, 8 }, // B0
    { 17, 10 }, // B1
    { 18, 12 }, // B2
    { 19, 13 }, // B3
    { 6, 17 }, // E
    { 7, 18 }, // D
    { 8, 19 }, // C
    { 9, 20 }, // B
    { 10, 21 }, // A
    { 11, 22 }, // E_PLUS
    { 12, 23 }, // D_PLUS
    { 13, 24 }, // C_PLUS
    { 14, 25 }, // B_PLUS
    { 15, 26 }, // A_PLUS
    { 23, 27 }, // 42_inch
    { 22, 28 }, // 30_inch
    { 28, 29 }, // 21_inch
    { 30, 30 }, // 15_inch
    { 31, 31 }, // JIS_B1
    { 32, 32 }, // JIS_B2
    { 33, 33 }, // JIS_B3
    { 34, 34 }, // JIS_B4
    { 35, 35 }, // JIS_B5
    { 39, 37 }, // 891_mm
    { 36, 39 }, // 800_mm
    { 37, 40 }, // 660_mm
    { 26, 41 }, // 625_mm
    { 38, 43 }, // 440_mm
    { 21, 9 }, // B1_700
    { 20, 11 }, // B2_700
    { 25, 38 }, // 880_mm
    { 40, 44 }, // 430x620mm
    { 41, 45 }, // 880x1210mm
    { 42, 46 }, // 860x1210mm
    { 43, 47 }, // 620x880mm
    { 44, 48 }, // 460x620mm
    { 45, 49 }, // 440x620mm
    { 46, 51 }, // 310x440mm
    { 47, 2 }, // CUSTOM
});

// Back-channel media-type code -> position in the VRT media-type list (VRT_MEDIA_TYPE_ENUM value).
inline constexpr auto BackchannelVrtMediaTypeMap = dmtables::MakeLookupTable<std::int32_t, std::int32_t>({
    { 18, 2 }, // PLAINPAPER_WEIGHT_110_SPECIALTY_ANY
    { 16, 0 }, // PLAINPAPER_WEIGHT_64_SPECIALTY_ANY
    { 17, 1 }, // PLAINPAPER_WEIGHT_75_SPECIALTY_ANY
    { 23, 3 }, // POLYESTER_WEIGHT_35_SPECIALTY_ANY
    { 24, 4 }, // POLYESTER_WEIGHT_45_SPECIALTY_ANY
    { 3, 5 }, // PLAINPAPER_SPECIALTY_CHECKBONDUNCOATED
    { 4, 6 }, // PLAINPAPER_SPECIALTY_DELUXBONDUNCOATED
    { 6, 7 }, // PLAINPAPER_SPECIALTY_COLORBONDCOATED
    { 7, 8 }, // PLAINPAPER_SPECIALTY_STABILIZED
    { 10, 9 }, // FILM_SPECIALTY_DOUBLEMATT
    { 27, 10 }, // PLAINPAPER_SPECIALTY_TRACINGJAPAN
    { 28, 11 }, // PLAINPAPER_SPECIALTY_COATED
    { 31, 12 }, // CUSTOM2
    { 35, 13 }, // RECYCLED_70_80
});
