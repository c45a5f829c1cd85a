// Gotos in a script that fills the buffer: the frame that runs a body of
// gotos to a label the script lacks, and the load that builds the labels.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "scenario/interpreter.h"

namespace {

void Put(std::vector<uint8_t>* b, int op, const char* text, size_t width, size_t pad) {
    b->push_back(static_cast<uint8_t>(op));
    size_t n = std::strlen(text);
    for (size_t i = 0; i < width; ++i) b->push_back(i < n ? static_cast<uint8_t>(text[i]) : 0);
    b->insert(b->end(), pad, 0);
}

// A block whose one body is `gotos` gotos to a missing label, then labels to
// the end of the buffer.
std::vector<uint8_t> FullScript(int gotos) {
    std::vector<uint8_t> body;
    for (int k = 0; k < gotos; ++k) Put(&body, OpGoto, ":absent", 32, 1);
    std::vector<uint8_t> file(kScriptHeaderSize, 0);
    uint32_t clause = 4 + static_cast<uint32_t>(body.size());
    uint32_t total = 4 + 37 + static_cast<uint32_t>(body.size());
    file.push_back(OpIf);
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(total >> (8 * i)));
    const char cond[32] = "Else";
    file.insert(file.end(), cond, cond + 32);
    file.push_back(0);
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(clause >> (8 * i)));
    file.insert(file.end(), body.begin(), body.end());
    while (file.size() + 34 <= static_cast<size_t>(kScriptBufferSize)) Put(&file, OpLabel, "present", 32, 1);
    return file;
}

void BM_FrameOfGotosToAMissingLabel(benchmark::State& state) {
    PlatformInit(PlatformBackend::Headless);
    std::vector<uint8_t> file = FullScript(static_cast<int>(state.range(0)));
    ScenarioInit();
    SetScriptBytes(file.data(), file.size());
    for (auto _ : state) {
        ScenarioState.pc = kScriptHeaderSize;
        ScenarioState.waitActive = 0;
        ScriptStep();
        benchmark::DoNotOptimize(ScenarioState.pc);
    }
}
BENCHMARK(BM_FrameOfGotosToAMissingLabel)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_LoadOfAFullScript(benchmark::State& state) {
    PlatformInit(PlatformBackend::Headless);
    std::vector<uint8_t> file = FullScript(1);
    for (auto _ : state) {
        SetScriptBytes(file.data(), file.size());
        benchmark::DoNotOptimize(ScriptLength);
    }
}
BENCHMARK(BM_LoadOfAFullScript)->Unit(benchmark::kMillisecond);

}  // namespace
