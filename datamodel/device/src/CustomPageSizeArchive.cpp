/*
 * Turns a store of custom page sizes into UTF-8 XML text and back through Boost.Serialization.
 * Writing goes from the config to its map and on to the page sizes, each level under a fixed
 * element name. Reading first scans the raw text against fixed bounds, then lets the library parse
 * it into temporary entries, which the map's load copies into page sizes the store owns. The
 * temporaries are tracked in per-thread sets that are emptied before and after a read, so a failed
 * parse leaves none behind.
 */
#include "CustomPageSizeArchive.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <vector>
#include <sstream>

#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/utility.hpp>

#include "device/CustomPageSizeConfig.h"
#include "plat/Text.h"

namespace {

using boost::archive::archive_exception;

constexpr int MaximumDepth = 16;
constexpr unsigned long MaximumItems = 100000;

[[noreturn]] void UnsupportedVersion() { throw archive_exception(archive_exception::unsupported_class_version); }

// Plain decimal digits, at most nine.
bool IsSmallCount(const std::string& value)
{
    // Nine digits reach at most 999999999, which fits even a 32-bit unsigned long, so stoul cannot
    // throw as long as the length and digit tests come first. "100000" passes, "100001" fails the
    // last test and "-1" fails the digit test.
    return !value.empty() && value.size() <= 9
        && std::all_of(value.begin(), value.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })
        && std::stoul(value) <= MaximumItems;
}

// Checked before the archive library sees the text: its own document type and nothing else
// declared, a shallow tree, plain counts.
bool IsBoundedArchive(const std::string& text)
{
    // Counts open elements: "<a><b/></a>" goes to 1, passes over the self-closing b and returns to
    // 0, which is accepted. A missing end tag leaves 1 and is refused.
    int depth = 0;
    std::size_t pos = 0;
    while ((pos = text.find('<', pos)) != std::string::npos) {
        const std::size_t end = text.find('>', pos);
        if (end == std::string::npos)
            return false;
        if (text.compare(pos, 2, "<!") == 0) {
            const bool comment = text.compare(pos, 4, "<!--") == 0;
            if (!comment && text.compare(pos, end + 1 - pos, "<!DOCTYPE boost_serialization>") != 0)
                return false;
        } else if (text.compare(pos, 2, "<?") == 0) {
            if (text.compare(pos, 5, "<?xml") != 0)
                return false;
        } else if (text.compare(pos, 2, "</") == 0) {
            --depth;
        } else if (text[end - 1] != '/') {
            if (++depth > MaximumDepth)
                return false;
            if (text.compare(pos, 7, "<count>") == 0 || text.compare(pos, 14, "<item_version>") == 0) {
                const std::size_t valueEnd = text.find('<', end + 1);
                if (valueEnd == std::string::npos || !IsSmallCount(text.substr(end + 1, valueEnd - end - 1)))
                    return false;
            }
        }
        pos = end + 1;
    }
    return depth == 0;
}

// An entry as read from a file. Every one the archive library allocates is registered, so that
// the ones a failed read leaves behind (the library does not free them) are freed as well.
struct ArchivedPageSize {
    std::wstring name;
    double width { 0 };
    double length { 0 };

    // Polymorphic, so that the library checks the class of every pointer it reads.
    ArchivedPageSize() { Built().insert(this); }
    // An entry deleted in the normal way leaves Built here and Allocated in operator delete, so
    // FreeAll does not free it a second time.
    virtual ~ArchivedPageSize() { Built().erase(this); }
    ArchivedPageSize(const ArchivedPageSize&) = delete;
    ArchivedPageSize& operator=(const ArchivedPageSize&) = delete;

    // The library takes the memory first and constructs the object in it later, so a throw in
    // between leaves a block without an object. Hence two sets: Allocated for blocks, Built for
    // live objects.
    static void* operator new(std::size_t size)
    {
        void* memory = ::operator new(size);
        Allocated().insert(memory);
        return memory;
    }
    static void operator delete(void* memory)
    {
        Allocated().erase(memory);
        ::operator delete(memory);
    }

    // Frees every entry the library allocated, destroying those it had built.
    static void FreeAll()
    {
        const std::vector<void*> allocated(Allocated().begin(), Allocated().end());
        Allocated().clear();
        for (void* memory : allocated) {
            // Running the destructor on a block that was never constructed would be undefined
            // behaviour, so membership in Built decides.
            if (Built().count(memory))
                static_cast<ArchivedPageSize*>(memory)->~ArchivedPageSize();
            ::operator delete(memory);
        }
    }

private:
    static std::set<void*>& Allocated()
    {
        // One set per thread, so a read on one thread does not free entries another thread is
        // still loading.
        thread_local std::set<void*> allocated;
        return allocated;
    }
    static std::set<void*>& Built()
    {
        thread_local std::set<void*> built;
        return built;
    }

public:
    // Reads what save wrote for a CustomPageSize, so the element names and their order must stay
    // the same in both.
    template <class Archive>
    void serialize(Archive& archive, unsigned version)
    {
        if (version > 0)
            UnsupportedVersion();
        archive& boost::serialization::make_nvp("m_name", name);
        archive& boost::serialization::make_nvp("m_width", width);
        archive& boost::serialization::make_nvp("m_length", length);
    }
};

} // namespace

