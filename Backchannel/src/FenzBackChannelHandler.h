#pragma once
// The handler of type 0x80004: printers with the web service, through qelkpx2fenzbc.
#include <memory>
#include "bccom/BackChannelOperations.h"

namespace bccom {

std::unique_ptr<BackChannelOperations> CreateFenzHandler(const std::wstring& host, const std::wstring& libraryPath);

} // namespace bccom
