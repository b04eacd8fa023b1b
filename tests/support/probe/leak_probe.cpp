// Leaks one block when given an argument, otherwise frees everything. Run
// under the sanitizers, it shows that a real leak still fails a run.
#include <cstdlib>

static void* volatile kept;

int main(int argc, char**) {
    kept = std::malloc(64);
    if (argc > 1) kept = nullptr;  // the only pointer to it is gone
    else std::free(kept);
    return 0;
}
