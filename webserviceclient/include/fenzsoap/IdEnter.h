#pragma once
// The generated readers register an element's identifier with soap_id_enter(soap, soap->id, …);
// on a duplicate identifier the runtime copies the identifier back into soap->id with strncpy,
// a copy onto itself that is undefined. The readers call this one instead
// (cmake/GenerateSoap.cmake rewrites the calls): it hands the runtime a copy.
#include <cstddef>

struct soap;

namespace fenzsoap {

void* EnterId(struct soap* soap, const char* id, void* p, int t, std::size_t n, const char* type, const char* arrayType,
    void* (*finstantiate)(struct soap*, int, const char*, const char*, std::size_t*), int (*fbase)(int, int));

} // namespace fenzsoap
