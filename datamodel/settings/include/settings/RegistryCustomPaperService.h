#pragma once
// Custom papers of a printer: the user's own in the per-user subkey "CustomPaper" (value name =
// paper name), the shared ones as "CustomPaper_0", "CustomPaper_1", ... in the printer's
// shared data. Stored data (REG_BINARY): width, length and name as UTF-16 texts, each followed
// by a zero unit, with two zero bytes after the width and after the length.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "registry/RegistryOperations.h"
#include "settings/CustomPageSize.h"

// The number of a decimal text (sign, digits, fraction, exponent); 0 for any other text.
double ParseDecimal(std::wstring_view text);

class RegistryCustomPaperService {
public:
    using PaperList = std::vector<std::unique_ptr<vexa::CustomPageSize>>;

    RegistryCustomPaperService(const wchar_t* printerName, plat::HANDLE printer);
    virtual ~RegistryCustomPaperService();

    // Each read replaces both lists. Raise RegistryOperationFailure when nothing can be read.
    const PaperList& GetLocalCustomPapers();
    const PaperList& GetSharedCustomPapers();

    void SaveCustomPaper(const vexa::ICustomPageSize& paper);
    void WriteLocalCustomPapers(const std::vector<const vexa::ICustomPageSize*>& papers);
    void AppendSharedCustomPapers(const std::vector<const vexa::ICustomPageSize*>& papers);
    void DeleteLocalCustomPapers(const std::set<std::wstring>& names);
    // Raises RegistryOperationFailure when the shared papers cannot be read.
    void DeleteSharedCustomPapers(const std::vector<const vexa::ICustomPageSize*>& papers);

    std::int32_t CountLocalCustomPapers();
    std::int32_t CountSharedCustomPapers();

    // The position of the first paper of the same name, or -1.
    static std::int32_t FindCustomPaperByName(const PaperList& papers, const vexa::ICustomPageSize& paper);

    // The stored data of a paper.
    static std::vector<plat::BYTE> PaperData(const vexa::ICustomPageSize& paper);

private:
    void ClearLists();
    void WriteShared(std::int32_t index, const vexa::ICustomPageSize& paper);

    RegistryOperations m_operations;
    std::wstring m_printerName;
    PaperList m_localPapers;
    PaperList m_sharedPapers;
};
