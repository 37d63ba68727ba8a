// qelkpx2dp: the document processor, started once per print job by the rendering side.
#include <cstdio>
#include <cstring>
#include <vector>

#include "docproc/ProcessArgumentsHandler.h"
#include "foundation/LogClient.h"
#include "plat/Text.h"

QEL_LOG_CLIENT_MODULE_ID(10)

namespace {

const char* const kUsage
    = "usage: qelkpx2dp PRINTER ACCOUNTING JOB-NAME JOB-ID UNIQUE-ID OUTPUT-FILE DATA-PATH SHEET-SET\n"
      "  The document processor of one print job. The rendering side (qelrenderside) starts it for\n"
      "  each job with these eight arguments and sends it the job's pages; it is not run by hand.\n"
      "  Exit status: 0 the job was spooled, 1 it failed, 2 it was aborted (the reason on standard\n"
      "  error).\n";

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::vector<std::wstring> texts;
    std::vector<const wchar_t*> arguments;
    try {
        for (int i = 1; i < argc; ++i)
            texts.push_back(plat::FromUtf8(argv[i]));
        for (const std::wstring& text : texts)
            arguments.push_back(text.c_str());
        return DocumentProcessorMain(static_cast<int>(arguments.size()), arguments.data());
    } catch (...) {
        return 1;
    }
}
