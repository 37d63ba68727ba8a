#pragma once
// Value records of the command-protocol client: each reply becomes one record, published by
// the printer manager and copied by the handler. A record whose `valid` is false holds its
// defaults only.
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace CComm {

// Purpose ("photo", "cad") -> three-position value -> available resolution.
using QualityMap = std::map<std::wstring, std::map<std::wstring, std::wstring>>;

struct PrinterInfo {
    bool valid { false };
    std::wstring manufacturer;
    std::wstring model;
    std::wstring serialNumber;
    std::wstring productSerialNumber;
    std::wstring firmwareVersion;
};

struct PrinterStatusInfo {
    bool valid { false };
    std::int32_t responseOk { 0 };
    std::int32_t printerState { 0 }; // 1 sleep, 2 idle, 3 ready, 8 interaction, else 0
    std::wstring installedOption;
    std::list<std::wstring> statusCodes;
};

struct PrinterInkInfo {
    bool valid { false };
    std::int32_t levelMBK { -1 };
    std::int32_t levelBK { -1 };
    std::int32_t levelY { -1 };
    std::int32_t levelM { -1 };
    std::int32_t levelC { -1 };
};

struct PrinterMediaInfo {
    PrinterMediaInfo() = default;
    PrinterMediaInfo(std::map<std::wstring, std::wstring> names, std::map<std::wstring, QualityMap> qualities)
        : valid(true), mediaNames(std::move(names)), mediaQualities(std::move(qualities)) { }
    bool valid { false };
    std::map<std::wstring, std::wstring> mediaNames;
    std::map<std::wstring, QualityMap> mediaQualities;
};

struct PrinterMediaSizesItem {
    std::wstring sizeId;
    std::wstring sizeName;
    std::int32_t width { 0 };  // 1/100 mm
    std::int32_t length { 0 }; // 1/100 mm
};

struct MediaSourceItem {
    std::wstring inputBin;
    std::wstring customPaperType;
    std::wstring mediaName;
    std::wstring paperSize;
    std::int32_t paperWidth { -1 };
    std::int32_t paperHeight { -1 };
    bool mediaDetected { false };
};

struct MediaSourceInfo {
    bool valid { false };
    std::vector<MediaSourceItem> sources;
    bool outputBinP1Present { false };
};

struct OutputTrayInfo {
    bool valid { false };
    bool autoAvailable { false };
    bool outputBinP2Available { false };
    bool outputBinP1Available { false };
};

struct PaperTypeInfo {
    std::wstring checksum;
    std::wstring id;
};

} // namespace CComm
