#pragma once
// Answers of a printer described by a fixture file: when QEL_BCCOM_STANDIN_FIXTURES names a
// folder that holds "<host>.printer", the stand-in answers the device-configuration request for
// that host from the file (status, inks, margins, finishers, fold programs, feeders and their
// media, the media catalog) and returns the file's result code, which can be a failure such as
// 7 (time-out) or 1 (offline). Format: see the README.
#include <cstdint>
#include <string_view>

#include "bccom/BackchannelRecords.h"

namespace standin {

// False when no fixture describes the host (the stand-in's fixed answers apply then).
// Everything allocated hangs off the result and is freed by RemoteDelete.
bool AnswerFromFixture(std::u16string_view host, const BackchannelRequest& request, BackchannelResult& result,
    std::int32_t& code);

} // namespace standin
