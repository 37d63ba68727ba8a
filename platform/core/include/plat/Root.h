#pragma once
// The platform root: the folder under which all state of the platform layer lives.
#include <cstdint>
#include <filesystem>
#include <string>

namespace plat {

// QEL_PLATFORM_ROOT when set and not empty, else $XDG_DATA_HOME/qelkpx2 (when XDG_DATA_HOME is
// an absolute path), else ~/.local/share/qelkpx2.
// The folder is created (mode 0700) when missing.
std::filesystem::path PlatformRoot();

// The same folder, nothing created.
std::filesystem::path PlatformRootPath();

// For a program that works on an existing root and makes none: empty when the root is a folder,
// else "the platform root PATH does not exist (qelplat init makes it)".
std::string MissingRootMessage();

// Empty when the root is a folder or could be made; else why not: "the platform root PATH is a
// file, not a folder (…)", or "… cannot be made: FOLDER is a file, not a folder (…)".
std::string RootNotAFolderMessage();

// Empty when the root can be written; else why not ("the platform root PATH is on a read-only
// file system"), for the files and named objects a job makes there.
std::string UnwritableRootMessage();

// About the room one print job takes on the root: its spool files, named objects and the
// store's journal, for pages of a few hundred kilobytes.
inline constexpr std::uintmax_t kJobRoomBytes = 1024 * 1024;

// Empty while the root's file system has at least `needed` bytes free for this user; else
// "no space left on the platform root PATH (N KB free)". A root that cannot be looked at is not
// called full.
std::string FullRootMessage(std::uintmax_t needed = 1);

// A sub-folder of the root, created when missing.
std::filesystem::path PlatformDir(const char* name);

} // namespace plat
