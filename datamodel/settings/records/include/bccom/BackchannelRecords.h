#pragma once
// The records that the data model and the back-channel library qelkpx2bccom exchange through
// BackchannelConnection and RemoteDelete. Both records belong to the data model; the
// back-channel library allocates only what hangs off the result (texts, arrays, their entries)
// and frees all of it in RemoteDelete.
//
// Fixed layouts, little-endian, pointers 64-bit; text is UTF-16 (char16_t) with a terminating
// zero. Where the records carried objects of one compiler's standard library, they carry plain
// C data here that both sides read the same way:
//   - the request's printer name is a BackchannelString, the wide-string object layout both
//     libraries share, owned by the data model;
//   - the finisher names (the printer's fold programs) are wide-string objects of the same
//     layout, each at the start of a BackchannelFinisherName of the back-channel library;
//   - a medium's attribute map (name -> sub-name -> value) is an ordered map of the standard
//     library, held by its head: both sides are built with the same standard library and the
//     same heap;
//   - the data model's private area of the result (bytes 592 to 799) is reserved bytes that
//     neither side uses; the data model keeps its own texts outside the record;
//   - the four bytes after the stamping status (804) carry exchangeFailure: an answer cut by
//     the time-out comes back as success (8), and only this field keeps the data model from
//     taking half a catalog without bins or status for the printer's configuration.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

extern "C" {

// A wide-string object of the layout both libraries share (32 bytes): 16 bytes holding either
// up to 7 UTF-16 units and the terminating zero in place or a pointer to a heap block of
// capacity + 1 units, then the length, then the capacity (below 8: the units are in place).
// All zero is the empty string.
struct BackchannelString {
    union {
        char16_t inPlace[8];
        char16_t* heap;
    } text;
    std::uint64_t length;
    std::uint64_t capacity;
};

struct BackchannelRequest {
    std::uint32_t dataFlags;      // which data to fetch
    std::uint32_t timeoutMs;      // time-out of the whole call
    std::uint32_t expectedModel;  // 0: any model
    std::uint32_t useTrux;        // command protocol
    std::uint32_t useZarn;        // outside client libraries; the data model never sets it
    std::uint32_t useVrt;         // controller RPC
    std::uint32_t httpOnly;       // accounting files over HTTP only
    std::uint32_t useFenz;        // web service
    std::uint32_t reserved;
    char16_t moduleDir[260];      // folder of the protocol and ping libraries
    char16_t vrtDllName[260];
    char16_t pingDllName[260];
    char16_t fenzDllName[260];
    char16_t ipv6Zone[4];         // out, written by the ping
    char16_t ipv4Address[16];     // out, written by the ping
    std::uint32_t languageCode;   // 17 en-US, 16 en-GB
    BackchannelString printerName; // the printer's queue name, owned by the data model
};

// One entry of the result's statusCodes: the category first, then the code.
struct BackchannelStatusItem {
    std::int32_t category;
    std::int32_t code;
};

// One finisher name, allocated alone with `new` by the back-channel library and owned by one
// slot of the result's finisherNames: the name's wide-string object first, so that the array
// reads as one of wide-string objects; then the fold program's legend-position code where the
// handler knows it (else 0).
struct BackchannelFinisherName {
    BackchannelString name;
    std::int32_t legendPosition;
    std::int32_t reserved;
};

} // extern "C"

// name -> (sub-name -> value); for the command-protocol printer purpose -> (three-position value
// -> available resolution). Ordered at both levels.
using BackchannelMediaAttributes = std::map<std::u16string, std::map<std::u16string, std::u16string>>;

