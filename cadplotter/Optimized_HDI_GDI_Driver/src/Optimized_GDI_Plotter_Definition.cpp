/*
 * Connects the host's plotter definition to the printer driver: the definition hands out a class
 * factory, and the factory hands out the capability loader and the memory validator. The loader
 * asks the driver once per paper list load whether it takes private paper codes, then doubles each
 * paper that also fits in landscape. Names, codes and sizes are built in separate calls but must
 * come out in the same order with the same count, since the host matches them by position. What
 * the driver said is kept in g_papers for the whole module, while the two orientation flags belong
 * to each loader. Whenever a private query fails, the base class's answer is used.
 */
#include "Optimized_GDI_Plotter_Definition.h"

#include "Escapes.h"
#include "Module.h"
#include "devmode/DevMode.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <exception>
#include <new>
#include <string>

namespace {

// What the module knows of the driver's papers; shared by every loader of the module.
struct PaperState {
    // Set by QueryOrientation. Once it is 1, ReadPaperList and getDevCap go straight to the base
    // class and the driver is not asked again.
    int support { 0 }; // 0 not asked, 1 no private paper list, 2 private paper list
    // The driver's own count, before landscape entries are added. It is -1 until counted, and
    // getDevCap expands sizes only while it is above 0.
    std::int32_t paperCount { -1 };
    // Longest paper that also gets a landscape entry, in the unit of the DC_PAPERSIZE lengths it
    // is compared with.
    std::int32_t maxLength { 0 };
    // Number of papers beyond maxLength; each of them takes one list entry instead of two.
    std::int32_t longer { 0 };
    // Names as the driver gives them, without the orientation suffix, so that paper_status_by_name
    // can find them inside a suffixed name.
    std::vector<HT_Paper_Name> names;
    // Parallel to names: entry i is the status of paper i, or 0 when the driver gave none.
    std::vector<std::int32_t> status;
};
PaperState g_papers;

constexpr int DC_PAPERS = 2;
constexpr int DC_PAPERSIZE = 3;
constexpr int DC_PAPERNAMES = 16;
constexpr int DC_PRIVATE_PAPER_STATUS = 20480;

// Fetches `count` entries of `size` bytes (room for `room` entries); the driver's answer.
int Fetch(HT_Printer_Info* info, int index, std::vector<std::uint8_t>& area, std::size_t size, int room)
{
    // The driver may report more entries than it did when counted: never let it write past the area.
    const int now = hdiDeviceCapabilities(info->printer_name.text(), info->port_name.text(), index, nullptr,
                                          info->devmode);
    // The callers compare the answer with the count they expect, so -1 makes them give up the
    // private list.
    if (now < 0)
        return -1;
    // Sized by the larger of the two counts: 8-byte entries with room for 10 and 12 now reported
    // take 96 bytes. A negative room does no harm, because the count is at least 0 here.
    area.assign(size * static_cast<std::size_t>(std::max(now, room)), 0);
    return hdiDeviceCapabilities(info->printer_name.text(), info->port_name.text(), index, area.data(),
                                 info->devmode);
}

// Here i counts 4-byte units, not entries. In a DC_PAPERSIZE area paper i has its width at 2 * i
// and its length at 2 * i + 1. The caller must keep i inside the area.
std::int32_t Int32At(const std::vector<std::uint8_t>& area, std::size_t i)
{
    std::int32_t v;
    std::memcpy(&v, area.data() + 4 * i, 4);
    return v;
}

// The name with a suffix, cut before the suffix where both would not fit the 64-character entry.
HT_Paper_Name WithSuffix(const HT_Paper_Name& name, const wchar_t* suffix)
{
    // The length is bounded by the entry, so a name that fills it without a terminator is not read
    // past its end.
    std::wstring base(name.data(), wcsnlen(name.data(), name.size()));
    const std::wstring tail = suffix;
    // One place is kept for the terminator. The suffix " (Landscape)" has 12 characters, so at
    // most 64 - 1 - 12 = 51 characters of the name remain.
    base.resize(std::min(base.size(), name.size() - 1 - tail.size()));
    // Starts zeroed, so the copied text is terminated without a further step.
    HT_Paper_Name out {};
    std::wstring text = base + tail;
    std::copy(text.begin(), text.end(), out.begin());
    return out;
}

} // namespace

HT_GDI_Plotter_Class_Factory* Optimized_GDI_Plotter_Definition::create_class_factory()
{
    Replace<HT_GDI_Plotter_Class_Factory>(m_factory, new Optimized_GDI_Plotter_Class_Factory);
    return m_factory;
}

