#pragma once
// The eight arguments of the program (no program name in front): printer name, accounting-before-
// processing flag, job name, job id, unique id, output file, data path, sheet-set marker.
#include <cstdint>
#include <string>

class ProcessArgumentsHandler {
public:
    // Never fails; with a count other than 8 or a null among the first seven, fields stay empty.
    ProcessArgumentsHandler(int argumentCount, const wchar_t* const* arguments);

    // The printer opens, the job id is not 0, the unique id is one plain file-name part (not
    // empty, no separator or control character, not "." or ".."), the output file's folder and
    // the data path exist.
    bool IsValid() const;

    // Each "8c695c5f" of the text becomes a double quote.
    static std::wstring UnescapeJobName(const std::wstring& text);
    // The unique id names the job's files: refused when it could name anything but a file in the
    // data path.
    static bool IsPlainUniqueId(const std::wstring& uniqueId);

    std::wstring printerName;
    std::wstring jobName;
    std::uint32_t jobId { 0 };
    std::wstring uniqueId;
    std::wstring outputFile;
    std::wstring dataPath;
    bool isSheetSet { false };
    bool accountingBeforeProcessing { false };
};

// The run of the program: parse, validate, handle the job's messages; always 0.
int DocumentProcessorMain(int argumentCount, const wchar_t* const* arguments);
