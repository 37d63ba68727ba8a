// The print and accounting tickets of a real document of a shipped text-language model: bytes of
// the framing, the ticket text decoded by iconv, and the job lines per setting.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DocprocTestSupport.h"
#include "accounting/AccountingExceptions.h"
#include "accounting/IField.h"
#include "docproc/Ticket.h"
#include "families/IImageSettings.h"
#include "families/IJobSettings.h"
#include "plat/Text.h"
#include "roots/IDocumentSettings.h"
#include "roots/IPageSettings.h"
#include "tickets/QjtTicket.h"

namespace fs = std::filesystem;

namespace doctest {
namespace {

std::string Bytes(IBuffer* buffer)
{
    if (buffer->GetSize() == 0)
        return {};
    return std::string(reinterpret_cast<const char*>(buffer->GetData()), buffer->GetSize());
}

// The UTF-16LE bytes decoded by iconv.
std::string Iconv(const std::string& utf16, const fs::path& folder)
{
    const fs::path in = folder / "ticket.utf16";
    const fs::path out = folder / "ticket.utf8";
    std::ofstream(in, std::ios::binary) << utf16;
    const std::string command = "iconv -f UTF-16LE -t UTF-8 '" + in.string() + "' > '" + out.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream result(out, std::ios::binary);
    std::ostringstream text;
    text << result.rdbuf();
    return text.str();
}

class QjtTicket : public DocumentTest {
protected:
    void Open(int pages, const std::wstring& model = L"QW4000")
    {
        m_model = model;
        std::vector<std::string> files;
        for (int i = 1; i <= pages; ++i)
            files.push_back("<" + std::to_string(i) + ">");
        OpenDocument(files, L"", false);
    }
    vexa::IDocumentSettings* Settings() { return m_document->GetDocumentSettings(); }
    vexa::IImageSettings* Image(unsigned page) { return Settings()->GetPageSettings(page)->GetImageSettings(); }

    // The print ticket's header: the 16 framing bytes checked, the text decoded.
    std::string PrintTicketText(vexa::IAccountingConfig* accounting = nullptr)
    {
        qjt::CTicket ticket(m_document.get(), accounting);
        const std::string header = Bytes(ticket.GetDocumentHeader());
        EXPECT_EQ(header.substr(0, 16), std::string("*QelJobBegin\x0A\x0D\xFF\xFE", 16));
        return Iconv(header.substr(16), m_root->tmp());
    }
};

} // namespace

TEST_F(QjtTicket, DumpDefault)
{
    Open(2);
    std::printf("quality %d defaults %d\n", (int)Image(1)->getQualityMode()->getComputedValue(), (int)Settings()->GetJobSettings()->getUsePrinterDefaults()->getComputedValue());
    std::printf("%s", PrintTicketText().c_str());
}

} // namespace doctest
