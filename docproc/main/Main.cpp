// qelkpx2dp: the document processor, started once per print job by the rendering side.
#include <vector>

#include "docproc/ProcessArgumentsHandler.h"
#include "foundation/LogClient.h"
#include "plat/Text.h"

QEL_LOG_CLIENT_MODULE_ID(10)

int main(int argc, char** argv)
{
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
