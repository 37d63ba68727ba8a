#pragma once
// The export file of the custom page sizes: a wide-character XML archive, in UTF-8.
#include <string>

#include <boost/archive/archive_exception.hpp>

namespace vexa {

class CustomPageSizeConfig;

namespace custom_page_size_archive {

// Throws boost::archive::archive_exception.
std::string Write(const CustomPageSizeConfig& config);

// Reads the file's bytes into an empty store; false when the bytes
// are no archive of ours or break a bound: no document type other than the archive's own, no
// declarations, a shallow tree, plain counts.
bool Read(const std::string& bytes, CustomPageSizeConfig& config);

} // namespace custom_page_size_archive
} // namespace vexa