extern "C" {

// One medium. A record is allocated alone with `new` by the back-channel library and owned by
// one array slot or one feeder; its attribute map and cut lengths belong to it. Destroying it
// (`delete`) frees the attribute map, each cut length and the cut-length array.
struct BackchannelMedia {
    // Zero numbers, empty texts, an empty attribute map, no cut lengths.
    BackchannelMedia() noexcept;
    BackchannelMedia(const BackchannelMedia& other);
    ~BackchannelMedia();
    // Copies texts (each cut to 127 units), numbers, the reserved word, the cut lengths (new
    // ints) and a deep copy of the attribute map; nothing for the record itself. Without memory
    // it throws std::bad_alloc and the record is as it was.
    BackchannelMedia& operator=(const BackchannelMedia& other);
    // Replaces the attribute map by a deep copy of `attributes`; nothing for the record's own map.
    void setAttributes(const BackchannelMediaAttributes& attributes);
    // Erases the attribute map's entries and frees its head: the clean-up of a record on the
    // stack. Afterwards the record reads as having no attributes.
    void DestroyAttributes();
    // The attribute map, empty when there is none.
    const BackchannelMediaAttributes& attributes() const;

    char16_t mediaTypeId[128];
    char16_t mediaTypeName[128];
    std::int32_t mediaTypeCode;
    std::int32_t mediaTypeVariant;
    std::int32_t reserved;
    std::int32_t mediaFlags;      // 0x1 foldable, 0x1000 TDT-able
    std::int32_t mediaSizeCode;
    char16_t mediaSizeId[128];
    char16_t mediaSizeName[128];
    std::int32_t mediaWidth;      // 1/100 mm
    std::int32_t mediaLength;     // 1/100 mm
    std::int32_t padding;
    BackchannelMediaAttributes* mediaAttributes; // the map's head; null after DestroyAttributes
    std::uint64_t mediaAttributesReserved;
    std::int32_t** standardCutLengths; // each 1/100 mm
    std::int32_t standardCutLengthCount;
    std::int32_t padding2;
};

struct BackchannelFeeder {
    std::int32_t feederKind;      // 1 roll, 2 cut sheet, 3 manual, 0 other
    std::int32_t feederVariant;
    std::int32_t mediaPresence;
    std::int32_t feederMode;
    std::int32_t feederValue16;
    std::int32_t feederValue20;
    std::int32_t feederNumber;
    std::int32_t padding;
    BackchannelMedia* loadedMedia;
};

struct BackchannelResult {
    char16_t printerAddress[128];
    // accounting block
    std::int32_t accountingAvailability;
    std::uint32_t accountingModifiedLow;
    std::uint32_t accountingModifiedHigh;
    std::int32_t padding1;
    char* accountingHeader;        // accountingHeaderLength bytes and a zero
    char* accountingConfiguration; // accountingConfigurationLength bytes and a zero
    std::uint32_t accountingHeaderLength;
    std::uint32_t accountingConfigurationLength;
    // finishing block
    std::int32_t finishingFlags[6];
    std::int32_t finisherKind;
    std::int32_t finisherModel;
    std::int32_t finisherValue;
    std::int32_t folderCapabilities[4]; // reserved by the frame, which passes it through
    std::int32_t padding2;
    BackchannelFinisherName** finisherNames;
    std::int32_t finisherNameCount;
    std::int32_t padding3;
    // default job settings
    std::int32_t jobSettingsValue;
    std::int32_t inboxStatus;
    // printer status block
    std::int32_t statusCode;
    std::uint8_t statusFlag;
    std::uint8_t padding4[3];
    std::int32_t printerState;
    std::int32_t padding5;
    BackchannelStatusItem** statusCodes;
    std::int32_t statusCodeCount;
    std::int32_t padding6;
    std::int32_t inkLevels[5];
    std::int32_t inkStates[5];
    // print-system block
    std::int32_t printerModel;
    char16_t controllerVersion[24];
    std::int32_t printSystemValue;
    std::int32_t printerMargins[4];
    std::int32_t printSystemMode;
    std::int32_t fontLicences[4];
    std::int32_t printSystemExtra;
    // feeder block: the handlers count the roll feeders in the low half of the header, the
    // cut-sheet feeders in its high half and the manual feeders in the value (the accessors
    // below)
    std::uint64_t feedersHeader;
    std::int32_t feedersValue;
    std::int32_t padding7;
    BackchannelFeeder** feeders;
    std::int32_t feederCount;
    std::int32_t padding8;
    // media catalog
    BackchannelMedia** mediaCatalog;
    std::int32_t mediaCount;
    std::int32_t padding9;
    std::uint8_t dataModelReserved[208];
    std::int32_t stampingStatus;   // left alone by the data model's start values and RemoteDelete
    std::int32_t exchangeFailure; // why a failed call failed: BACKCHANNEL_FAILURE_*, 0 when unknown
};

// Result code of BackchannelConnection: success.
#define BACKCHANNEL_SUCCESS 8
// Bad arguments (an empty host among them).
#define BACKCHANNEL_BAD_ARGUMENTS 6
// The call's time-out passed before the printer answered.
#define BACKCHANNEL_TIMEOUT 7

// Reasons of a failed call beside its result code (exchangeFailure): nobody answered (refused,
// unreachable, timed out); the printer answered, but its answer could not be read (cut, reset
// mid-answer, malformed, too large).
#define BACKCHANNEL_FAILURE_NO_ANSWER 1
#define BACKCHANNEL_FAILURE_UNREADABLE_ANSWER 2
// Beside success (8): the call's time-out cut the answer while the media catalog was being read.
// The paper types read so far are handed over; the bins, the printer status and what follows them
// are missing, so the answer is no picture of the printer.
#define BACKCHANNEL_FAILURE_CUT_BY_TIMEOUT 3

typedef std::int32_t (*BackchannelConnectionFunction)(char16_t* host, BackchannelRequest* request,
    BackchannelResult* result);
typedef void (*RemoteDeleteFunction)(BackchannelResult* result);

} // extern "C"

