#pragma once
// Reads a zip archive (minizip) and extracts it into a folder. Entries that would land outside
// the target folder (absolute names, ".." components, drive names) and symbolic links are
// refused as failed entries.
#include <string>

namespace driverevents {

class Decompressor {
public:
    // Opens the archive; the default target is its full path without the extension. An archive
    // that cannot be opened leaves the object closed.
    explicit Decompressor(const wchar_t* archivePath);
    virtual ~Decompressor();
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    bool IsOpen() const { return m_archive != nullptr; }
    const std::wstring& DefaultTarget() const { return m_target; }
    // Every entry in archive order; stops with false at the first failed entry.
    bool ExtractAll();

private:
    bool ExtractCurrent(const std::wstring& folder);

    void* m_archive { nullptr };
    std::wstring m_target;
};

// Creates the folder and its missing parents; true when it is a folder afterwards.
bool CreateFolderWithParents(const std::wstring& path);

// Whether an entry name (separators already '/') stays inside the folder it is extracted into.
bool IsSafeEntryName(const std::wstring& name);

} // namespace driverevents