int Optimized_GDI_Plotter_Definition::driver_path(HT_String& text)
{
    return getDriverPathName(text, qelgdi::ModuleHandle());
}

HT_String Optimized_GDI_Plotter_Definition::driver_description() { return qelgdi::LoadStringResource(601); }

GDI_Caps_Loader* Optimized_GDI_Plotter_Class_Factory::create_caps_loader(HT_Error_Handler* handler)
{
    return new Optimized_GDI_Caps_Loader(handler);
}

HT_GDI_ResColorMem_Validator* Optimized_GDI_Plotter_Class_Factory::create_res_color_mem_validator(
    HT_GDI_Plotter_Definition* definition)
{
    return new Optimized_GDI_ResColorMem_Validator(definition);
}

namespace {

// A DC on the definition's printer, deleted when it goes.
struct PrinterDc {
    // Stays null when the definition has no meta capabilities or the DC cannot be made; users must
    // expect that.
    plat::HDC dc { nullptr };
    PrinterDc(HT_GDI_Plotter_Definition& definition, const plat::DEVMODEW* devmode)
    {
        HT_Meta_Capabilities* meta = definition.get_meta_capabilities();
        if (meta)
            dc = plat::CreateDCW(meta->driver_name.text(), meta->printer_name.text(), nullptr, devmode);
        // Dropped only after CreateDCW, which reads the name texts out of this object.
        ht_drop(meta);
    }
    PrinterDc(const HT_Printer_Info& info)
        : dc(plat::CreateDCW(info.driver_name.text(), info.printer_name.text(), nullptr, info.devmode))
    {
    }
    ~PrinterDc()
    {
        if (dc)
            plat::DeleteDC(dc);
    }
    // A copy would delete the same DC a second time.
    PrinterDc(const PrinterDc&) = delete;
    PrinterDc& operator=(const PrinterDc&) = delete;
};

// Item numbers of the host's resolution/colour/memory capabilities and configuration.
constexpr int kItemIsmMaxMem = 5;
constexpr int kItemOleMaxMem = 6;
constexpr int kLegacyItems[2] = { 11, 12 };
constexpr int kItemAlwaysOff = 15;
// The meta capability the private paper list replaces.
constexpr int kMetaPaperCapability = 3;

} // namespace

// The base's result is returned whatever the driver answers; the memory defaults are an addition
// that is skipped when no DC can be made.
bool Optimized_GDI_Plotter_Definition::DevmodeConfigure(plat::DEVMODEW* devmode, bool apply)
{
    const bool result = HT_GDI_Plotter_Definition::DevmodeConfigure(devmode, apply);
    PrinterDc printer(*this, devmode);
    if (!printer.dc)
        return result;
    const qelgdi::MemoryDefaults values = qelgdi::QueryDevmodeDefaults(printer.dc);
    if (values.apply) {
        // Holds a reference to this definition while its configuration and validator are at work,
        // so that a drop on their side cannot destroy it halfway.
        ht_hold(this);
        HT_GDI_Plotter_Configuration* configuration = get_plotter_configuration();
        HT_ResColorMem_Configuration* memory = configuration ? configuration->get_res_color_mem_configuration() : nullptr;
        // Without `apply` the configuration keeps its values, but the validation below still runs.
        if (memory && apply) {
            memory->set_ISM_max_mem(values.ism);
            memory->set_OLE_max_mem(values.ole);
        }
        if (HT_GDI_ResColorMem_Validator* validator = get_plotter_validator()) {
            // Raised for this one validation only and lowered again before the validator is
            // dropped.
            validator->checking = true;
            validator->validate_res_color_mem(0, 3, true);
            validator->checking = false;
            ht_drop(validator);
        }
        ht_drop(memory);
        ht_drop(configuration);
        // Pairs with the hold above. No member may be touched after it; the result returned is a
        // local.
        HT_GDI_Plotter_Definition* self = this;
        ht_drop(self);
    }
    return result;
}

void Optimized_GDI_ResColorMem_Validator::set_ISM_max_mem_to_default() { SetDefault(true); }
void Optimized_GDI_ResColorMem_Validator::set_OLE_max_mem_to_default() { SetDefault(false); }

