#include "bccom/MediaRecords.h"
#include "plat/Text.h"

#include <algorithm>
#include <memory>
#include <new>

namespace bccom {
namespace {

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
    auto* media = new (std::nothrow) BackchannelMedia();
    if (media && !media->mediaAttributes) { // no room for the map's head
        delete media;
        return nullptr;
    }
    return media;
}

bool CopyMedia(BackchannelMedia& target, const BackchannelMedia& source)
{
    try {
        target = source;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::int32_t appendMediaCopy(BackchannelMedia**& array, std::int32_t& count, const BackchannelMedia& source)
{
    std::unique_ptr<BackchannelMedia> copy(NewMedia());
    if (!copy || !CopyMedia(*copy, source))
        return 0;
    if (!Grow(array, count, copy.get()))
        return 0;
    copy.release();
    return count;
}

std::int32_t appendStatusItem(BackchannelResult& result, const BackchannelStatusItem& item)
{
    auto* entry = new (std::nothrow) BackchannelStatusItem(item);
    if (!entry)
        return 0;
    if (!Grow(result.statusCodes, result.statusCodeCount, entry)) {
        delete entry;
        return 0;
    }
    return result.statusCodeCount;
}

std::int32_t appendFeeder(BackchannelResult& result, BackchannelFeeder* feeder)
{
    if (!feeder || !Grow(result.feeders, result.feederCount, feeder))
        return 0;
    return result.feederCount;
}

std::int32_t appendFoldProgram(BackchannelResult& result, const std::wstring& name, std::int32_t legendPosition)
{
    BackchannelFinisherName* entry = NewBackchannelFinisherName(plat::ToUtf16(name), legendPosition);
    if (!entry || !Grow(result.finisherNames, result.finisherNameCount, entry)) {
        DeleteBackchannelFinisherName(entry);
        return 0;
    }
    return result.finisherNameCount;
}

} // namespace bccom
