#include "generator/writers/ScanTagList.h"

#include <cstring>

std::string integerToDecimal(int32_t value)
{
    int64_t v = value;
    std::string text;
    if (v < 0) {
        text = "-";
        v = -v;
    }
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + v % 10));
        v /= 10;
    } while (v > 0);
    return text + digits;
}

ScanTagList ScanTagList::makeDefault()
{
    ScanTagList list;
    list.m_tags = {
        { "QelScanTagsVersion", "2", 0 },
        { "ScanTagVersion", "0", 0 },
        { "ScanTagScannerModel", "", 1 },
        { "ScanTagScannerVersion", "", 1 },
        { "ScanTagOriginalType", "0", 0 },
        { "ScanTagHalfToneMethod", "1", 0 },
        { "ScanTagPrinterProfile", "1", 0 },
        { "ScanTagTargetPrinter", "", 1 },
        { "ScanTagMediaMaterial", "", 1 },
        { "ScanTagQualityMode", "0", 0 },
    };
    return list;
}

int ScanTagList::set(const char* name, int32_t type, std::string value)
{
    if (!name)
        return 0;
    const size_t length = std::strlen(name);
    for (ScanTagAttribute& tag : m_tags) {
        if (tag.name.size() != length || std::memcmp(tag.name.data(), name, length) != 0)
            continue;
        if (tag.type != type)
            return 0;
        tag.value = std::move(value);
        return 1;
    }
    return 0;
}

int ScanTagList::setInteger(const char* name, int16_t value) { return set(name, 0, integerToDecimal(value)); }

int ScanTagList::setString(const char* name, const std::string& text) { return set(name, 1, text); }

int ScanTagList::fillFromScan(const ScanDescription& scan)
{
    return setInteger("QelScanTagsVersion", 2) && setInteger("ScanTagVersion", static_cast<uint8_t>(scan.version))
            && setString("ScanTagScannerModel", scan.scannerModel)
            && setString("ScanTagScannerVersion", scan.scannerVersion)
            && setInteger("ScanTagOriginalType", static_cast<int16_t>(scan.originalType))
            && setInteger("ScanTagHalfToneMethod", static_cast<int16_t>(scan.halftoneMethod))
            && setInteger("ScanTagPrinterProfile", static_cast<int16_t>(scan.printerProfile))
            && setString("ScanTagTargetPrinter", scan.targetPrinter)
            && setString("ScanTagMediaMaterial", scan.mediaMaterial)
            && setInteger("ScanTagQualityMode", static_cast<int16_t>(scan.qualityMode))
        ? 1
        : 0;
}

std::string ScanTagList::serialize() const
{
    std::string text;
    for (const ScanTagAttribute& tag : m_tags) {
        text += tag.name;
        text += tag.type == 0 ? ":Integer:" : ":String:";
        text += integerToDecimal(static_cast<int32_t>(tag.value.size()));
        text += ':';
        text += tag.value;
        text += '\n';
    }
    return text;
}
