#pragma once
// The ticket of the XML command printers: the job-start documents, per page the page
// configuration (left out when it repeats the one sent last, front to back) and the data
// announcement, and the job end. Everything is read and written at construction.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docproc/Ticket.h"
#include "trux/TRUXHeaderCommand.h"

class IDocument;

class CTRUXTicket : public ITicket {
public:
    // Throws what reading the settings or a page's size throws; nothing is kept then.
    explicit CTRUXTicket(IDocument* document);
    ~CTRUXTicket() override;

    IBuffer* GetDocumentHeader() override { return m_documentHeader; }
    IBuffer* GetDocumentTrailer() override { return m_documentTrailer; }
    // The last page the job writes gets its "OFF" data command on the last copy asked for.
    IBuffer* GetPageHeader(std::int32_t page) override;
    // The process-wide empty buffer.
    IBuffer* GetPageTrailer(std::int32_t page) override;

    // The page's "SetConfiguration" command, or null when the document holds no settings for it.
    static std::unique_ptr<TRUXHeaderCommand> BuildPageConfiguration(IDocument* document, std::uint32_t page);

    // The driver-data value holding the job key, and its default.
    static constexpr const wchar_t* kJobKeyValue = L"CommandJobKey";
    static constexpr const char* kDefaultJobKey = "7C3A91E5";
    // The printer's job key: eight upper-case hexadecimal digits, else the default.
    static std::string ReadJobKey(const wchar_t* printerName);

private:
    using Group = std::vector<std::unique_ptr<TRUXHeaderCommand>>;

    void BuildCommands(IDocument* document);
    void AddJobStartCommands(IDocument* document);
    void AddPageCommands(IDocument* document, std::uint32_t page);
    void AddJobEndCommand();
    void BuildBuffers();
    IBuffer* MakeBuffer(const std::string& text);
    static std::string Text(const Group& group);

    std::vector<Group> m_commandGroups;
    // The data command of the job's last written page with "continue" "OFF".
    std::unique_ptr<TRUXHeaderCommand> m_finalData;
    IBuffer* m_documentHeader { nullptr };
    IBuffer* m_documentTrailer { nullptr };
    std::vector<IBuffer*> m_pageHeaders;
    IBuffer* m_finalHeader { nullptr };
    std::uint32_t m_finalPage { 0 };
    std::uint32_t m_finalCopies { 1 };
    std::uint32_t m_finalCalls { 0 };
    std::size_t m_finalGroup { 0 };
    bool m_backToFront { false };
    std::vector<std::unique_ptr<CBuffer>> m_buffers;
    std::vector<std::unique_ptr<std::uint8_t[]>> m_byteArrays;
};
