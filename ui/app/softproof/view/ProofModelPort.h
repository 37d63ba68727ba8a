#pragma once
// What the soft-proof window asks of the model of the page on display and of the job's pages.
// SoftProofModelBinding and ProofPagesBinding adapt any class with these operation names (the
// soft-proof model, the gateway's pages manager), so the window is built and tested on its own.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Model;

class SoftProofModelPort {
public:
    virtual ~SoftProofModelPort() = default;
    // The settings model behind the tiles and preset cards.
    virtual Model* GetSettingsModel() = 0;
    virtual void SelectPage(std::uint32_t page) = 0;
    virtual std::uint32_t GetCurrentPage() = 0;
    // Kinds 0 to 5: empty page, clipped, scale out of range, media request type, media request
    // size, legend not on top.
    virtual bool HasWarning(int kind) = 0;
    virtual void EvaluateWarnings() = 0;
    virtual std::map<std::wstring, int> GetValueIds() = 0;
    virtual std::map<std::wstring, std::wstring> GetValueTexts() = 0;
    virtual int GetPrinterWidth() = 0;
    virtual int GetInkedWidth() = 0;
    virtual int GetInkedLength() = 0;
    // The media deposits (MEDIA_DEPOSIT_ENUM values) that the finishing settings of the
    // document's first page allow, in their order; empty when the page has none to tell.
    virtual std::vector<int> GetFirstPageMediaDeposits() { return {}; }
};

template <class M>
class SoftProofModelBinding final : public SoftProofModelPort {
public:
    explicit SoftProofModelBinding(M& model) : m_model(model) { }
    Model* GetSettingsModel() override { return &m_model; }
    void SelectPage(std::uint32_t page) override { m_model.SelectPage(page); }
    std::uint32_t GetCurrentPage() override { return m_model.GetCurrentPage(); }
    bool HasWarning(int kind) override { return m_model.HasWarning(kind); }
    void EvaluateWarnings() override { m_model.EvaluateWarnings(); }
    std::map<std::wstring, int> GetValueIds() override { return m_model.GetValueIds(); }
    std::map<std::wstring, std::wstring> GetValueTexts() override { return m_model.GetValueTexts(); }
    int GetPrinterWidth() override { return static_cast<int>(m_model.GetPrinterWidth()); }
    int GetInkedWidth() override { return static_cast<int>(m_model.GetInkedWidth()); }
    int GetInkedLength() override { return static_cast<int>(m_model.GetInkedLength()); }
    std::vector<int> GetFirstPageMediaDeposits() override { return m_model.GetFirstPageMediaDeposits(); }

private:
    M& m_model;
};

class ProofPagesPort {
public:
    virtual ~ProofPagesPort() = default;
    // The page the window opens at.
    virtual std::uint32_t GetStartPage() = 0;
    // The page numbers in the order they arrived.
    virtual std::vector<std::uint32_t> GetPageNumbers() = 0;
    virtual bool IsDocumentComplete() = 0;
    // The thumbnail file of a page (empty until registered); throws MorvuiException for a page
    // that never arrived.
    virtual std::wstring GetThumbnailPath(std::uint32_t page) = 0;
    // Navigation by page number, whatever the order of arrival: the smallest number, the
    // number before or after `page` (the page itself at either end), the largest; 0 without
    // pages.
    virtual std::uint32_t GetFirstPageNumber() = 0;
    virtual std::uint32_t GetPreviousPageNumber(std::uint32_t page) = 0;
    virtual std::uint32_t GetNextPageNumber(std::uint32_t page) = 0;
    virtual std::uint32_t GetLastPageNumber() = 0;
};
