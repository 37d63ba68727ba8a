#pragma once
// The user running the process.
#include "plat/WinTypes.h"

namespace plat {

// GetUserNameW: the login name (QEL_PLATFORM_USER when set and not empty). `size` holds the
// buffer size in characters; on success it becomes the length including the terminating zero.
// With too little room: FALSE, ERROR_INSUFFICIENT_BUFFER and `size` set to the size needed. No
// login name: ERROR_NONE_MAPPED.
BOOL GetUserNameW(wchar_t* buffer, DWORD* size);

enum EXTENDED_NAME_FORMAT : INT {
    NameUnknown = 0,
    NameFullyQualifiedDN = 1,
    NameSamCompatible = 2,
    NameDisplay = 3,
    NameUniqueId = 6,
    NameCanonical = 7,
    NameUserPrincipal = 8,
};

// GetUserNameExW for NameUserPrincipal. The principal is QEL_PLATFORM_PRINCIPAL when it is set
// to a value; unset or empty, the user has no principal (a machine outside a domain) and the call
// fails with ERROR_NONE_MAPPED. On success `size`
// becomes the length without the terminating zero; with too little room: FALSE, ERROR_MORE_DATA
// and `size` set to the size needed including the zero. Other formats: ERROR_NOT_SUPPORTED.
BOOL GetUserNameExW(EXTENDED_NAME_FORMAT format, wchar_t* buffer, ULONG* size);

// GetComputerNameA: the host name cut to 15 bytes (the longest computer name). `size` holds the
// buffer size in bytes; on success it becomes the length without the terminating zero. With too
// little room: FALSE, ERROR_BUFFER_OVERFLOW and `size` set to the size needed with the zero. No
// host name: FALSE with the error of the query.
BOOL GetComputerNameA(char* buffer, DWORD* size);

} // namespace plat
