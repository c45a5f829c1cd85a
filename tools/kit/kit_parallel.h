// Work of the data kit spread over a few threads.  Each job writes only its
// own result, so what comes out does not depend on the order they run in.
#pragma once

#include <functional>

// Runs job(0) to job(count - 1) on up to four threads and returns when all
// are done.
void KitParallelFor(int count, const std::function<void(int)>& job);
