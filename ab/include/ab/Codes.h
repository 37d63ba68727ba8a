#pragma once
// The engine's numeric codes. Every enumeration has its own band; setters refuse a
// number outside the band they take.
#include <cstdint>

namespace ab::code {

// Alignment of the whitespace: 10..18 are grid cells 1..9, 19 the printer's default.
constexpr std::int32_t kAlignmentFirst = 10;
constexpr std::int32_t kAlignmentDefault = 19;

constexpr std::int32_t kCutStandard = 20; // pieces of standard sizes
constexpr std::int32_t kCutSynchro = 21;  // the piece length follows the image

constexpr std::int32_t kScaleMustFit = 30;
constexpr std::int32_t kScaleKeep = 31;
constexpr std::int32_t kScaleToMedium = 32;
constexpr std::int32_t kScaleToMediumNoEnlarge = 33;

constexpr std::int32_t kRangeOptionPlain = 40;
constexpr std::int32_t kRangeOptionOpen = 41;

constexpr std::int32_t kSourcePlain = 50;
constexpr std::int32_t kSourceGrouped = 51;
constexpr std::int32_t kSourceRuled = 52;

constexpr std::int32_t kNeverSubstitute = 60;
constexpr std::int32_t kMaySubstitute = 61;

constexpr std::int32_t kFitExact = 70;
constexpr std::int32_t kFitStrict = 72;
constexpr std::int32_t kFitNearest = 73;

constexpr std::int32_t kPiecesWide = 80;
constexpr std::int32_t kPiecesTall = 81;
constexpr std::int32_t kPiecesBoth = 82;

constexpr std::int32_t kCutTypeBoth = 85;
constexpr std::int32_t kCutTypeWide = 86;
constexpr std::int32_t kCutTypeManualFeed = 87;

constexpr std::int32_t kWide = 88; // width >= length
constexpr std::int32_t kTall = 89; // width < length

constexpr std::int32_t kLeastWaste = 95;
constexpr std::int32_t kShortestMedium = 96;

// Candidate rotation modes.
constexpr std::int32_t kTurnOnWidePiece = 110;
constexpr std::int32_t kTurnOnTallPiece = 111;
constexpr std::int32_t kMediaSaving = 112;
constexpr std::int32_t kMatchPiece = 113;
constexpr std::int32_t kShortEdgeFirst = 114;
constexpr std::int32_t kLongEdgeFirst = 115;

constexpr std::int32_t kCornerFirst = 120;
constexpr std::int32_t kNoCorner = 124;

constexpr std::int32_t kTallTurn90 = 130;
constexpr std::int32_t kTallTurn270 = 131;
constexpr std::int32_t kWideTurn90 = 132;
constexpr std::int32_t kWideTurn270 = 133;

constexpr std::int32_t kCornerRequestFirst = 140;
constexpr std::int32_t kCornerRequestClear = 144;

// Rotation modes of the corrected size.
constexpr std::int32_t kRotate0 = 150;
constexpr std::int32_t kRotate90 = 151;
constexpr std::int32_t kRotate180 = 152;
constexpr std::int32_t kRotate270 = 153;
constexpr std::int32_t kRotateWidePage = 154;
constexpr std::int32_t kRotateTallPage = 155;
constexpr std::int32_t kRotateByCutTable = 156;

constexpr bool InBand(std::int32_t value, std::int32_t first, std::int32_t last) { return value >= first && value <= last; }

} // namespace ab::code
