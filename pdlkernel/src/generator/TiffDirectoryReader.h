#pragma once
// Reads back the directory of a raster file this kernel wrote: a table of single values for tags
// 254-532, the first strip or tile offset, and the band encoding from the Model text.
#include <array>
#include <cstdint>
#include <iosfwd>

namespace qz {

class TiffDirectoryReader {
public:
    static constexpr uint32_t kFirstTag = 254;
    static constexpr uint32_t kLastTag = 532;
    using TagTable = std::array<uint32_t, kLastTag - kFirstTag + 1>;
    // Where the offsets of the strips (or tiles) are: the count of StripOffsets (TileOffsets) and,
    // for more than one, the file offset of its array of 32-bit offsets.
    struct PieceOffsets {
        uint32_t count { 0 };
        uint32_t arrayOffset { 0 };
    };
    struct Pieces {
        PieceOffsets strips, tiles;
    };

    // The stream stands at the directory; byteOrder 0 "II", 1 "MM". 1 on success, 0 on a failed read
    // or seek (the table keeps what was stored before).
    static int readDirectory(TagTable& table, std::istream& in, int byteOrder, Pieces* pieces = nullptr);
    // 1 and the value when the tag is in range and present.
    static int getTag(const TagTable& table, uint32_t tag, uint32_t& value);
    // 1 when the table describes a raster the raster-file component can read back.
    static int validateDirectory(const TagTable& table);
};

} // namespace qz
