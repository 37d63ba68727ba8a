#pragma once
// What the host said about the target (start-up record) and the current section (settings,
// language and its parameters, colour mode, pens, pixel translation table).
#include "kernel/include/QzLanguages.h"
#include "kernel/include/QzPdlApi.h"

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

class QzPdlMemoryManager;

namespace qz {

// A block of `count` objects of `size` bytes from partition `kind` of `memory`, or from the global
// heap without a manager; std::bad_alloc when the partition refuses it.
void* allocateBlock(QzPdlMemoryManager* memory, int kind, size_t count, size_t size);
void freeBlock(QzPdlMemoryManager* memory, int kind, void* block) noexcept;

// The standard containers over one partition of the kernel's memory manager. The partition goes
// with the contents when a container is assigned or swapped, so each block returns to where it
// came from.
template <class T>
class PartitionAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    PartitionAllocator() = default;
    PartitionAllocator(QzPdlMemoryManager* memory, int kind) : m_memory(memory), m_kind(kind) { }
    template <class U>
    PartitionAllocator(const PartitionAllocator<U>& other) : m_memory(other.memory()), m_kind(other.kind())
    {
    }

    T* allocate(size_t n) { return static_cast<T*>(allocateBlock(m_memory, m_kind, n, sizeof(T))); }
    void deallocate(T* block, size_t) noexcept { freeBlock(m_memory, m_kind, block); }
    QzPdlMemoryManager* memory() const { return m_memory; }
    int kind() const { return m_kind; }

    template <class U>
    bool operator==(const PartitionAllocator<U>& other) const
    {
        return m_memory == other.memory() && m_kind == other.kind();
    }

private:
    QzPdlMemoryManager* m_memory { nullptr };
    int m_kind { 0 };
};

template <class T>
struct PartitionDeleter {
    QzPdlMemoryManager* memory { nullptr };
    int kind { 0 };
    void operator()(T* object) const noexcept
    {
        object->~T();
        freeBlock(memory, kind, object);
    }
};

// One object in a partition; freed back to it.
template <class T>
using PartitionPtr = std::unique_ptr<T, PartitionDeleter<T>>;

template <class T>
PartitionPtr<T> makeInPartition(QzPdlMemoryManager* memory, int kind)
{
    static_assert(std::is_nothrow_default_constructible_v<T>);
    return PartitionPtr<T>(new (allocateBlock(memory, kind, 1, sizeof(T))) T(), PartitionDeleter<T> { memory, kind });
}

using PartitionBytes = std::vector<uint8_t, PartitionAllocator<uint8_t>>;

} // namespace qz

// One plane's dithering matrix as the front-ends read it: width, height, the level table,
// the cell coordinates (width x height pairs of u16 row, u16 column) and the number of levels.
struct QzDitherDescriptor {
    uint16_t width { 0 };
    uint16_t height { 0 };
    uint8_t levelTable[510] {};
    const void* coordinates { nullptr };
    uint16_t levels { 0 };
};
static_assert(offsetof(QzDitherDescriptor, coordinates) == 520);
static_assert(offsetof(QzDitherDescriptor, levels) == 528);

class QzPdlSectionContext {
public:
    QzPdlSectionContext();
    QzPdlSectionContext(const QzPdlSectionContext&) = delete;
    QzPdlSectionContext& operator=(const QzPdlSectionContext&) = delete;

    // The memory manager the tables come from: the kernel partition, and its default kind for the
    // copies of the host's dithering tables. The tables held so far go back to the previous
    // manager (the global heap before the first). Null: the global heap.
    void setMemory(QzPdlMemoryManager* memory);
    void reset();
    void applySettings(const tagQZ_PDL_SETTINGS& settings);
    void applyStartup(const tagQZ_PDL_INITIALIZATION& init);
    void selectLanguage(tagQZ_PDL_EMULATION emulation, const QZ_PDL_SECTION_CONTEXT& context,
        const SECTION_CONTEXT_EXTENSIONS& extensions);

