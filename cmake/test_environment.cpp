// Linked into every test binary: makes the source and build directories and the offscreen Qt
// platform known to the tests however they are started (ctest, or the binary run by hand), and
// the plain locale.
#include <cstdlib>
#include <initializer_list>

namespace {

struct TestEnvironment {
    TestEnvironment()
    {
        setenv("RXQ_SOURCE_DIR", RXQ_TEST_SOURCE_DIR, 0);
        setenv("RXQ_BINARY_DIR", RXQ_TEST_BINARY_DIR, 0);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // The programs' language follows the locale: the tests' is the plain one, whatever the
        // shell's (a test that wants another sets it).
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            unsetenv(name);
        setenv("LANG", "C.UTF-8", 1);
    }
};

const TestEnvironment environment;

}  // namespace
