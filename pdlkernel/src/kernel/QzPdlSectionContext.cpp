#include "kernel/QzPdlSectionContext.h"

#include "kernel/KernelMessages.h"
#include "kernel/QzPdlMemoryManager.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>

namespace {
// The ink table of a target whose host gives none: the identity mapping and the rate 100.
constexpr std::array<uint8_t, 257> kIdentityInks = [] {
    std::array<uint8_t, 257> table {};
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = uint8_t(i);
    table[256] = 100;
    return table;
}();

QZ_PEN defaultPen()
{
    QZ_PEN pen {};
    pen.width = 0.35f;
    pen.colorMode = 2;
    const uint16_t mono = 15;
    std::memcpy(pen.colorData, &mono, sizeof mono);
    return pen;
}
} // namespace

void* qz::allocateBlock(QzPdlMemoryManager* memory, int kind, size_t count, size_t size)
{
    // A partition hands out blocks below 2 GB.
    if (size == 0 || count > size_t(INT32_MAX) / size)
        throw std::bad_alloc();
    const size_t bytes = std::max<size_t>(count * size, 1);
    if (!memory)
        return ::operator new(bytes);
    void* block = memory->allocate(kind, int32_t(bytes));
    if (!block)
        throw std::bad_alloc();
    return block;
}

void qz::freeBlock(QzPdlMemoryManager* memory, int kind, void* block) noexcept
{
    if (!block)
        return;
    if (memory)
        memory->free(kind, block);
    else
        ::operator delete(block);
}

QzPdlSectionContext::QzPdlSectionContext() : m_ownPens(1000, defaultPen()) { reset(); }

void QzPdlSectionContext::setMemory(QzPdlMemoryManager* memory)
{
    // The tables held so far are freed with the allocators they came from.
    m_memory = memory;
    releaseTables();
}

template <class T>
qz::PartitionAllocator<T> QzPdlSectionContext::kernelBlocks() const
{
    return qz::PartitionAllocator<T>(m_memory, qz::kKernel);
}

void QzPdlSectionContext::releaseTables()
{
    m_pixelTranslation = qz::PartitionBytes(kernelBlocks<uint8_t>());
    m_methods = MethodTable(kernelBlocks<Method>());
    m_methodCount = 1;
    m_ownedInks = qz::PartitionBytes(kernelBlocks<uint8_t>());
    m_inkTable = nullptr;
    m_patternSets = PatternTable(kernelBlocks<QZ_PATTERN>());
    m_currentPatternSet = nullptr;
}

void QzPdlSectionContext::reset()
{
    m_inputTray = -1;
    m_genericLimits[0] = m_genericLimits[1] = 354330.0f;
    m_sectionName[0] = '\0';
    m_randomAccess = false;
    m_colorMode = 0;
    m_resX = m_resY = 0;
    m_maxPlotLength = 0x80000;
    m_ditheringMethod = 0;
    m_pixelTranslation = qz::PartitionBytes(kernelBlocks<uint8_t>());
    std::fill(m_ownPens.begin(), m_ownPens.end(), defaultPen());
    m_hostPens = nullptr;
    m_processRasterDithering = 1;
    m_reversePageOrder = 0;
    m_currentPatternSet = nullptr; // a section's set does not carry into the next one
    m_language = qz::kNone;
    m_hp2 = QZ_HP2_PARAMS {};
    m_hp2.default_limits_x = m_hp2.default_limits_y = 354330;
    m_hp2.sp0_type = 1, m_hp2.pen_priority = 1, m_hp2.ps_type = 1, m_hp2.emulation_level = 12;
    m_hp = QZ_HP_PARAMS {};
    m_hp.origin = 4, m_hp.default_limits_x = m_hp.default_limits_y = 354330, m_hp.merge = 1;
    m_cc = QZ_CC_PARAMS {};
    m_cc.default_limits_x = m_cc.default_limits_y = 354330;
    m_cc.synchro_character = 2, m_cc.synchro_type = 1, m_cc.end_of_message = 3, m_cc.step = 2032, m_cc.pen_priority = 1;
    m_cals = QZ_CALS_PARAMS {};
    m_tiff = QZ_TIFF_PARAMS { 1, 0 };
    m_ascii = QZ_ASCII_PARAMS { 8, 10, 1, 1, 0.25f, 0, 0, 0, 0, 354330, 354330 };
    m_text = QZ_TEXT_PARAMS {};
    m_text.default_limits_x = m_text.default_limits_y = 354330;
    m_text.line_wrap = 1, m_text.tab_size = 8, m_text.eol_type = 1, m_text.pen_width = 0.25f, m_text.merge_mode = 1;
    m_text.font_size = 10, m_text.font_type = 3;
    m_fontPath.clear();
    m_dwf = QZ_DWF_PARAMS {};
    m_dwfDir.clear();
}

