#pragma once
// Module naming and sibling paths: module ids to file names, the folder of a loaded module, and
// the names of a job's temporary files.
//
// Free functions on fixed-size wide buffers; sizes count wide characters including the
// terminating zero. Results are 1 on success and 0 on failure; nothing throws. Names are kept
// as callers load them ("qelkpx2log.dll"); the platform loader maps ".dll" and ".exe" when it
// loads or looks up a module.
#include <cstddef>

// Module ids of the deliverables and files named by GetModuleName.
namespace module_id {
inline constexpr int ControllerClient = 4;  // qelkpx2vrt.dll
inline constexpr int SpoolerUi = 9;         // qelkpx2mui.dll
inline constexpr int DocumentProcessor = 10; // qelkpx2dp.exe
inline constexpr int Logging = 11;          // qelkpx2log.dll
inline constexpr int GdiInstaller = 13;     // qelkpx2gdicp.exe
inline constexpr int UserInterface = 14;    // qelkpx2ui.dll
inline constexpr int DataModel = 16;        // qelkpx2dm.dll
inline constexpr int LayoutDecisions = 18;  // qelkpx2ab.dll
inline constexpr int TilingEngine = 19;     // qelkpx2packaging/qelplt_vortel.dll
inline constexpr int TilingConfig = 20;     // qelkpx2packaging/config.properties
inline constexpr int PdlManager = 21;       // qelkpx2packaging/qelkpx2pdlmng.dll
inline constexpr int TesselManager = 22;    // qelkpx2packaging/qelkpx2tesselmng.dll
inline constexpr int BackChannel = 23;      // qelkpx2bccom.dll
inline constexpr int HelpPrefix = 24;       // qelkpx2
inline constexpr int Ping = 26;             // qelkpx2bcnet.dll
inline constexpr int DeviceSettingsUi = 27; // qelkpx2dsui.dll
inline constexpr int TextManager = 28;      // qelkpx2kvr.dll
} // namespace module_id

// The file name of module `id`. Fails for an id outside the table or when out cannot hold the
// name and its zero (nothing is written then).
short GetModuleName(int id, wchar_t* out, std::size_t outSize);

// The folder of the loaded module `callerId` with its trailing '/', followed by the name of
// `targetId`. Fails when the caller's module is not loaded in this process, when its path does
// not fit in out, or when the result does not fit.
short GetModulePath(int callerId, int targetId, wchar_t* out, std::size_t outSize);

// The folder of the loaded module `id`, with its trailing '/' (cut at the path's last '/').
// Fails when the module is not loaded or its path does not fit.
short GetModuleFolder(int id, wchar_t* out, std::size_t outSize);

// The user's temporary folder without its trailing '/', in memory of plat::LocalAlloc, or null.
// Release it with FreeTempFolder (or plat::LocalFree).
wchar_t* GetTempFolder();
// Releases a text of GetTempFolder; null is allowed.
void FreeTempFolder(wchar_t* folder);

// Appends base, "_", the decimal number and the suffix of `type` (0 ".qelkpx2", 1 "_dm.qelkpx2",
// 2 "_thumb_bw.qelkpx2", 3 "_thumb_gl.qelkpx2") to the text already in out. Fails when count is
// not positive, number is negative, type is unknown, or the whole does not fit.
short BuildJobFileName(wchar_t* out, std::size_t outSize, const wchar_t* base, int count, int number, int type);

// Writes the temporary folder, '/' and the job file name of type 3 into out.
short BuildTempThumbnailPath(wchar_t* out, std::size_t outSize, const wchar_t* base, int count, int number);

// Writes the folder of module `callerId`, "qelkpx2", the help language code of `language` and
// ".chm". The result is that of GetModulePath, and 0 when the whole does not fit.
short GetHelpFilePath(int callerId, int language, wchar_t* out, std::size_t outSize);
