#include "gateway/JobWindows.h"

#include "core/MorvuiException.h"

namespace {

// The job windows of this library.
class LibraryWindows final : public IJobWindows {
public:
    std::unique_ptr<IJobDialog> MakeAccountingDialog(vexa::IPrinterConfig*, const std::wstring&, int, bool) override
    {
        throw MorvuiException("The accounting window is not available");
    }
    std::unique_ptr<IJobDialog> MakePasswordDialog(vexa::IPrinterConfig*, const std::wstring&) override
    {
        throw MorvuiException("The print-password window is not available");
    }
    std::unique_ptr<ISoftProofWindow> MakeSoftProof(vexa::IDocumentSettings*, vexa::IPrinterConfig*, WindowGates&,
        const std::wstring&, PagesManager*, bool) override
    {
        throw MorvuiException("The soft proof window is not available");
    }
};

} // namespace

IJobWindows& LibraryJobWindows()
{
    static LibraryWindows windows;
    return windows;
}
