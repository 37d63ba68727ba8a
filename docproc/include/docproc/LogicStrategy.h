#pragma once
// The per-job policies of the processing thread: what is done with each page (layout decisions,
// inked-area analysis, soft-proof page events and thumbnails, the accounting window) and how the
// job ends. Each class is a composition of the component managers.
#include <cstdint>
#include <memory>

#include "docproc/ABModuleManager.h"
#include "docproc/Exceptions.h"
#include "docproc/MorvuiManager.h"
#include "docproc/TesselManager.h"
#include "docproc/ThumbnailGeneratorManager.h"

class IDocument;

namespace vexa {
class IPrinterConfig;
}

class LogicStrategy {
public:
    virtual ~LogicStrategy() = default;
    // docproc::InvalidOperation after the strategy's windows were closed.
    virtual void ProcessPage(vexa::IPrinterConfig* printerConfig, IDocument* document, std::uint32_t pageNumber) = 0;
    virtual void WaitForClosing() = 0;
    virtual void CloseWindows() = 0;
    virtual bool IsSubmissionAllowed() = 0;
    virtual bool IsAbortRequested() = 0;
    virtual void DocumentComplete(std::uint32_t pageCount) = 0;
    virtual bool IsWindowClosed() { return true; }
    // The class name, for logs and tests.
    virtual const char* Name() const = 0;
};

// What every strategy with a window manager answers.
class WindowedStrategy : public LogicStrategy {
public:
    void WaitForClosing() override { m_morvui.WaitForClosing(); }
    void CloseWindows() override { m_morvui.CloseWindows(); }
    bool IsSubmissionAllowed() override { return !m_morvui.IsUserAbortRequested(); }
    bool IsAbortRequested() override { return m_morvui.IsUserAbortRequested(); }
    void DocumentComplete(std::uint32_t) override { m_morvui.Ui()->DocumentComplete(); }

    MorvuiManager& Morvui() { return m_morvui; }

protected:
    // Runs the step; on docproc::InvalidOperation closes the windows and throws it on.
    template <class F>
    void Guarded(F step)
    {
        try {
            step();
        } catch (const docproc::InvalidOperation&) {
            CloseWindows();
            throw;
        }
    }

    MorvuiManager m_morvui;
};

class NoSoftProofAccounting : public WindowedStrategy {
public:
    NoSoftProofAccounting();
    void ProcessPage(vexa::IPrinterConfig* printerConfig, IDocument* document, std::uint32_t pageNumber) override;
    const char* Name() const override { return "NoSoftProofAccounting"; }

protected:
    void Steps(vexa::IPrinterConfig* printerConfig, IDocument* document, std::uint32_t pageNumber);

    ABModuleManager m_ab;
};

class InkedAreaNoSoftProofAccounting : public NoSoftProofAccounting {
public:
    void ProcessPage(vexa::IPrinterConfig* printerConfig, IDocument* document, std::uint32_t pageNumber) override;
    const char* Name() const override { return "InkedAreaNoSoftProofAccounting"; }

private:
    TesselManager m_tessel;
};

class SoftProofNoAccounting : public WindowedStrategy {
public:
    SoftProofNoAccounting();
    void ProcessPage(vexa::IPrinterConfig* printerConfig, IDocument* document, std::uint32_t pageNumber) override;
    void WaitForClosing() override;
    void CloseWindows() override;
    void DocumentComplete(std::uint32_t pageCount) override;
    const char* Name() const override { return "SoftProofNoAccounting"; }

protected:
    virtual void Steps(vexa::IPrinterConfig* printerConfig, IDocument* document, std::uint32_t pageNumber);
    void RunSoftProofPage(vexa::IPrinterConfig* printerConfig, int kind, IDocument* document, std::uint32_t pageNumber);

    ABModuleManager m_ab;
    ThumbnailGeneratorManager m_thumbnails;
};

class SoftProofAccounting : public SoftProofNoAccounting {
public:
    const char* Name() const override { return "SoftProofAccounting"; }

protected:
    void Steps(vexa::IPrinterConfig* printerConfig, IDocument* document, std::uint32_t pageNumber) override;
};

class SoftProofOnWarningAccounting : public SoftProofAccounting {
public:
    const char* Name() const override { return "SoftProofOnWarningAccounting"; }

protected:
    void Steps(vexa::IPrinterConfig* printerConfig, IDocument* document, std::uint32_t pageNumber) override;

private:
    bool m_warningSeen { false };
};

// The inked-area variant of a soft-proof class: the analysis first, then the base's steps, under
// one guard.
template <class Base, const char* ClassName>
class InkedArea : public Base {
public:
    void ProcessPage(vexa::IPrinterConfig* printerConfig, IDocument* document, std::uint32_t pageNumber) override
    {
        this->Guarded([&] {
            m_tessel.Run(document, pageNumber);
            this->Steps(printerConfig, document, pageNumber);
        });
    }
    const char* Name() const override { return ClassName; }

private:
    TesselManager m_tessel;
};

inline constexpr char InkedAreaSoftProofNoAccountingName[] = "InkedAreaSoftProofNoAccounting";
inline constexpr char InkedAreaSoftProofAccountingName[] = "InkedAreaSoftProofAccounting";
inline constexpr char InkedAreaSoftProofOnWarningAccountingName[] = "InkedAreaSoftProofOnWarningAccounting";
using InkedAreaSoftProofNoAccounting = InkedArea<SoftProofNoAccounting, InkedAreaSoftProofNoAccountingName>;
using InkedAreaSoftProofAccounting = InkedArea<SoftProofAccounting, InkedAreaSoftProofAccountingName>;
using InkedAreaSoftProofOnWarningAccounting
    = InkedArea<SoftProofOnWarningAccounting, InkedAreaSoftProofOnWarningAccountingName>;

class NoSoftProofAccountingBeforeUI : public WindowedStrategy {
public:
    void ProcessPage(vexa::IPrinterConfig* printerConfig, IDocument* document, std::uint32_t pageNumber) override;
    bool IsWindowClosed() override { return m_morvui.IsAccountingClosed(); }
    const char* Name() const override { return "NoSoftProofAccountingBeforeUI"; }
};
