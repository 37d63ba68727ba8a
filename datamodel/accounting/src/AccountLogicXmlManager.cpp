/*
 * Turns an accounting document into a submission mode, a ticket encoding and a set of fields. Load
 * starts from a cleared state, reads the ticket, builds the fields and sets m_loaded last. A
 * failure that it handles clears everything again and goes on to the caller as an exception, so no
 * partly read document is kept.
 */
#include "accounting/AccountLogicXmlManager.h"

#include <cerrno>
#include <climits>
#include <cwchar>
#include <optional>

#include "accounting/AccountingExceptions.h"

namespace vexa {

namespace {

using E = accountlogicLib::CEnumerations;

// A decimal integer with an optional leading sign and nothing around it.
std::optional<int> ParseLength(const std::wstring& text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        ++i;
    if (i == text.size())
        return std::nullopt;
    // wcstoll would skip leading blanks and stop quietly at the first foreign character, so the
    // text is checked beforehand: "12px" and " 12" give none, "+12" gives 12.
    for (std::size_t k = i; k < text.size(); ++k) {
        if (text[k] < L'0' || text[k] > L'9')
            return std::nullopt;
    }
    // errno is cleared because wcstoll sets it only on overflow. The range test then refuses
    // numbers that fit long long but not int, such as 3000000000.
    errno = 0;
    const long long value = std::wcstoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

// Embedded wins whatever the separate file says. Otherwise a supported separate file gives 3, even
// beside simple support in the same file, and simple support alone gives 2. With both sides at
// false there is no way to submit, and the document counts as invalid.
int SubmissionMode(const accountlogicLib::CSubmissionType& submission)
{
    const auto same = submission.GetInsamefile()->GetSupported();
    const auto separate = submission.GetInseparatefile()->GetSupported();
    if (same == E::InsamefileType_Supported_embedded)
        return 4;
    if (separate == E::InseparatefileType_Supported_true
        && (same == E::InsamefileType_Supported_false || same == E::InsamefileType_Supported_simple))
        return 3;
    if (same == E::InsamefileType_Supported_simple && separate == E::InseparatefileType_Supported_false)
        return 2;
    throw InvalidAccountLogicXmlFile();
}

} // namespace

void AccountLogicXmlManager::Load(const wchar_t* path)
{
    Clear();
    try {
        auto document = accountlogicLib::CAccountlogic::CreateInstance();
        ReadDocument(path, *document);
        auto ticket = document->GetTicket();
        // Without a ticket there is no submission mode: the document is of no use here.
        if (!ticket)
            throw InvalidAccountLogicXmlFile();
        ReadTicket(*ticket);
        BuildFields(document->GetFields());
        m_loaded = true;
    } catch (const LtXmlLib20::CLtException& e) {
        Log(e.GetMessageW().c_str());
        Fail();
        throw AccountLogicXmlManagerFailure();
    } catch (const InvalidAccountLogicXmlFile&) {
        Log(L"The Xml file is invalid.");
        Fail();
        throw;
    } catch (const InvalidTicketEncoding&) {
        Log(L"The Ticket encoding has not been created.");
        Fail();
        throw;
    } catch (const AccountLogicXmlManagerFailure&) {
        Fail();
        throw;
    }
}

void AccountLogicXmlManager::ReadTicket(const accountlogicLib::CTicketType& ticket)
{
    auto submission = ticket.GetSubmission();
    m_submissionMode = SubmissionMode(*submission);
    // Modes 2 and 4 leave m_ticketEncoding null, so GetTicketEncoding throws for them.
    if (m_submissionMode != 3)
        return;
    auto setting = ticket.GetQjt()->GetSetting();
    auto separate = submission->GetInseparatefile();
    // Without an account prefix the binding's getter fails, which counts as an unreadable file.
    const std::wstring prefix = separate->GetAccountprefix();
    auto jobName = separate->GetJobname();
    const auto settingMaxLength = ParseLength(setting->GetMaxlength());
    // A missing job name ends like a length that is no number: no encoding, and
    // InvalidTicketEncoding.
    const auto jobNameMaxLength = jobName ? ParseLength(jobName->GetMaxlength()) : std::nullopt;
    if (!settingMaxLength || !jobNameMaxLength) {
        Clear();
        throw InvalidTicketEncoding();
    }
    m_ticketEncoding = std::make_unique<TicketEncoding>(
        *settingMaxLength, *jobNameMaxLength, setting->GetXpath(), setting->GetName(), prefix);
}

} // namespace vexa
