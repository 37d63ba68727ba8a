/*
 * Passes soap_id_enter a copy of the identifier, so the runtime does not copy soap->id onto itself
 * when id points there.
 */
#include "fenzsoap/IdEnter.h"

#include <stdsoap2.h>

#include <cstring>

namespace fenzsoap {

void* EnterId(struct soap* soap, const char* id, void* p, int t, std::size_t n, const char* type, const char* arrayType,
    void* (*finstantiate)(struct soap*, int, const char*, const char*, std::size_t*), int (*fbase)(int, int))
{
    char copy[sizeof soap->id];
    std::strncpy(copy, id, sizeof copy - 1);
    // strncpy writes no terminator when the identifier fills the buffer.
    copy[sizeof copy - 1] = '\0';
    return soap_id_enter(soap, copy, p, t, n, type, arrayType, finstantiate, fbase);
}

} // namespace fenzsoap
