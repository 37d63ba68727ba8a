#pragma once
// The scan tags: a fixed, ordered list of named integer and string attributes that describe how a
// raster was obtained, serialised one "name:kind:length:value" line per tag.
#include <cstdint>
#include <string>
#include <vector>

struct ScanTagAttribute {
    std::string name;
    std::string value;
    int32_t type { 0 }; // 0 Integer, 1 String
};

// What the JFIF image writer describes its raster with.
struct ScanDescription {
    uint32_t version { 0 };        // low 8 bits, unsigned
    int32_t halftoneMethod { 0 };  // low 16 bits, signed
    int32_t printerProfile { 0 };
    int32_t originalType { 0 };
    int32_t qualityMode { 0 };
    std::string scannerModel;
    std::string scannerVersion;
    std::string targetPrinter;
    std::string mediaMaterial;
};

std::string integerToDecimal(int32_t value);

class ScanTagList {
public:
    static ScanTagList makeDefault();

    // 1 set; 0 when no tag has the name (compared byte for byte) or the first one has the other type.
    int setInteger(const char* name, int16_t value);
    int setString(const char* name, const std::string& text);
    // 1 when all ten tags were set; stops at the first refusal.
    int fillFromScan(const ScanDescription& scan);
    std::string serialize() const;

    const std::vector<ScanTagAttribute>& tags() const { return m_tags; }
    void clear() { std::vector<ScanTagAttribute>().swap(m_tags); }

private:
    int set(const char* name, int32_t type, std::string value);

    std::vector<ScanTagAttribute> m_tags;
};
