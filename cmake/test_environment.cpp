// Linked into every test binary: makes the source and build directories and the offscreen Qt
// platform known to the tests however they are started (ctest, or the binary run by hand).
#include <cstdlib>

namespace {

struct TestEnvironment {
    TestEnvironment()
    {
        setenv("RXQ_SOURCE_DIR", RXQ_TEST_SOURCE_DIR, 0);
        setenv("RXQ_BINARY_DIR", RXQ_TEST_BINARY_DIR, 0);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
};

const TestEnvironment environment;

}  // namespace