static_assert(sizeof(BackchannelString) == 32);
static_assert(offsetof(BackchannelString, length) == 16);
static_assert(offsetof(BackchannelString, capacity) == 24);
static_assert(sizeof(BackchannelRequest) == 2192);
static_assert(offsetof(BackchannelRequest, timeoutMs) == 4);
static_assert(offsetof(BackchannelRequest, expectedModel) == 8);
static_assert(offsetof(BackchannelRequest, useTrux) == 12);
static_assert(offsetof(BackchannelRequest, useZarn) == 16);
static_assert(offsetof(BackchannelRequest, useVrt) == 20);
static_assert(offsetof(BackchannelRequest, httpOnly) == 24);
static_assert(offsetof(BackchannelRequest, useFenz) == 28);
static_assert(offsetof(BackchannelRequest, moduleDir) == 36);
static_assert(offsetof(BackchannelRequest, vrtDllName) == 556);
static_assert(offsetof(BackchannelRequest, pingDllName) == 1076);
static_assert(offsetof(BackchannelRequest, fenzDllName) == 1596);
static_assert(offsetof(BackchannelRequest, ipv6Zone) == 2116);
static_assert(offsetof(BackchannelRequest, ipv4Address) == 2124);
static_assert(offsetof(BackchannelRequest, languageCode) == 2156);
static_assert(offsetof(BackchannelRequest, printerName) == 2160);

static_assert(sizeof(BackchannelStatusItem) == 8);
static_assert(sizeof(BackchannelFinisherName) == 40);
static_assert(offsetof(BackchannelFinisherName, name) == 0);
static_assert(offsetof(BackchannelFinisherName, legendPosition) == 32);
static_assert(std::is_standard_layout_v<BackchannelMedia>);
static_assert(sizeof(BackchannelMedia) == 1088);
static_assert(offsetof(BackchannelMedia, mediaTypeName) == 256);
static_assert(offsetof(BackchannelMedia, mediaTypeCode) == 512);
static_assert(offsetof(BackchannelMedia, mediaFlags) == 524);
static_assert(offsetof(BackchannelMedia, mediaSizeCode) == 528);
static_assert(offsetof(BackchannelMedia, mediaSizeId) == 532);
static_assert(offsetof(BackchannelMedia, mediaSizeName) == 788);
static_assert(offsetof(BackchannelMedia, mediaWidth) == 1044);
static_assert(offsetof(BackchannelMedia, mediaLength) == 1048);
static_assert(offsetof(BackchannelMedia, mediaAttributes) == 1056);
static_assert(offsetof(BackchannelMedia, standardCutLengths) == 1072);
static_assert(offsetof(BackchannelMedia, standardCutLengthCount) == 1080);
static_assert(sizeof(BackchannelFeeder) == 40);
static_assert(offsetof(BackchannelFeeder, feederNumber) == 24);
static_assert(offsetof(BackchannelFeeder, loadedMedia) == 32);

