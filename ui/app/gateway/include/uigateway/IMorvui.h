#pragma once
// The user-interface library's gateway as its callers see it: the export GetClass gives a new
// IMorvui, the caller hands it the library's module handle (SetModule), uses it, and at the end
// takes the handle back (GetModule), calls Release and frees the library.
//
// The operations are declared in the library's slot order; the destructor comes last. None of
// them lets an exception reach its caller except PageEvent and ThumbnailReady for a page the
// library cannot take (see below).
#include <cstdint>

#include "plat/Loader.h"

namespace vexa {
class IDocumentSettings;
class IPrintSettings;
class IPrinterConfig;
} // namespace vexa

// Told once when a soft-proof or accounting window closes. Owned by the caller, which keeps it
// alive until the window has closed.
class ICloseCallback {
public:
    virtual ~ICloseCallback() = default;
    // abort: 0 when the user chose to submit the job, any other value when the user aborted.
    virtual void OnClosed(std::int32_t abort) = 0;
};

// Window kinds of OpenSoftProofUI.
namespace morvui_mode {
inline constexpr std::int32_t Accounting = 0;
inline constexpr std::int32_t SoftProof = 1;
inline constexpr std::int32_t SoftProofWithAccounting = 2;
} // namespace morvui_mode

// Results of OpenDriverUI.
namespace morvui_result {
inline constexpr std::int32_t Confirmed = 0;
inline constexpr std::int32_t Cancelled = 1;
inline constexpr std::int32_t Failed = 3;
} // namespace morvui_result

class IMorvui {
public:
    virtual void SetModule(plat::HMODULE module) = 0;
    virtual plat::HMODULE GetModule() = 0;
    // Destroys the gateway; waits for its window threads, so ask them to close (Signal) first.
    virtual void Release() = 0;
    virtual void OpenSplash() = 0;
    virtual void CloseSplash() = 0;
    // The printing-preferences dialog, modal on the calling thread: morvui_result.
    virtual std::int32_t OpenDriverUI(vexa::IPrintSettings* printSettings, vexa::IPrinterConfig* printerConfig,
        const wchar_t* caption, std::int32_t mode)
        = 0;
    // Opens the accounting window (mode 0) or the soft-proof window (1, 2) on the library's own
    // thread and returns at once. The callback is called once when that window closes. The unique
    // id of the job (the settings' job file prefix) names the thumbnails the library looks for.
    virtual void OpenSoftProofUI(std::int32_t mode, vexa::IDocumentSettings* documentSettings,
        vexa::IPrinterConfig* printerConfig, const wchar_t* printerName, ICloseCallback* callback)
        = 0;
    // Page n is available to the soft proof. Ignored before OpenSoftProofUI.
    virtual void PageEvent(std::uint32_t pageNumber) = 0;
    // Page n's scaled thumbnail is ready: the library reads
    // <temporary folder>/<unique id>_<n>_thumb_gl.qelkpx2. Ignored before OpenSoftProofUI.
    virtual void ThumbnailReady(std::uint32_t pageNumber) = 0;
    // The page at which the soft proof opens: after a soft-proof request, the page being
    // processed (the number of pages known so far), followed by a PageEvent for each page up to it.
    virtual void SetCurrentPage(std::uint32_t pageNumber) = 0;
    // No further page comes.
    virtual void DocumentComplete() = 0;
    // Asks the open windows to close; each then calls its callback as usual. Does not wait.
    virtual void Signal() = 0;
    // kind 0: the library's own error dialog (returns 1); 1: a message box with the error icon;
    // any other kind: with the information icon. flags are added to the box's style.
    virtual std::int32_t ShowMessageBox(std::int32_t kind, const wchar_t* caption, const wchar_t* text,
        std::uint32_t flags)
        = 0;

protected:
    // Only Release destroys a gateway.
    virtual ~IMorvui() = default;
};

// The library's export "GetClass": a new gateway owned by the caller, or null.
using MorvuiGetClassFunction = IMorvui* (*)();
