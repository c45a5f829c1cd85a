// Unpacking a packed 800 x 600 24-bit picture, and the whole archive load of
// it into a texture slot (read, unpack, copy).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "runtime/archive.h"
#include "runtime/huffman.h"
#include "runtime/picture_loader.h"
#include "runtime/texture.h"
#include "tools/kit/bmp_write.h"
#include "tools/kit/huffman_pack.h"
#include "tools/kit/vrk_write.h"

namespace {

// Something like a painted background: broad gradients, a few soft shapes,
// and a little grain, so the byte counts are those of a real picture.
std::vector<uint8_t> Picture(bool grainy) {
    const int w = 800, h = 600;
    std::mt19937 rng(7);
    std::vector<KitRgb> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int dx = x - 500, dy = y - 250;
            int glow = dx * dx + dy * dy < 150 * 150 ? 60 : 0;
            int grain = grainy ? static_cast<int>(rng() % 97) - 48 : static_cast<int>(rng() % 7);
            auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
            px[static_cast<size_t>(y) * w + x] = {clamp(40 + x / 5 + glow + grain), clamp(90 + y / 4 + grain / 2),
                                                  clamp(160 - y / 5 + glow / 2 + grain)};
        }
    return MakeBmp24(w, h, px.data());
}

const std::vector<uint8_t>& Packed(bool grainy) {
    static std::vector<uint8_t> packed[2] = {HuffmanPack(Picture(false)), HuffmanPack(Picture(true))};
    return packed[grainy ? 1 : 0];
}

void Unpack(benchmark::State& state, int32_t (*decode)(const uint8_t*, int32_t, uint8_t*, int32_t)) {
    const std::vector<uint8_t>& m = Packed(state.range(0) != 0);
    int32_t n = 0;
    for (auto _ : state) {
        n = decode(m.data(), static_cast<int32_t>(m.size()), DecodeBuffer, kPictureBufferSize);
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n);
    state.counters["packed_bytes"] = static_cast<double>(m.size());
}

void BM_HuffmanDecode(benchmark::State& state) { Unpack(state, HuffmanDecode); }
void BM_HuffmanDecodeTreeWalk(benchmark::State& state) { Unpack(state, HuffmanDecodeTreeWalk); }

void BM_LoadBmpArchive(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no temporary directory");
        return;
    }
    std::string archive = dir + "/bg.vrk";
    std::vector<KitMember> members = {{"PICTURE/BG/a.bin", std::vector<uint8_t>(1000, 1)},
                                      {"PICTURE/BG/bg.bmp", Picture(state.range(0) != 0)}};
    std::vector<ArchiveIndexEntry> rows;
    std::string error;
    if (!WriteArchive(archive, members, &rows, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Textures[0] = DeviceCreateTexture(1024, 1024, TextureFormat::A8R8G8B8);
    TextureSlots[0].inUse = 1;
    TextureSlots[0].width = 1024;
    TextureSlots[0].height = 1024;
    for (auto _ : state) {
        int32_t ok = LoadBmpArchive(0, archive.c_str(), rows[1].offset, rows[1].size);
        if (!ok) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(ok);
    }
    DeviceReleaseTexture(Textures[0]);
    Textures[0] = 0;
    TextureSlots[0] = {};
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace

// Argument 0: a smooth painted picture; 1: heavy grain (close to 8 bits a byte).
// Each argument's packed size is shown as packed_bytes (the picture is 1,440,054 bytes).
BENCHMARK(BM_HuffmanDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HuffmanDecodeTreeWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBmpArchive)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

namespace {
// The fixed part of every unpack: the tree and the decode table.
void BM_HuffmanDecodeSetUp(benchmark::State& state) {
    static std::vector<uint8_t> m = [] {
        std::vector<uint8_t> one = Picture(false);
        uint32_t counts[256];
        HuffmanCountBytes(one.data(), one.size(), counts);
        return HuffmanPackWithCounts(one.data(), 1, counts);
    }();
    for (auto _ : state) benchmark::DoNotOptimize(HuffmanDecode(m.data(), static_cast<int32_t>(m.size()), DecodeBuffer, 1));
}
}  // namespace
BENCHMARK(BM_HuffmanDecodeSetUp)->Unit(benchmark::kMicrosecond);