static_assert(sizeof(BackchannelResult) == 808);
static_assert(offsetof(BackchannelResult, accountingAvailability) == 256);
static_assert(offsetof(BackchannelResult, accountingModifiedHigh) == 264);
static_assert(offsetof(BackchannelResult, accountingHeader) == 272);
static_assert(offsetof(BackchannelResult, accountingConfiguration) == 280);
static_assert(offsetof(BackchannelResult, accountingHeaderLength) == 288);
static_assert(offsetof(BackchannelResult, accountingConfigurationLength) == 292);
static_assert(offsetof(BackchannelResult, finishingFlags) == 296);
static_assert(offsetof(BackchannelResult, finisherKind) == 320);
static_assert(offsetof(BackchannelResult, finisherModel) == 324);
static_assert(offsetof(BackchannelResult, finisherValue) == 328);
static_assert(offsetof(BackchannelResult, folderCapabilities) == 332);
static_assert(offsetof(BackchannelResult, finisherNames) == 352);
static_assert(offsetof(BackchannelResult, finisherNameCount) == 360);
static_assert(offsetof(BackchannelResult, jobSettingsValue) == 368);
static_assert(offsetof(BackchannelResult, inboxStatus) == 372);
static_assert(offsetof(BackchannelResult, statusCode) == 376);
static_assert(offsetof(BackchannelResult, statusFlag) == 380);
static_assert(offsetof(BackchannelResult, printerState) == 384);
static_assert(offsetof(BackchannelResult, statusCodes) == 392);
static_assert(offsetof(BackchannelResult, statusCodeCount) == 400);
static_assert(offsetof(BackchannelStatusItem, code) == 4);
static_assert(offsetof(BackchannelResult, inkLevels) == 408);
static_assert(offsetof(BackchannelResult, inkStates) == 428);
static_assert(offsetof(BackchannelResult, printerModel) == 448);
static_assert(offsetof(BackchannelResult, controllerVersion) == 452);
static_assert(offsetof(BackchannelResult, printSystemValue) == 500);
static_assert(offsetof(BackchannelResult, printerMargins) == 504);
static_assert(offsetof(BackchannelResult, printSystemMode) == 520);
static_assert(offsetof(BackchannelResult, fontLicences) == 524);
static_assert(offsetof(BackchannelResult, printSystemExtra) == 540);
static_assert(offsetof(BackchannelResult, feedersHeader) == 544);
static_assert(offsetof(BackchannelResult, feedersValue) == 552);
static_assert(offsetof(BackchannelResult, feeders) == 560);
static_assert(offsetof(BackchannelResult, feederCount) == 568);
static_assert(offsetof(BackchannelResult, mediaCatalog) == 576);
static_assert(offsetof(BackchannelResult, mediaCount) == 584);
static_assert(offsetof(BackchannelResult, dataModelReserved) == 592);
static_assert(offsetof(BackchannelResult, stampingStatus) == 800);

// The start values of every field of the result except the stamping status and the reserved
// area; the data model writes them into a new record and RemoteDelete after freeing.
inline void SetBackchannelResultDefaults(BackchannelResult* result)
{
    for (char16_t& c : result->printerAddress)
        c = 0;
    result->accountingAvailability = 0;
    result->accountingModifiedLow = 0;
    result->accountingModifiedHigh = 0;
    result->accountingHeader = nullptr;
    result->accountingConfiguration = nullptr;
    result->accountingHeaderLength = 0;
    result->accountingConfigurationLength = 0;
    for (std::int32_t& flag : result->finishingFlags)
        flag = 0;
    result->finisherKind = 0;
    result->finisherModel = 0;
    result->finisherValue = -1;
    for (std::int32_t& value : result->folderCapabilities)
        value = 0;
    result->finisherNames = nullptr;
    result->finisherNameCount = 0;
    result->jobSettingsValue = 2;
    result->inboxStatus = 3;
    result->statusCode = 0;
    result->statusFlag = 0;
    result->printerState = 0;
    result->statusCodes = nullptr;
    result->statusCodeCount = 0;
    for (std::int32_t& level : result->inkLevels)
        level = 0xffff;
    for (std::int32_t& state : result->inkStates)
        state = -1;
    result->printerModel = 0;
    static const char16_t unknown[] = u"Unknown";
    for (std::size_t i = 0; i < 24; ++i)
        result->controllerVersion[i] = i < sizeof(unknown) / sizeof(unknown[0]) ? unknown[i] : 0;
    result->printSystemValue = 0xffff;
    for (std::int32_t& margin : result->printerMargins)
        margin = -1;
    result->printSystemMode = 0;
    for (std::int32_t& licence : result->fontLicences)
        licence = -1;
    result->printSystemExtra = -1;
    result->feedersHeader = 0;
    result->feedersValue = 0;
    result->feeders = nullptr;
    result->feederCount = 0;
    result->mediaCatalog = nullptr;
    result->mediaCount = 0;
    result->exchangeFailure = 0;
}

