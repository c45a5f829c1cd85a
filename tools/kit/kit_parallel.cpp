/*
 * Runs numbered jobs on a small pool whose threads draw indices from one atomic counter, so each
 * index is taken once and a slow job ties up only its own thread.
 */
#include "tools/kit/kit_parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

void KitParallelFor(int count, const std::function<void(int)>& job) {
    // hardware_concurrency may return 0, which the max turns into 1.
    int threads = static_cast<int>(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
    threads = std::min(threads, count);
    if (threads <= 1) {
        for (int i = 0; i < count; ++i) job(i);
        return;
    }
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    for (int k = 0; k < threads; ++k)
        pool.emplace_back([&] {
            for (int i = next++; i < count; i = next++) job(i);
        });
    for (std::thread& t : pool) t.join();
}
