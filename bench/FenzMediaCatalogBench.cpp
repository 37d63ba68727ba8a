// Reading a getMediaCatalogElements answer of 300 media types through the generated layer.
#include "soapH.h"
#include "fenzsoap/FenzLimits.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

std::string Answer(int mediaTypes)
{
    std::ifstream in(std::string(QEL_SOURCE_DIR) + "/standins/printer/webservice/fixtures/getMediaCatalogElements.xml");
    std::stringstream s;
    s << in.rdbuf();
    std::string xml = s.str();
    xml = xml.substr(xml.find("?>") + 2);
    const std::string open = "<fenzDataResource:mediaType ";
    const std::string close = "</fenzDataResource:mediaType>";
    auto from = xml.find(open);
    auto to = xml.find(close, from);
    if (from == std::string::npos || to == std::string::npos)
        throw std::runtime_error("fixture has no media type");
    to += close.size();
    const std::string one = xml.substr(from, to - from);
    const std::string idAttr = "mediaTypeId=\"";
    std::string many;
    for (int i = 0; i < mediaTypes; ++i) {
        std::string copy = one;
        auto at = copy.find(idAttr);
        if (at != std::string::npos)
            copy.insert(copy.find('"', at + idAttr.size()), "-" + std::to_string(i));
        many += copy;
    }
    xml.replace(from, to - from, many);
    std::string env = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope";
    for (const Namespace* ns = namespaces; ns->id; ++ns)
        env += std::string(" xmlns:") + ns->id + "=\"" + ns->ns + "\"";
    env += "><SOAP-ENV:Body>" + xml + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + std::to_string(env.size())
        + "\r\n\r\n" + env;
}

void BM_ReadMediaCatalog300(benchmark::State& state)
{
    const std::string answer = Answer(300);
    for (auto _ : state) {
        std::istringstream in(answer);
        struct soap* soap = soap_new();
        fenzsoap::ApplyLimits(soap);
        soap->is = &in;
        fenzServicesPrinterMonitoring__GetMediaCatalogElementsResponse resp;
        int rc = soap_recv___fenzServicesPrinterMonitoring__getMediaCatalogElements(soap, &resp);
        if (rc != SOAP_OK || !resp.fenzDataResource__mediaCatalog || !resp.fenzDataResource__mediaCatalog->mediaTypes
            || resp.fenzDataResource__mediaCatalog->mediaTypes->mediaType.size() != 300)
            state.SkipWithError("answer not read");
        soap_destroy(soap);
        soap_end(soap);
        soap_free(soap);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(answer.size()));
    state.counters["answer_bytes"] = static_cast<double>(answer.size());
}
BENCHMARK(BM_ReadMediaCatalog300)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