void QzPdlSectionContext::applySettings(const tagQZ_PDL_SETTINGS& s)
{
    reset();
    if (s.is_random_access == 1) {
        m_randomAccess = true;
        std::memcpy(m_sectionName, s.section_name, 259);
        m_sectionName[259] = '\0';
    }
    m_resX = static_cast<uint16_t>(s.resolution_x & 0xFFFF);
    m_resY = static_cast<uint16_t>(s.resolution_y & 0xFFFF);
    m_inputTray = s.inputtray;
    const int32_t l = s.maximumPlotLength;
    m_maxPlotLength = (l == 0x80000 || l == 0x100000 || l == 0x200000 || l == 0x400000) ? l : 0x80000;
}

void QzPdlSectionContext::applyStartup(const tagQZ_PDL_INITIALIZATION& init)
{
    releaseTables(); // a later record replaces the tables of an earlier one
    m_colorCapability = (init.colorModeSupported >= 0 && init.colorModeSupported <= 4) ? init.colorModeSupported : 0;
    m_maxStripWidth = init.max_strip_width;
    m_maxStripHeight = init.max_strip_height;
    m_minSortingBuffer = init.min_sorting_buffer_size;
    m_maxImageWidthWithRotation = init.max_image_width_with_rotation;
    m_storagePath = init.dl_storage_path ? init.dl_storage_path : "";
    // Ink table: the host's, read in place when its tables are permanent and copied otherwise, or
    // the identity.
    const bool permanent = init.dithering_permanent_data != 0;
    if (init.inks_generation_infos && permanent) {
        m_inkTable = init.inks_generation_infos;
    } else {
        const uint8_t* source = init.inks_generation_infos ? init.inks_generation_infos : kIdentityInks.data();
        try {
            m_ownedInks.assign(source, source + kIdentityInks.size());
            m_inkTable = m_ownedInks.data();
        } catch (const std::bad_alloc&) {
            // The host's table may not outlive the call: the identity serves instead.
            m_ownedInks = qz::PartitionBytes(kernelBlocks<uint8_t>());
            m_inkTable = kIdentityInks.data();
            qz::message(0, "QZ_PDL: malloc failed for UCR/GCR information");
        }
    }
    const int count = std::max<int>(init.dithering_max_methods, 0);
    try {
        m_methods.resize(size_t(count) + 1);
        m_methodCount = m_methods.size();
    } catch (const std::bad_alloc&) {
        m_methodCount = 0;
        qz::message(0, "QZ_PDL: malloc failed for dithering array");
    }
    for (int i = 0; i < count && init.dithering_method_info && m_methodCount > 0; ++i) {
        Method& m = m_methods[size_t(i) + 1];
        const CopyResult r = copyMethod(init.dithering_method_info[i], permanent, m);
        if (r != CopyResult::Copied) {
            m = Method {};
            qz::message(0,
                r == CopyResult::TablesRefused ? "QZ_PDL: Allocation of dithering information structures failed !"
                                               : "QZ_PDL: Allocation dithering information structures failed !");
        }
    }
    if (init.pattern_sets_number > 0 && init.pattern_sets) {
        try {
            m_patternSets.reserve(size_t(init.pattern_sets_number) * 40);
            for (int set = 0; set < init.pattern_sets_number; ++set)
                for (int k = 0; k < 40; ++k) {
                    const QZ_PATTERN* p = init.pattern_sets[set][k];
                    m_patternSets.push_back(p ? *p : QZ_PATTERN {});
                }
        } catch (const std::bad_alloc&) {
            m_patternSets = PatternTable(kernelBlocks<QZ_PATTERN>());
            qz::message(0, "QZ_PDL: malloc failed for pattern array");
        }
    }
}