namespace boost::serialization {

// The index and the shared flag are not written, so neither survives an export.
template <class Archive>
void save(Archive& archive, const vexa::CustomPageSize& page, unsigned)
{
    const std::wstring name = page.GetName();
    const double width = page.GetWidth();
    const double length = page.GetLength();
    archive << make_nvp("m_name", name) << make_nvp("m_width", width) << make_nvp("m_length", length);
}

template <class Archive>
void load(Archive& archive, vexa::CustomPageSize& page, unsigned version)
{
    if (version > 0)
        UnsupportedVersion();
    std::wstring name;
    double width = 0;
    double length = 0;
    archive >> make_nvp("m_name", name) >> make_nvp("m_width", width) >> make_nvp("m_length", length);
    page.SetName(name.c_str());
    page.SetWidth(width);
    page.SetLength(length);
}

template <class Archive>
void serialize(Archive& archive, vexa::CustomPageSize& page, unsigned version)
{
    split_free(archive, page, version);
}

template <class Archive>
void save(Archive& archive, const vexa::CustomPageSizeConfig::PageSizeMap& pages, unsigned)
{
    const collection_size_type count(pages.size());
    archive << make_nvp("count", count);
    const item_version_type itemVersion(0);
    archive << make_nvp("item_version", itemVersion);
    for (const auto& item : pages)
        archive << make_nvp("item", item);
}

// Each item becomes a new entry of the map; a null item, a name given twice and a name with a
// control character (key or entry) are skipped. The
// items as read are freed by the caller once the archive is done with them.
template <class Archive>
void load(Archive& archive, vexa::CustomPageSizeConfig::PageSizeMap& pages, unsigned version)
{
    if (version > 0)
        UnsupportedVersion();
    // Drops the pointers without deleting what they point to, so the map has to arrive empty.
    pages.clear();
    collection_size_type count;
    archive >> make_nvp("count", count);
    item_version_type itemVersion(0);
    // The element is read from library version 4 on; for older archives itemVersion keeps its 0.
    if (boost::archive::library_version_type(3) < archive.get_library_version())
        archive >> make_nvp("item_version", itemVersion);
    if (static_cast<std::size_t>(count) > MaximumItems)
        throw archive_exception(archive_exception::input_stream_error);

    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        std::pair<std::wstring, ArchivedPageSize*> item(std::wstring(), nullptr);
        archive >> make_nvp("item", item);
        if (!item.second || pages.count(item.first) || vexa::HasControlCharacter(item.first)
            || vexa::HasControlCharacter(item.second->name))
            continue;
        // The map holds plain pointers, so the unique_ptr keeps the page until emplace has
        // succeeded; a throwing emplace leaks nothing. Two items that refer to one archived object
        // still get separate pages.
        auto page = std::make_unique<vexa::CustomPageSize>(
            item.second->name.c_str(), item.second->width, item.second->length);
        pages.emplace(item.first, page.get());
        page.release();
    }
}

template <class Archive>
void serialize(Archive& archive, vexa::CustomPageSizeConfig::PageSizeMap& pages, unsigned version)
{
    split_free(archive, pages, version);
}

} // namespace boost::serialization

namespace vexa {

template <class Archive>
void CustomPageSizeConfig::serialize(Archive& archive, unsigned version)
{
    if (version > 0)
        UnsupportedVersion();
    archive& boost::serialization::make_nvp("m_customPageSizeList", m_customPageSizeList);
}

namespace custom_page_size_archive {

std::string Write(const CustomPageSizeConfig& config)
{
    std::wostringstream out;
    {
        // The archive writes its closing tag in its destructor, so this scope must end before the
        // text is taken from the stream.
        boost::archive::xml_woarchive archive(out);
        archive << boost::serialization::make_nvp("config", config);
    }
    return plat::ToUtf8(out.str());
}

bool Read(const std::string& bytes, CustomPageSizeConfig& config)
{
    if (!IsBoundedArchive(bytes))
        return false;
    bool read = false;
    ArchivedPageSize::FreeAll();
    try {
        std::wistringstream in(plat::FromUtf8(bytes));
        // The archive is destroyed when the try block ends, before the second FreeAll releases the
        // entries it read. A throw part way gives false but can leave config partly filled.
        boost::archive::xml_wiarchive archive(in);
        archive >> boost::serialization::make_nvp("config", config);
        read = true;
    } catch (const std::exception&) {
        // Archive, XML and text errors alike: the file is no archive of ours.
    }
    ArchivedPageSize::FreeAll();
    return read;
}

} // namespace custom_page_size_archive
} // namespace vexa
