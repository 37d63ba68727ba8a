#pragma once
// What the decoder needs of the HP-GL/2 interpreter. The engine's interpreter implements it
// over its command table, its graphics layer and its RTL raster input.
#include <cstdint>

#include "redaz/hp2/CommandRecord.h"

namespace rip {

// The RTL operations the escape states run, with the value already checked and limited as the
// escape's table says. `sign` is 'u' (no value), ' ' (unsigned value), '+' or '-'.
enum class RtlOp : std::uint8_t {
    LinePath,          // ESC*b#L: 0 or 1
    Compression,       // ESC*b#M
    YOffset,           // ESC*b#Y
    FontId,            // ESC*c#D
    CharacterCode,     // ESC*c#E
    PatternId,         // ESC*c#G
    PatternControl,    // ESC*c#Q: 0 to 2
    LogicalOperation,  // ESC*l#O
    PaletteStack,      // ESC*p#P: 0 push, 1 pop
    CursorX,           // ESC*p#X, PCL units
    CursorY,           // ESC*p#Y, PCL units
    CursorDecipoints,  // ESC&a#H
    NegativeMotion,    // ESC&a#N: 0 or 1
    StartRaster,       // ESC*r#A: mode 0 to 3
    EndRaster,         // ESC*rC
    SourceWidth,       // ESC*r#S
    SourceHeight,      // ESC*r#T
    SimpleColour,      // ESC*r#U: 1, 3, -3, -4
    DestinationWidth,  // ESC*t#H, decipoints
    DestinationHeight, // ESC*t#V, decipoints
    RasterResolution,  // ESC*t#R
    Component1,        // ESC*v#A
    Component2,        // ESC*v#B
    Component3,        // ESC*v#C
    AssignColour,      // ESC*v#I
    SourceTransparency, // ESC*v#N
    ColourTriple,      // ESC*v#P
    Foreground,        // ESC*v#S
    PrimaryFont,       // ESC(#X
    EnterRtl,          // ESC%#A: option 0 to 3
    LeaveRtl,          // ESC%#B: option 0 to 3, -1 for a negative value
    UniversalExit,     // ESC%-12345X
};

class IHP2Interpreter {
public:
    virtual ~IHP2Interpreter() = default;

    // Runs the command table entry at record.tag (a slot of the mnemonic table).
    virtual std::uint32_t execute(const CommandRecord& record) = 0;
    // Plot mode of the graphics layer: 1 relative, 0 absolute.
    virtual int plotMode() const = 0;
    virtual void setPlotMode(int mode) = 0;
    // Label terminator (ETX by default) and its mode as DT sets them: 0 printed, 1 not.
    virtual std::uint8_t labelTerminator() const = 0;
    virtual int terminatorMode() const = 0;
    // A decode step ended with an error: number 1 unknown command, 2 wrong parameter count,
    // 3 out of range, 7 buffer full. The interpreter keeps the first one (and its status bit).
    virtual void recordDecodeError(int number) = 0;

    // ESC E.
    virtual std::uint32_t escReset() = 0;
    virtual std::uint32_t rtl(RtlOp op, std::int32_t value, char sign) = 0;
    // ESC*b#W: one row of n bytes; consumed receives what the data skip steps over.
    virtual std::uint32_t transferRow(std::int32_t n, std::int32_t& consumed) = 0;
    // ESC*v#W: the 6 or 18 configuration bytes.
    virtual std::uint32_t configureImage(const std::uint8_t* bytes, std::int32_t count) = 0;
    // Set by ESC*c#D until ESC E: plain bytes in escape mode are then ignored.
    virtual bool fontIdFlag() const = 0;
};

} // namespace rip
