#pragma once
// The label and attribute commands of the HP-GL/2 interpreter (label origin, fill type, line
// attributes, label mode, label): their state and parameter rules. The interpreter keeps a
// LabelCommandState and implements LabelCommandHost; its command table calls these handlers.
#include "framework/TokenBuffer.h"
#include "frontend/ParameterList.h"
#include "graphics/AffinMatrix.h"

#include <cstdint>

struct FillTypeState {
    int32_t type { 1 };
    float hatchSpacing { 0 }, hatchAngle { 0 };
    int32_t hatchRelative { 1 };
    float crossSpacing { 0 }, crossAngle { 0 };
    int32_t crossRelative { 1 };
    float shadingLevel { 0 };
    int32_t patternIndex { 0 };
    // Fill type 11: 1 colours the pattern's pen-1 cells with the selected pen (no option 2), 0
    // keeps the pattern's own pens (option 2 of 1).
    int32_t patternUsesPen { 1 };
};

struct LabelCommandState {
    int32_t labelOrigin { 1 };
    float factorAlong { 0 }, factorAcross { 0 };
    float offsetAlong { 0 }, offsetAcross { 0 };
    FillTypeState fill;
    float miterLimit { 5 };
    int32_t labelMode { 0 }, rowNumber { 0 };
    int32_t labelTerminatorDefined { 0 };
};

// What the handlers need of the interpreter and its graphics layer.
class LabelCommandHost {
public:
    virtual ~LabelCommandHost() = default;
    // Interpreter state.
    virtual int32_t lineAttributeFlag() const = 0;
    virtual float penWidth() const = 0;
    virtual float scalingPointDistance() const = 0; // |P1 P2| in relative units
    // Whether a pen is selected for fill patterns (none unless the host says so).
    virtual bool penSetForPatterns() const { return false; }
    // Graphics layer.
    // The label position recomputed after a new label origin (a layer that places each label
    // from its origin when it draws has nothing to do: 0).
    virtual uint32_t updateLabelPosition() { return 0; }
    virtual uint32_t setLineEndJoin(int32_t end, int32_t join) = 0;
    // The line end and join kept for pens wider than 0.5 (the interpreter keeps them, LA sets
    // them).
    virtual int32_t wideCap() const = 0;
    virtual int32_t wideJoin() const = 0;
    virtual void setWideCapJoin(int32_t cap, int32_t join) = 0;
    virtual uint32_t setLabelMode(int32_t mode, int32_t row) = 0;
    virtual uint32_t setFillType(const FillTypeState& fill) = 0; // copies the record, re-applies the pen
    // The fill re-selected from pattern `index` (ownColours 1: the pattern's own colours); a
    // layer that reads the pattern from the fill record when it fills has nothing to do: 0.
    virtual uint32_t selectPattern(int32_t /*index*/, int32_t /*ownColours*/) { return 0; }
    // Output message 153 with the mode; its answer is the command's result.
    virtual uint32_t postLabelModeMessage(int32_t mode) = 0;
    // Label drawing.
    // Selects the selected font, else the standard one; false when neither is set.
    virtual bool labelFontAvailable() { return true; }
    virtual uint32_t beginLabelTransform() = 0;
    // Resets the label transform after a label.
    virtual void endLabelTransform() { }
    virtual float measureLine(const TokenBuffer& line) = 0;
    virtual FloatPoint labelTransform(const FloatPoint& v) const = 0; // direction and character size
    virtual float labelDirection() const = 0;                         // radians
    virtual float slant() const = 0;
    virtual float characterWidth() const = 0;
    virtual float characterHeight() const = 0;
    virtual float lineFactor() const = 0;
    virtual uint32_t moveRelative(const FloatPoint& v) = 0;
    virtual uint32_t drawLine(const TokenBuffer& line) = 0; // with its ending codes
};

namespace labelcommands {

constexpr uint32_t kIgnored = 0x10000;
constexpr uint32_t kUnreadable = 0x20000;
constexpr uint32_t kOutOfRange = 0x40000;

uint32_t setLabelOrigin(LabelCommandState& s, LabelCommandHost& host, const ParameterList& p);
uint32_t setFillType(LabelCommandState& s, LabelCommandHost& host, const ParameterList& p);
uint32_t setLineAttributes(LabelCommandState& s, LabelCommandHost& host, const ParameterList& p);
uint32_t setLabelMode(LabelCommandState& s, LabelCommandHost& host, const ParameterList& p);
// The text is the label as stored, without its terminator.
uint32_t drawLabel(LabelCommandState& s, LabelCommandHost& host, const ParameterList& p);

} // namespace labelcommands
