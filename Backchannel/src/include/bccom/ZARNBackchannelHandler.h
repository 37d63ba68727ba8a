#pragma once
// Handler 0x80002: printers reached through the outside client library qelkpx2bczarn, which
// the handler loads from the module folder and hands the path of qelkpx2bcoc and the key
// callback.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include "bccom/BackChannelOperations.h"

namespace bccom {

std::unique_ptr<BackChannelOperations> CreateZarnHandler(const std::wstring& host, const std::wstring& moduleDir);

// The model names the outside library reports -> model code; 0 for an empty or unknown name.
std::int32_t ZarnModelCodeFromName(const std::wstring& name);

// The key items' file: <platform root>/zarn_key_items, the four items one after the other in
// their fixed sizes (1180 bytes). Read only when it is a regular file of this user with no
// group or other rights; otherwise the items are zeros, which the client library refuses.
std::filesystem::path ZarnKeyFilePath();

// The callback the client library receives: sizes on a null buffer or length 0, else the item.
extern "C" std::int32_t zarnKeyCallback(unsigned char* item1, std::uint32_t* length1, unsigned char* item2,
    std::uint32_t* length2, unsigned char* item3, std::uint32_t* length3, unsigned char* item4,
    std::uint32_t* length4);

} // namespace bccom