QzPdlSectionContext::CopyResult QzPdlSectionContext::copyMethod(
    const QZ_DITHERING_METHOD& in, bool permanent, Method& out)
{
    out.useSame = in.useSameDitheringInfoForAllPlanes;
    out.halftoneMethodClass = in.halftoneMethodClass;
    // The infos a method needs for the target's colour capability.
    const QZ_DITHERING_INFO* infos[8] = { in.monoDitheringInfo, in.cyanDitheringInfoInCMY, in.magentaDitheringInfoInCMY,
        in.yellowDitheringInfoInCMY, in.cyanDitheringInfo, in.magentaDitheringInfo, in.yellowDitheringInfo,
        in.blackDitheringInfo };
    bool needed[8] = { true, false, false, false, false, false, false, false };
    // The copies of the host's tables are charged to the memory the display list would otherwise
    // have.
    const int copyKind = m_memory ? m_memory->defaultKind() : qz::kKernel;
    if (m_colorCapability != 0) {
        needed[1] = needed[7] = true;
        if (!in.useSameDitheringInfoForAllPlanes)
            needed[2] = needed[3] = needed[4] = needed[5] = needed[6] = true;
    }
    for (int k = 0; k < 8; ++k) {
        if (!needed[k])
            continue;
        const QZ_DITHERING_INFO* info = infos[k];
        if (!info || !info->ditheringLevelTable || !info->masterDitheringMatrixCoordinates)
            return CopyResult::RecordsRefused;
        // A record carries its own copy of the level table: with tables that are not permanent it
        // is a copy of the host's like the coordinates, goes where they go, and its refusal is
        // that of a copied table.
        qz::PartitionPtr<QzDitherDescriptor> d;
        try {
            d = qz::makeInPartition<QzDitherDescriptor>(m_memory, permanent ? qz::kKernel : copyKind);
        } catch (const std::bad_alloc&) {
            return permanent ? CopyResult::RecordsRefused : CopyResult::TablesRefused;
        }
        d->width = info->masterDitheringMatrixWidth;
        d->height = info->masterDitheringMatrixHeight;
        std::memcpy(d->levelTable, info->ditheringLevelTable, sizeof d->levelTable);
        d->levels = info->numberOfDitheringLevels;
        if (permanent) {
            d->coordinates = info->masterDitheringMatrixCoordinates;
        } else {
            const auto* c = static_cast<const uint8_t*>(info->masterDitheringMatrixCoordinates);
            try {
                out.coordinates[k] = qz::PartitionBytes(
                    c, c + size_t(d->width) * d->height * 4, qz::PartitionAllocator<uint8_t>(m_memory, copyKind));
            } catch (const std::bad_alloc&) {
                return CopyResult::TablesRefused;
            }
            d->coordinates = out.coordinates[k].data();
        }
        out.cells[k] = std::move(d);
    }
    return CopyResult::Copied;
}

bool QzPdlSectionContext::ditheringCells(const QzDitherDescriptor* (&cells)[8]) const
{
    bool same = false;
    return methodCells(m_ditheringMethod, cells, same);
}

bool QzPdlSectionContext::methodCells(int16_t method, const QzDitherDescriptor* (&cells)[8], bool& sameMatrix) const
{
    for (auto& c : cells)
        c = nullptr;
    sameMatrix = false;
    if (method <= 0 || method >= ditheringMethodCount())
        return false;
    const Method& m = m_methods[size_t(method)];
    if (!m.cells[0])
        return false;
    for (int k = 0; k < 8; ++k)
        cells[k] = m.cells[k].get();
    sameMatrix = m.useSame != 0;
    return true;
}