    int32_t languageCode() const { return m_language; }
    bool randomAccess() const { return m_randomAccess; }
    const char* sectionName() const { return m_sectionName; }
    int32_t colorMode() const { return m_colorMode; }
    int32_t plotRenderMode() const { return m_plotRenderMode; }
    int32_t inputTray() const { return m_inputTray; }
    uint16_t resolutionX() const { return m_resX; }
    uint16_t resolutionY() const { return m_resY; }
    int32_t maximumPlotLength() const { return m_maxPlotLength; }
    int16_t ditheringMethod() const { return m_ditheringMethod; }
    int16_t ditheringMethodCount() const { return static_cast<int16_t>(m_methodCount); }
    int32_t halftoneMethodClass() const;
    const qz::PartitionBytes& pixelTranslation() const { return m_pixelTranslation; }
    const QZ_PEN* pens() const { return m_hostPens ? m_hostPens : m_ownPens.data(); }
    bool usesHostPens() const { return m_hostPens != nullptr; }
    int32_t colorCapability() const { return m_colorCapability; }
    const std::string& storagePath() const { return m_storagePath; }
    const QZ_HP2_PARAMS& hp2() const { return m_hp2; }
    const QZ_HP_PARAMS& hp() const { return m_hp; }
    const QZ_CC_PARAMS& cc() const { return m_cc; }
    const QZ_TEXT_PARAMS& text() const { return m_text; }
    const QZ_ASCII_PARAMS& ascii() const { return m_ascii; }
    const QZ_CALS_PARAMS& cals() const { return m_cals; }
    const QZ_TIFF_PARAMS& tiff() const { return m_tiff; }
    const QZ_DWF_PARAMS& dwf() const { return m_dwf; }
    int32_t processRasterDithering() const { return m_processRasterDithering; }
    int32_t reversePageOrder() const { return m_reversePageOrder; }
    // 1 when colour plots are rendered in monochrome on this target.
    int32_t monochromeRendering() const
    {
        return ((m_plotRenderMode == 2 && m_colorCapability != 0)
                   || (m_plotRenderMode == 0 && m_colorCapability != 0 && m_colorMode == 0))
            ? 1
            : 0;
    }
    int32_t kanjiStandard() const;
    // The selected method's descriptors by cell (0 mono; 1-3 C, M, Y of three inks; 4-7 C, M, Y, K
    // of four inks); null entries for planes the method has none for. False without a method.
    bool ditheringCells(const QzDitherDescriptor* (&cells)[8]) const;
    // The same for method `method` of the start-up tables (1 to ditheringMethodCount() - 1),
    // whether selected or not, and whether it uses one matrix for all planes.
    bool methodCells(int16_t method, const QzDitherDescriptor* (&cells)[8], bool& sameMatrix) const;
    const uint8_t* inkTable() const { return m_inkTable; }
    int16_t patternSetCount() const { return int16_t(m_patternSets.size() / 40); }
    const QZ_PATTERN* currentPatternSet() const { return m_currentPatternSet; }
    bool ditheringMethodUsesSameMatrix() const;
    // Page limits (first, second) by language.
    void pageLimits(float& first, float& second) const;
    int32_t origin() const;
    int32_t penPriority() const;
    bool sp0TypeIsZero() const;

    // Start-up limits and the budget's results.
    int32_t maxImageWidthWithRotation() const { return m_maxImageWidthWithRotation; }
    int32_t maxStripWidth() const { return m_maxStripWidth; }
    int32_t minSortingBufferSize() const { return m_minSortingBuffer; }
    int32_t displayListBufferSize() const { return m_dlBufferSize; }
    int32_t polygonCapacity() const { return m_polygonCapacity; }
    int32_t polygonBufferBytes() const { return m_polygonBytes; }
    void setBudget(int32_t dlBufferSize, int32_t polygonCapacity, int32_t polygonBytes, int32_t rasterizerMemory);

private:
    struct Method {
        int32_t useSame { 0 };
        int32_t halftoneMethodClass { 0 };
        qz::PartitionPtr<QzDitherDescriptor> cells[8];
        qz::PartitionBytes coordinates[8]; // the copies of the host's, when its tables are not permanent
    };
    using MethodTable = std::vector<Method, qz::PartitionAllocator<Method>>;
    using PatternTable = std::vector<QZ_PATTERN, qz::PartitionAllocator<QZ_PATTERN>>;
    // Copied; a record missing or refused; a copy of the host's tables refused.
    enum class CopyResult { Copied, RecordsRefused, TablesRefused };
    CopyResult copyMethod(const QZ_DITHERING_METHOD& in, bool permanent, Method& out);
    template <class T>
    qz::PartitionAllocator<T> kernelBlocks() const;
    // Gives the start-up tables and the pixel translation copy back to their partitions.
    void releaseTables();

    int32_t m_language { qz::kNone };
    char m_sectionName[260] {};
    bool m_randomAccess { false };
    int32_t m_colorMode { 0 };
    int32_t m_plotRenderMode { 0 };
    int32_t m_inputTray { -1 };
    uint16_t m_resX { 0 }, m_resY { 0 };
    float m_genericLimits[2] { 354330.0f, 354330.0f };
    int32_t m_maxPlotLength { 0x80000 };
    int16_t m_ditheringMethod { 0 };
    QzPdlMemoryManager* m_memory { nullptr };
    qz::PartitionBytes m_pixelTranslation;
    std::vector<QZ_PEN> m_ownPens;
    const QZ_PEN* m_hostPens { nullptr };
    int32_t m_processRasterDithering { 1 };
    int32_t m_reversePageOrder { 0 };
    QZ_HP2_PARAMS m_hp2 {};
    QZ_HP_PARAMS m_hp {};
    QZ_CC_PARAMS m_cc {};
    QZ_CALS_PARAMS m_cals {};
    QZ_TIFF_PARAMS m_tiff {};
    QZ_ASCII_PARAMS m_ascii {};
    QZ_TEXT_PARAMS m_text {};
    std::string m_fontPath;
    QZ_DWF_PARAMS m_dwf {};
    std::string m_dwfDir;
    int32_t m_maxStripWidth { 23622 }, m_maxStripHeight { 355 }, m_minSortingBuffer { 0 };
    int32_t m_maxImageWidthWithRotation { 35000 };
    int32_t m_polygonCapacity { 0 }, m_polygonBytes { 0 }, m_rasterizerMemory { 0 }, m_dlBufferSize { 32768 };
    // Entry 0 (none) is never read: without a table from a start-up record the table is empty and
    // the count 1; a refused table leaves the count 0.
    MethodTable m_methods;
    size_t m_methodCount { 1 };
    const uint8_t* m_inkTable { nullptr };
    qz::PartitionBytes m_ownedInks; // the identity, or the copy of the host's
    PatternTable m_patternSets;
    const QZ_PATTERN* m_currentPatternSet { nullptr };
    int32_t m_colorCapability { 0 };
    std::string m_storagePath;
};