// Both defaults share this path: the value is asked from the driver on a DC of its own, stored,
// and its item marked changed and valid. Without a definition or a memory configuration nothing
// happens.
void Optimized_GDI_ResColorMem_Validator::SetDefault(bool ism)
{
    if (!m_definition)
        return;
    HT_GDI_Plotter_Configuration* configuration = m_definition->get_plotter_configuration();
    HT_ResColorMem_Configuration* memory = configuration ? configuration->get_res_color_mem_configuration() : nullptr;
    if (memory) {
        // With no DEVMODE given, the DC takes the printer's default settings.
        PrinterDc printer(*m_definition, nullptr);
        const int item = ism ? kItemIsmMaxMem : kItemOleMaxMem;
        if (ism)
            memory->set_ISM_max_mem(qelgdi::QueryIsmDefault(printer.dc));
        else
            memory->set_OLE_max_mem(qelgdi::QueryOleDefault(printer.dc));
        memory->set_item_changed(true, item);
        memory->set_item_valid(true, item);
    }
    ht_drop(memory);
    ht_drop(configuration);
}

void Optimized_GDI_Caps_Loader::initMetaCaps()
{
    // The base fills the capabilities first; the change below would otherwise be overwritten.
    GDI_Caps_Loader::initMetaCaps();
    if (m_keep_meta_caps || !m_definition)
        return;
    if (HT_Meta_Capabilities* meta = m_definition->get_meta_capabilities()) {
        meta->set_capability(kMetaPaperCapability, false);
        // The changed object is handed back to the definition before our reference is dropped.
        m_definition->set_meta_capabilities(meta);
        ht_drop(meta);
    }
}

void Optimized_GDI_Caps_Loader::initResColorMem()
{
    GDI_Caps_Loader::initResColorMem();
    if (!m_capabilities || !m_printer_info)
        return;
    HT_ResColorMem_Capabilities* items = m_capabilities->get_res_color_mem_capabilities();
    if (!items)
        return;
    bool newProtocol;
    {
        // The inner block deletes the DC as soon as the question is answered. A null DC counts as
        // the new protocol, so a printer that cannot be opened keeps items 11 and 12.
        PrinterDc printer(*m_printer_info);
        newProtocol = qelgdi::SupportsNewProtocol(printer.dc);
    }
    if (!newProtocol)
        for (int item : kLegacyItems)
            items->set_item(false, item);
    items->set_item(false, kItemAlwaysOff);
    m_capabilities->set_res_color_mem_capabilities(items);
    ht_drop(items);
}

Optimized_GDI_Caps_Loader::~Optimized_GDI_Caps_Loader()
{
    // Clearing alone would keep the memory, hence the shrink. The rest of g_papers stays for the
    // next loader; until names are loaded again, paper_status_by_name answers 4.
    g_papers.names.clear();
    g_papers.names.shrink_to_fit();
}

void Optimized_GDI_Caps_Loader::QueryOrientation()
{
    // Starts as unsupported, so a missing printer or a failed DC ends in the same state as a
    // driver that declines.
    qelgdi::Orientation o;
    if (m_printer_info) {
        if (plat::HDC dc = plat::CreateDCW(m_printer_info->driver_name.text(), m_printer_info->printer_name.text(),
                                           nullptr, m_printer_info->devmode)) {
            o = qelgdi::QueryOrientation(dc);
            plat::DeleteDC(dc);
        }
    }
    g_papers.support = o.supported ? 2 : 1;
    if (o.supported) {
        // The limit is shared by the module, but the flags go into this loader only. A loader that
        // has not asked has both flags at 0.
        g_papers.maxLength = o.maxLength;
        portrait_flag = o.portraitFlag;
        landscape_flag = o.landscapeFlag;
    }
}

