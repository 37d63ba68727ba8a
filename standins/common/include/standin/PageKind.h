#pragma once
// What a page file seems to be, from its first bytes: the page language the PDL kernel reads it
// with, or what else it is.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace standin {

struct PageKind {
    // The kernel's section name of the language ("hpgl2", "tiff", "jfif", "cals", "dwf"); empty
    // when the kernel reads no such file.
    std::string emulation;
    // What the file seems to be, for messages: "an HP-GL/2 plot", "a PNG image", "binary data".
    std::string what;
    bool empty { false };
};

// The kind of the bytes a file starts with (the first few kilobytes are enough).
PageKind DetectPageKind(std::span<const std::uint8_t> head);

// The kind of a file from its first bytes; what is "unreadable" when it cannot be read.
PageKind DetectPageKindOfFile(const std::filesystem::path& path);

} // namespace standin