void QzPdlSectionContext::setBudget(int32_t dlBufferSize, int32_t polygonCapacity, int32_t polygonBytes,
    int32_t rasterizerMemory)
{
    m_dlBufferSize = dlBufferSize;
    m_polygonCapacity = polygonCapacity;
    m_polygonBytes = polygonBytes;
    m_rasterizerMemory = rasterizerMemory;
}

int32_t QzPdlSectionContext::halftoneMethodClass() const
{
    if (m_ditheringMethod <= 0 || m_ditheringMethod >= ditheringMethodCount())
        return 4;
    const Method& m = m_methods[size_t(m_ditheringMethod)];
    return m.cells[0] ? m.halftoneMethodClass : 4; // a refused method is no method
}

void QzPdlSectionContext::selectLanguage(tagQZ_PDL_EMULATION emulation, const QZ_PDL_SECTION_CONTEXT& c,
    const SECTION_CONTEXT_EXTENSIONS& ext)
{
    m_processRasterDithering = c.global.processRasterDitheringAtInterpretation;
    m_reversePageOrder = c.global.reversePageOrder == 1 ? 1 : 0;
    m_plotRenderMode = ext.color_plot_render;
    const int32_t cm = c.global.colorMode;
    if (m_plotRenderMode == 0) {
        if (m_colorCapability == 0)
            m_colorMode = 0;
        else if (m_colorCapability == 1 && cm == 2)
            m_colorMode = 1;
        else if (m_colorCapability == 3 && cm == 4)
            m_colorMode = 3;
        else
            m_colorMode = cm;
    } else if (m_plotRenderMode == 1 || m_plotRenderMode == 2) {
        m_colorMode = 0;
    } else {
        m_colorMode = 2;
    }
    if (c.global.dithering_method >= 0 && c.global.dithering_method < ditheringMethodCount())
        m_ditheringMethod = c.global.dithering_method;
    if (c.global.pattern_set >= 1 && c.global.pattern_set <= patternSetCount())
        m_currentPatternSet = &m_patternSets[size_t(c.global.pattern_set - 1) * 40];
    if (c.global.pixel_translation_table && *c.global.pixel_translation_table) {
        const uint8_t* table = *c.global.pixel_translation_table;
        m_pixelTranslation.assign(table, table + table[0] + 1);
    }
    const int32_t pens = c.global.number_of_pens;
    m_hostPens = nullptr;
    std::fill(m_ownPens.begin(), m_ownPens.end(), defaultPen());
    if (pens == 1000 && c.global.pen_copy_required == 0 && c.global.pen_array) {
        m_hostPens = c.global.pen_array;
    } else if (pens >= 1 && pens <= 1000 && c.global.pen_array) {
        static constexpr size_t kDataBytes[4] = { 3, 1, 2, 6 };
        for (int i = 0; i < pens; ++i) {
            const QZ_PEN& in = c.global.pen_array[i];
            QZ_PEN& out = m_ownPens[size_t(i)];
            out.width = in.width;
            out.colorMode = in.colorMode;
            if (in.colorMode >= 0 && in.colorMode <= 3) {
                std::memset(out.colorData, 0, sizeof out.colorData);
                std::memcpy(out.colorData, in.colorData, kDataBytes[in.colorMode]);
            }
        }
    }
    const qz::Language* found = qz::languageByEmulation(emulation);
    if (!found) {
        qz::message(2, "QZ_PDL : Language not supported ");
    } else {
        m_language = found->code;
        switch (found->params) {
        case qz::LanguageParams::kCc: m_cc = c.language.cc; break;
        case qz::LanguageParams::kCals: m_cals = c.language.cals; break;
        case qz::LanguageParams::kAscii:
            m_ascii = c.language.ascii;
            m_genericLimits[0] = float(m_ascii.default_limits_y);
            m_genericLimits[1] = float(m_ascii.default_limits_x);
            break;
        case qz::LanguageParams::kHp2: m_hp2 = c.language.hp2; break;
        case qz::LanguageParams::kHp: m_hp = c.language.hp; break;
        case qz::LanguageParams::kTiff: m_tiff = c.language.tiff; break;
        case qz::LanguageParams::kText:
            m_text = c.language.text;
            m_fontPath = m_text.font_file_path_name ? m_text.font_file_path_name : "";
            m_text.font_file_path_name = m_fontPath.empty() ? nullptr : m_fontPath.c_str();
            if (m_text.font_type == 0) {
                m_language = qz::kAscii;
                m_ascii = QZ_ASCII_PARAMS { m_text.tab_size, m_text.font_size, m_text.eol_type, m_text.line_wrap,
                    m_text.pen_width, m_text.top_margin, m_text.bottom_margin, m_text.left_margin,
                    m_text.right_margin, m_text.default_limits_x, m_text.default_limits_y };
            }
            break;
        case qz::LanguageParams::kDwf:
            m_dwf = c.language.dwf;
            m_dwfDir = m_dwf.tmpDirPath ? m_dwf.tmpDirPath : "";
            m_dwf.tmpDirPath = m_dwfDir.empty() ? nullptr : m_dwfDir.c_str();
            m_dwf.flag = m_dwf.flag == 1 ? 1 : 0;
            break;
        case qz::LanguageParams::kNone: break;
        }
    }
    // Only a seekable language (or none yet) keeps a random-access section.
    const qz::Language* selected = qz::languageByCode(m_language);
    if (selected ? !selected->seekable : m_language != qz::kNone)
        m_randomAccess = false;
}