// Builds the doubled list from three driver queries and returns false whenever their counts
// disagree, in which case the caller takes the base list. `count` is written only on success.
bool Optimized_GDI_Caps_Loader::LoadPrivatePaperList(std::vector<HT_Paper_Name>& names,
                                                     std::vector<std::uint16_t>& codes, int* count)
{
    QueryOrientation();
    if (g_papers.support != 2 || !m_printer_info)
        return false;
    // The DEVMODE is changed in place: explicit length and width are switched off so that the
    // paper code and the orientation select the paper in the queries that follow.
    if (plat::DEVMODEW* dm = m_printer_info->devmode)
        dm->dmFields = (dm->dmFields & ~(plat::DM_PAPERLENGTH | plat::DM_PAPERWIDTH)) | plat::DM_ORIENTATION
            | plat::DM_PAPERSIZE;
    const wchar_t* printer = m_printer_info->printer_name.text();
    const wchar_t* port = m_printer_info->port_name.text();
    const int papers = hdiDeviceCapabilities(printer, port, DC_PAPERS, nullptr, m_printer_info->devmode);
    const int nameCount = hdiDeviceCapabilities(printer, port, DC_PAPERNAMES, nullptr, m_printer_info->devmode);
    g_papers.paperCount = papers;
    std::vector<std::uint8_t> sizes;
    const int sized = Fetch(m_printer_info, DC_PAPERSIZE, sizes, 8, papers);
    // Sizes, codes and names are read with one common index, so all must have the same, positive
    // number of entries.
    if (papers != nameCount || papers <= 0 || sized != papers)
        return false;
    std::vector<bool> landscape(papers);
    g_papers.longer = 0;
    for (int i = 0; i < papers; ++i) {
        // Rotating turns the length into the width, so the length decides. With a limit of 4200, a
        // paper of 2970 x 4200 gets a landscape entry and one of 4200 x 5940 does not.
        landscape[i] = Int32At(sizes, 2 * i + 1) <= g_papers.maxLength;
        g_papers.longer += !landscape[i];
    }
    std::vector<std::uint8_t> codeArea, nameArea, statusArea;
    if (Fetch(m_printer_info, DC_PAPERS, codeArea, 2, 2 * papers) != papers
        || Fetch(m_printer_info, DC_PAPERNAMES, nameArea, sizeof(HT_Paper_Name), 2 * papers) != papers)
        return false;
    g_papers.names.assign(papers, HT_Paper_Name {});
    std::memcpy(g_papers.names.data(), nameArea.data(), sizeof(HT_Paper_Name) * papers);
    // A name that fills its entry comes without a terminator; the last character is given up for
    // one.
    for (auto& n : g_papers.names)
        n.back() = 0;
    // Status is optional: if the driver does not answer for each paper, the zeros stay and the
    // list is still used.
    g_papers.status.assign(papers, 0);
    if (Fetch(m_printer_info, DC_PRIVATE_PAPER_STATUS, statusArea, 4, papers) == papers)
        for (int i = 0; i < papers; ++i)
            g_papers.status[i] = Int32At(statusArea, i);

    // Two entries per paper, less one for each long paper: 5 papers of which 2 are too long give 2
    // * 5 - 2 = 8.
    const int entries = 2 * papers - g_papers.longer;
    codes.clear();
    names.clear();
    codes.reserve(entries);
    names.reserve(entries);
    for (int i = 0; i < papers; ++i) {
        std::uint16_t code;
        std::memcpy(&code, codeArea.data() + 2 * i, 2);
        // Long papers carry the portrait flag too, although they have a single entry and no
        // suffix.
        code |= portrait_flag;
        codes.push_back(code);
        if (!landscape[i]) {
            names.push_back(g_papers.names[i]);
            continue;
        }
        // Swaps one flag for the other. If the flags were 0x1000 and 0x2000, paper 9 would give
        // 0x1009 and 0x2009.
        codes.push_back(static_cast<std::uint16_t>((code | landscape_flag) & ~portrait_flag));
        // Portrait before landscape, as with the codes above and the sizes in getDevCap.
        names.push_back(WithSuffix(g_papers.names[i], L" (Portrait)"));
        names.push_back(WithSuffix(g_papers.names[i], L" (Landscape)"));
    }
    *count = entries;
    return true;
}

bool Optimized_GDI_Caps_Loader::ReadPaperList(std::vector<HT_Paper_Name>& names, std::vector<std::uint16_t>& codes,
                                              int* name_count, int* code_count)
{
    // Filled apart from the caller's lists, so a load that fails halfway leaves those untouched
    // for the base class.
    std::vector<HT_Paper_Name> privateNames;
    std::vector<std::uint16_t> privateCodes;
    int count = 0;
    bool loaded = false;
    if (g_papers.support != 1) {
        try {
            loaded = LoadPrivatePaperList(privateNames, privateCodes, &count);
        } catch (const std::bad_alloc&) {
            loaded = false; // the lists could not be had: the driver's own list serves
        }
    }
    if (!loaded)
        return GDI_Caps_Loader::ReadPaperList(names, codes, name_count, code_count);
    names = std::move(privateNames);
    codes = std::move(privateCodes);
    *name_count = *code_count = count;
    return true;
}

