#pragma once
// Media, feeder and status entries of the result record, as the handlers build them: allocated
// by this library (new / new[]) so that RemoteDelete (FreeBackchannelResult) frees them. The
// pointer arrays always have exactly as many slots as their count; each append makes a new
// array one slot longer. Memory failures leave array and count untouched and answer 0.
#include <cstdint>
#include <string>
#include "bccom/BackchannelRecords.h"

namespace bccom {

// A zeroed record with an empty attribute map and no cut lengths; null without memory.
BackchannelMedia* NewMedia();
// `target = source` (BackchannelMedia::operator=); false without memory, the target unchanged.
bool CopyMedia(BackchannelMedia& target, const BackchannelMedia& source);

std::int32_t appendMediaCopy(BackchannelMedia**& array, std::int32_t& count, const BackchannelMedia& source);
std::int32_t appendStatusItem(BackchannelResult& result, const BackchannelStatusItem& item);
// Takes a feeder made with `new` (and its loaded medium); on failure the caller keeps it.
std::int32_t appendFeeder(BackchannelResult& result, BackchannelFeeder* feeder);
// A new fold-program entry (name, legend position) at the end of the result's list.
std::int32_t appendFoldProgram(BackchannelResult& result, const std::wstring& name, std::int32_t legendPosition);

} // namespace bccom
