#include "docproc/LogicStrategy.h"

#include "docproc/Exceptions.h"

NoSoftProofAccounting::NoSoftProofAccounting() = default;

void NoSoftProofAccounting::Steps(vexa::IPrinterConfig* printerConfig, IDocument* document, std::uint32_t pageNumber)
{
    if (pageNumber != 0)
        m_ab.Run(printerConfig, document, pageNumber);
    m_morvui.Run(printerConfig, window_kind::Accounting, document, pageNumber);
}

void NoSoftProofAccounting::ProcessPage(vexa::IPrinterConfig* printerConfig, IDocument* document,
    std::uint32_t pageNumber)
{
    Guarded([&] { Steps(printerConfig, document, pageNumber); });
}

void InkedAreaNoSoftProofAccounting::ProcessPage(vexa::IPrinterConfig* printerConfig, IDocument* document,
    std::uint32_t pageNumber)
{
    Guarded([&] {
        m_tessel.Run(document, pageNumber);
        Steps(printerConfig, document, pageNumber);
    });
}

SoftProofNoAccounting::SoftProofNoAccounting() = default;

void SoftProofNoAccounting::RunSoftProofPage(vexa::IPrinterConfig* printerConfig, int kind, IDocument* document,
    std::uint32_t pageNumber)
{
    m_morvui.Run(printerConfig, kind, document, pageNumber);
    if (kind != window_kind::SoftProof && kind != window_kind::SoftProofWithAccounting)
        return;
    if (m_morvui.IsSoftProofClosed())
        m_thumbnails.StopThumbnails();
    else
        m_thumbnails.Run(document, pageNumber, m_morvui.ThumbnailCallback());
}

void SoftProofNoAccounting::Steps(vexa::IPrinterConfig* printerConfig, IDocument* document, std::uint32_t pageNumber)
{
    m_ab.Run(printerConfig, document, pageNumber);
    RunSoftProofPage(printerConfig, window_kind::SoftProof, document, pageNumber);
}

void SoftProofNoAccounting::ProcessPage(vexa::IPrinterConfig* printerConfig, IDocument* document,
    std::uint32_t pageNumber)
{
    Guarded([&] { Steps(printerConfig, document, pageNumber); });
}

void SoftProofNoAccounting::WaitForClosing()
{
    m_morvui.WaitForClosing();
    m_thumbnails.StopThumbnails();
}

void SoftProofNoAccounting::CloseWindows()
{
    m_morvui.CloseWindows();
    m_thumbnails.StopThumbnails();
}

void SoftProofNoAccounting::DocumentComplete(std::uint32_t)
{
    m_morvui.Ui()->DocumentComplete();
    m_thumbnails.SetNoMorePages();
}

void SoftProofAccounting::Steps(vexa::IPrinterConfig* printerConfig, IDocument* document, std::uint32_t pageNumber)
{
    m_ab.Run(printerConfig, document, pageNumber);
    RunSoftProofPage(printerConfig, window_kind::SoftProofWithAccounting, document, pageNumber);
}

void SoftProofOnWarningAccounting::Steps(vexa::IPrinterConfig* printerConfig, IDocument* document,
    std::uint32_t pageNumber)
{
    RunSoftProofPage(printerConfig, window_kind::Accounting, document, pageNumber);
    const bool warning = m_ab.Run(printerConfig, document, pageNumber);
    if (!m_warningSeen && warning)
        m_warningSeen = true;
    if (m_warningSeen)
        RunSoftProofPage(printerConfig, window_kind::SoftProofWithAccounting, document, pageNumber);
}

void NoSoftProofAccountingBeforeUI::ProcessPage(vexa::IPrinterConfig* printerConfig, IDocument* document,
    std::uint32_t pageNumber)
{
    Guarded([&] { m_morvui.Run(printerConfig, window_kind::AccountingBeforeProcessing, document, pageNumber); });
}