// The printer name's units, or nullopt for an object whose fields do not agree (a length past
// its capacity, more than 7 units in place, a heap capacity without a block).
inline std::optional<std::u16string_view> BackchannelStringView(const BackchannelString& string)
{
    if (string.capacity < 8) {
        if (string.length > 7)
            return std::nullopt;
        return std::u16string_view(string.text.inPlace, string.length);
    }
    if (string.length > string.capacity || !string.text.heap)
        return std::nullopt;
    return std::u16string_view(string.text.heap, string.length);
}

// Frees a heap block and leaves the empty string in place.
inline void ClearBackchannelString(BackchannelString& string) noexcept
{
    if (string.capacity >= 8)
        delete[] string.text.heap;
    string.text = {};
    string.length = 0;
    string.capacity = 7;
}

// Makes `string` hold `units`: in place up to 7 units, else in a new heap block of exactly that
// capacity. false without memory; the string is then empty.
inline bool AssignBackchannelString(BackchannelString& string, std::u16string_view units) noexcept
{
    ClearBackchannelString(string);
    if (units.size() <= 7) {
        units.copy(string.text.inPlace, units.size());
        string.length = units.size();
        return true;
    }
    char16_t* block = new (std::nothrow) char16_t[units.size() + 1];
    if (!block)
        return false;
    units.copy(block, units.size());
    block[units.size()] = u'\0';
    string.text.heap = block;
    string.length = units.size();
    string.capacity = units.size();
    return true;
}

// A new finisher name holding `units`; null without memory.
inline BackchannelFinisherName* NewBackchannelFinisherName(
    std::u16string_view units, std::int32_t legendPosition) noexcept
{
    auto* entry = new (std::nothrow) BackchannelFinisherName {};
    if (!entry)
        return nullptr;
    entry->name.capacity = 7;
    entry->legendPosition = legendPosition;
    if (!AssignBackchannelString(entry->name, units)) {
        delete entry;
        return nullptr;
    }
    return entry;
}

// Empties the name, frees its block and deletes the entry (null: nothing).
inline void DeleteBackchannelFinisherName(BackchannelFinisherName* entry) noexcept
{
    if (!entry)
        return;
    ClearBackchannelString(entry->name);
    delete entry;
}

// The feeders block as handed to a handler's feeders operation.
inline std::int32_t* FeedersBlock(BackchannelResult& result)
{
    return reinterpret_cast<std::int32_t*>(&result.feedersHeader);
}

// The feeder counts of the feeders block.
inline std::int32_t RollFeederCount(const BackchannelResult& result)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(result.feedersHeader));
}
inline std::int32_t SheetFeederCount(const BackchannelResult& result)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(result.feedersHeader >> 32));
}
inline void SetFeederCounts(BackchannelResult& result, std::int32_t roll, std::int32_t sheet, std::int32_t manual)
{
    result.feedersHeader
        = static_cast<std::uint64_t>(static_cast<std::uint32_t>(sheet)) << 32 | static_cast<std::uint32_t>(roll);
    result.feedersValue = manual;
}

namespace bccom_detail {
inline void CopyMediaText(char16_t (&target)[128], const char16_t (&source)[128])
{
    std::size_t length = 0;
    while (length < 127 && source[length])
        ++length;
    for (std::size_t i = 0; i < 128; ++i)
        target[i] = i < length ? source[i] : u'\0';
}

inline void FreeCutLengths(std::int32_t** lengths, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i)
        delete lengths[i];
    delete[] lengths;
}
} // namespace bccom_detail

