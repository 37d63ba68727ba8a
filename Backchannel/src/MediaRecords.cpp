#include "bccom/MediaRecords.h"
#include "plat/Text.h"

#include <algorithm>
#include <memory>
#include <new>

namespace bccom {
namespace {

char16_t* CopyText(const char16_t* text)
{
    if (!text)
        return nullptr;
    std::size_t length = 0;
    while (text[length])
        ++length;
    auto* copy = new (std::nothrow) char16_t[length + 1];
    if (copy)
        std::copy_n(text, length + 1, copy);
    return copy;
}

void CopyField(char16_t (&target)[128], const char16_t (&source)[128])
{
    std::size_t length = 0;
    while (length < 127 && source[length])
        ++length;
    std::fill(std::begin(target), std::end(target), u'\0');
    std::copy_n(source, length, target);
}

template <typename T>
bool Grow(T**& array, std::int32_t& count, T* entry)
{
    if (count < 0 || count == INT32_MAX)
        return false;
    T** larger = new (std::nothrow) T*[static_cast<std::size_t>(count) + 1];
    if (!larger)
        return false;
    std::copy_n(array, count, larger);
    larger[count] = entry;
    delete[] array;
    array = larger;
    ++count;
    return true;
}

} // namespace

BackchannelMedia* NewMedia()
{
    return new (std::nothrow) BackchannelMedia {};
}

void DestroyAttributes(BackchannelMedia& media)
{
    for (std::int32_t i = 0; i < media.attributeCount; ++i) {
        delete[] media.attributes[i].name;
        delete[] media.attributes[i].subName;
        delete[] media.attributes[i].value;
    }
    delete[] media.attributes;
    media.attributes = nullptr;
    media.attributeCount = 0;
    for (std::int32_t i = 0; i < media.standardCutLengthCount; ++i)
        delete media.standardCutLengths[i];
    delete[] media.standardCutLengths;
    media.standardCutLengths = nullptr;
    media.standardCutLengthCount = 0;
}

bool CopyMedia(BackchannelMedia& target, const BackchannelMedia& source)
{
    if (&target == &source)
        return true;
    // Build the copies first, so that a failure leaves the target as it was.
    BackchannelMedia parts {};
    bool ok = true;
    if (source.attributeCount > 0) {
        parts.attributes = new (std::nothrow) BackchannelMediaAttribute[static_cast<std::size_t>(source.attributeCount)] {};
        ok = parts.attributes != nullptr;
        for (std::int32_t i = 0; ok && i < source.attributeCount; ++i) {
            const BackchannelMediaAttribute& from = source.attributes[i];
            BackchannelMediaAttribute& to = parts.attributes[i];
            ++parts.attributeCount;
            to = { CopyText(from.name), CopyText(from.subName), CopyText(from.value) };
            ok = (to.name || !from.name) && (to.subName || !from.subName) && (to.value || !from.value);
        }
    }
    if (ok && source.standardCutLengthCount > 0) {
        parts.standardCutLengths = new (std::nothrow) std::int32_t*[static_cast<std::size_t>(source.standardCutLengthCount)] {};
        ok = parts.standardCutLengths != nullptr;
        for (std::int32_t i = 0; ok && i < source.standardCutLengthCount; ++i) {
            parts.standardCutLengths[i] = new (std::nothrow) std::int32_t(*source.standardCutLengths[i]);
            ++parts.standardCutLengthCount;
            ok = parts.standardCutLengths[i] != nullptr;
        }
    }
    if (!ok) {
        DestroyAttributes(parts);
        return false;
    }
    DestroyAttributes(target);
    CopyField(target.mediaTypeId, source.mediaTypeId);
    CopyField(target.mediaTypeName, source.mediaTypeName);
    CopyField(target.mediaSizeId, source.mediaSizeId);
    CopyField(target.mediaSizeName, source.mediaSizeName);
    target.mediaTypeCode = source.mediaTypeCode;
    target.mediaTypeVariant = source.mediaTypeVariant;
    target.reserved = source.reserved;
    target.mediaFlags = source.mediaFlags;
    target.mediaSizeCode = source.mediaSizeCode;
    target.mediaWidth = source.mediaWidth;
    target.mediaLength = source.mediaLength;
    target.attributes = parts.attributes;
    target.attributeCount = parts.attributeCount;
    target.standardCutLengths = parts.standardCutLengths;
    target.standardCutLengthCount = parts.standardCutLengthCount;
    return true;
}

std::int32_t appendMediaCopy(BackchannelMedia**& array, std::int32_t& count, const BackchannelMedia& source)
{
    std::unique_ptr<BackchannelMedia> copy(NewMedia());
    if (!copy || !CopyMedia(*copy, source))
        return 0;
    if (!Grow(array, count, copy.get())) {
        DestroyBackchannelMedia(copy.release());
        return 0;
    }
    copy.release();
    return count;
}

std::int32_t appendStatusItem(BackchannelResult& result, const BackchannelStatusItem& item)
{
    auto* entry = new (std::nothrow) BackchannelStatusItem(item);
    if (!entry)
        return 0;
    if (!Grow(result.statusItems, result.statusItemCount, entry)) {
        delete entry;
        return 0;
    }
    return result.statusItemCount;
}

std::int32_t appendFeeder(BackchannelResult& result, BackchannelFeeder* feeder)
{
    if (!feeder || !Grow(result.feeders, result.feederCount, feeder))
        return 0;
    return result.feederCount;
}

std::int32_t appendFoldProgram(BackchannelResult& result, const std::wstring& name, std::int32_t legendPosition)
{
    const std::u16string text = plat::ToUtf16(name);
    auto* entry = new (std::nothrow) BackchannelFoldProgram { new (std::nothrow) char16_t[text.size() + 1], legendPosition, 0 };
    if (!entry || !entry->name || !Grow(result.foldPrograms, result.foldProgramCount, entry)) {
        if (entry)
            delete[] entry->name;
        delete entry;
        return 0;
    }
    std::copy(text.begin(), text.end(), entry->name);
    entry->name[text.size()] = u'\0';
    return result.foldProgramCount;
}

} // namespace bccom
