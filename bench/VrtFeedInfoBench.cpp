// Controller client on loopback: VrtGetFeedInfo calls per second, and one full device query
// (type lookup, attributes, condition lists) as the back channel's status read makes it.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include "standin/Controller.h"
#include "vrt/VrtApi.h"

namespace {

struct Session {
    std::unique_ptr<standin::Controller> controller;
    std::uint32_t connection { 0 }, session { 0 };
    Session()
    {
        std::string error;
        auto f = standin::Fixture::Load(std::string(QEL_SOURCE_DIR) + "/standins/controller/fixtures/qw7000.fixture", error);
        controller = std::make_unique<standin::Controller>(std::move(*f));
        controller->ListenTcp();
        controller->Start();
        setenv("Vrt_TcpIp_Port", std::to_string(controller->Port()).c_str(), 1);
        VrtInit();
        VrtConnect(&connection, L"127.0.0.1", L"Bench", 0);
        VrtLogin(&session, connection, L"operator", L"secret");
    }
    ~Session()
    {
        VrtDisconnect(connection);
        VrtExit();
    }
};

void FeedInfo(benchmark::State& state)
{
    Session s;
    std::int32_t ids[8] = { 11200, 11201, 11202, 11204, 11211, 11205, 11203, 1210 }, v[8], st[8];
    void* values[8];
    for (int i = 0; i < 8; ++i)
        values[i] = &v[i];
    for (auto _ : state)
        benchmark::DoNotOptimize(VrtGetFeedInfo(s.session, 1, 8, ids, values, st));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FeedInfo);

void FullDeviceQuery(benchmark::State& state)
{
    Session s;
    for (auto _ : state) {
        std::int32_t count = 1, index = -1;
        VrtGetDeviceTypeInfo(s.session, 802, &count, &index);
        std::int32_t ids[5] = { 10827, 10828, 829, 830, 831 }, v[5], st[5];
        void* values[5] = { &v[0], &v[1], &v[2], &v[3], &v[4] };
        VrtGetDeviceInfo(s.session, index, 5, ids, values, st);
        std::int32_t codes[5], second[5];
        count = 5;
        VrtGetDeviceErrors(s.session, index, &count, codes, second);
        count = 5;
        VrtGetDeviceWarnings(s.session, index, &count, codes);
        count = 5;
        benchmark::DoNotOptimize(VrtGetDeviceWaitings(s.session, index, &count, codes));
    }
}
BENCHMARK(FullDeviceQuery);

} // namespace

BENCHMARK_MAIN();