void QzPdlSectionContext::pageLimits(float& first, float& second) const
{
    switch (m_language) {
    case qz::kHp2: first = float(m_hp2.default_limits_x), second = float(m_hp2.default_limits_y); break;
    case qz::kHp: first = float(m_hp.default_limits_x), second = float(m_hp.default_limits_y); break;
    case qz::kCc: first = float(m_cc.default_limits_x), second = float(m_cc.default_limits_y); break;
    case qz::kAscii: first = float(m_ascii.default_limits_y), second = float(m_ascii.default_limits_x); break;
    case qz::kText:
        if (m_text.font_type == 3)
            first = float(m_text.default_limits_x), second = float(m_text.default_limits_y);
        else
            first = float(m_text.default_limits_y), second = float(m_text.default_limits_x);
        break;
    default: first = m_genericLimits[0], second = m_genericLimits[1]; break;
    }
}

int32_t QzPdlSectionContext::origin() const
{
    switch (m_language) {
    case qz::kHp2: return m_hp2.origin;
    case qz::kHp: return m_hp.origin;
    case qz::kCc: return m_cc.origin;
    default: return 3;
    }
}

int32_t QzPdlSectionContext::penPriority() const
{
    if (m_language == qz::kHp2)
        return m_hp2.pen_priority;
    if (m_language == qz::kCc)
        return m_cc.pen_priority;
    return 1;
}

bool QzPdlSectionContext::sp0TypeIsZero() const
{
    return (m_language == qz::kHp2 && m_hp2.sp0_type == 0) || (m_language == qz::kHp && m_hp.sp0_type == 0);
}

int32_t QzPdlSectionContext::kanjiStandard() const
{
    switch (m_language) {
    case qz::kHp2: return m_hp2.kanjiFontStandard;
    case qz::kHp: return m_hp.kanjiFontStandard;
    case qz::kCc: return m_cc.kanjiFontStandard;
    default: return 0;
    }
}

bool QzPdlSectionContext::ditheringMethodUsesSameMatrix() const
{
    return m_ditheringMethod > 0 && m_ditheringMethod < ditheringMethodCount()
        && m_methods[size_t(m_ditheringMethod)].useSame != 0;
}