inline BackchannelMedia::BackchannelMedia() noexcept
    : mediaTypeId {}
    , mediaTypeName {}
    , mediaTypeCode(0)
    , mediaTypeVariant(0)
    , reserved(0)
    , mediaFlags(0)
    , mediaSizeCode(0)
    , mediaSizeId {}
    , mediaSizeName {}
    , mediaWidth(0)
    , mediaLength(0)
    , padding(0)
    , mediaAttributes(new (std::nothrow) BackchannelMediaAttributes())
    , mediaAttributesReserved(0)
    , standardCutLengths(nullptr)
    , standardCutLengthCount(0)
    , padding2(0)
{
}

inline BackchannelMedia::BackchannelMedia(const BackchannelMedia& other) : BackchannelMedia() { *this = other; }

inline BackchannelMedia::~BackchannelMedia()
{
    DestroyAttributes();
    bccom_detail::FreeCutLengths(standardCutLengths, standardCutLengthCount);
}

inline BackchannelMedia& BackchannelMedia::operator=(const BackchannelMedia& other)
{
    if (&other == this)
        return *this;
    // Every copy is made before the record changes, so that a failure leaves it as it was.
    auto* map = new BackchannelMediaAttributes(other.attributes());
    std::int32_t** lengths = nullptr;
    std::int32_t made = 0;
    try {
        if (other.standardCutLengthCount > 0) {
            lengths = new std::int32_t* [static_cast<std::size_t>(other.standardCutLengthCount)] {};
            for (; made < other.standardCutLengthCount; ++made)
                lengths[made] = new std::int32_t(*other.standardCutLengths[made]);
        }
    } catch (...) {
        bccom_detail::FreeCutLengths(lengths, made);
        delete map;
        throw;
    }
    bccom_detail::CopyMediaText(mediaTypeId, other.mediaTypeId);
    bccom_detail::CopyMediaText(mediaTypeName, other.mediaTypeName);
    bccom_detail::CopyMediaText(mediaSizeId, other.mediaSizeId);
    bccom_detail::CopyMediaText(mediaSizeName, other.mediaSizeName);
    mediaTypeCode = other.mediaTypeCode;
    mediaTypeVariant = other.mediaTypeVariant;
    reserved = other.reserved;
    mediaFlags = other.mediaFlags;
    mediaSizeCode = other.mediaSizeCode;
    mediaWidth = other.mediaWidth;
    mediaLength = other.mediaLength;
    bccom_detail::FreeCutLengths(standardCutLengths, standardCutLengthCount);
    standardCutLengths = lengths;
    standardCutLengthCount = lengths ? other.standardCutLengthCount : 0;
    DestroyAttributes();
    mediaAttributes = map;
    return *this;
}

inline void BackchannelMedia::setAttributes(const BackchannelMediaAttributes& attributes)
{
    if (&attributes == mediaAttributes)
        return;
    auto* map = new BackchannelMediaAttributes(attributes);
    DestroyAttributes();
    mediaAttributes = map;
}

inline void BackchannelMedia::DestroyAttributes()
{
    if (mediaAttributes)
        mediaAttributes->clear();
    delete mediaAttributes;
    mediaAttributes = nullptr;
}

inline const BackchannelMediaAttributes& BackchannelMedia::attributes() const
{
    static const BackchannelMediaAttributes none;
    return mediaAttributes ? *mediaAttributes : none;
}

// A medium the back-channel library allocated (new); null is allowed.
inline void DestroyBackchannelMedia(BackchannelMedia* media) { delete media; }

// What RemoteDelete does: frees everything the back-channel library allocated in the result
// (texts with free, arrays and their entries with delete) and writes the start values.
inline void FreeBackchannelResult(BackchannelResult* result)
{
    std::free(result->accountingConfiguration);
    std::free(result->accountingHeader);
    for (std::int32_t i = 0; i < result->mediaCount; ++i)
        DestroyBackchannelMedia(result->mediaCatalog[i]);
    delete[] result->mediaCatalog;
    for (std::int32_t i = 0; i < result->feederCount; ++i) {
        DestroyBackchannelMedia(result->feeders[i]->loadedMedia);
        delete result->feeders[i];
    }
    delete[] result->feeders;
    for (std::int32_t i = 0; i < result->statusCodeCount; ++i)
        delete result->statusCodes[i];
    delete[] result->statusCodes;
    for (std::int32_t i = 0; i < result->finisherNameCount; ++i)
        DeleteBackchannelFinisherName(result->finisherNames[i]);
    delete[] result->finisherNames;
    SetBackchannelResultDefaults(result);
}