std::vector<std::uint8_t> Optimized_GDI_Caps_Loader::getDevCap(HT_Printer_Info* info, int index, int* count,
                                                               int* error)
{
    *error = 0;
    // Paper sizes are the one capability that must be expanded here to match the list of
    // ReadPaperList; the others pass through.
    if (g_papers.support == 1 || index != DC_PAPERSIZE)
        return GDI_Caps_Loader::getDevCap(info, index, count, error);
    *count = 0;
    if (g_papers.support == 0)
        QueryOrientation();
    if (g_papers.support == 2 && g_papers.paperCount > 0) try {
        std::vector<std::uint8_t> area;
        const int fetched = Fetch(info, DC_PAPERSIZE, area, 8, 2 * g_papers.paperCount);
        // The fresh answer replaces the count. After -1 the later calls use the base sizes until a
        // list load counts the papers again.
        g_papers.paperCount = fetched;
        if (fetched != -1) {
            std::vector<std::uint8_t> sizes;
            sizes.reserve(16 * static_cast<std::size_t>(fetched));
            for (int i = 0; i < fetched; ++i) {
                const std::uint8_t* p = area.data() + 8 * i;
                sizes.insert(sizes.end(), p, p + 8);
                // Must be the same test as in LoadPrivatePaperList, or sizes and names would drift
                // apart from this paper on.
                if (Int32At(area, 2 * i + 1) <= g_papers.maxLength) {
                    // A paper of 2100 x 2970 is followed by an entry of 2970 x 2100.
                    sizes.insert(sizes.end(), p + 4, p + 8); // landscape: length becomes width
                    sizes.insert(sizes.end(), p, p + 4);
                }
            }
            *count = static_cast<int>(sizes.size() / 8);
            return sizes;
        }
    } catch (const std::exception&) {
        *count = 0; // the driver's own sizes serve
    }
    return GDI_Caps_Loader::getDevCap(info, index, count, error);
}

std::uint16_t Optimized_GDI_Caps_Loader::paper_code_from_devmode(const plat::DEVMODEW* devmode)
{
    if (!devmode)
        return 0;
    const auto code = static_cast<std::uint16_t>(devmode->dmPaperSize);
    // Compared as signed 16-bit values: a code at or above the portrait flag is returned as it is,
    // so no second flag is put on a code that already has one.
    if (g_papers.support != 2 || static_cast<std::int16_t>(code) >= static_cast<std::int16_t>(portrait_flag))
        return code;
    // Landscape needs orientation 2 and a known length within the driver's limit; everything else,
    // an unset length included, becomes portrait.
    const bool landscape = devmode->dmOrientation == 2 && devmode->dmPaperLength > 0
        && devmode->dmPaperLength <= g_papers.maxLength;
    return static_cast<std::uint16_t>(code | (landscape ? landscape_flag : portrait_flag));
}

bool Optimized_GDI_Caps_Loader::store_paper_code_if(std::uint16_t code, plat::DEVMODEW* devmode,
                                                    std::uint16_t candidate)
{
    if (code != candidate)
        return false;
    store_paper_code(code, devmode);
    return true;
}

void Optimized_GDI_Caps_Loader::store_paper_code(std::uint16_t code, plat::DEVMODEW* devmode)
{
    if (!devmode)
        return;
    // The field bits tell the driver to heed the paper size. The orientation travels in the code's
    // own flag; dmOrientation is not written.
    devmode->dmFields |= plat::DM_ORIENTATION | plat::DM_PAPERSIZE;
    devmode->dmPaperSize = static_cast<plat::SHORT>(code);
}

// The return value is true in every case; the outcome is in `status`, which starts at 4 and stays
// so when no name matches.
bool Optimized_GDI_Caps_Loader::paper_status_by_name(int* status, const wchar_t* name)
{
    *status = 4;
    if (g_papers.names.empty() || !name)
        return true;
    const std::wstring given = name;
    // No more than the first 100 papers are searched.
    const std::size_t n = std::min<std::size_t>(g_papers.names.size(), 100);
    for (std::size_t i = 0; i < n; ++i) {
        // Searched as a part of the given name, because that may carry a suffix such as "
        // (Portrait)".
        if (given.find(g_papers.names[i].data()) == std::wstring::npos)
            continue;
        // Only 2 and 100 lead to 0. The 0 that stands for a missing status leads to 4.
        const std::int32_t v = i < g_papers.status.size() ? g_papers.status[i] : 0;
        *status = (v < 100 && v == 2) || (v >= 100 && v == 100) ? 0 : 4;
        break;
    }
    return true;
}
