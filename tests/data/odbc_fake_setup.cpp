// A driver set-up routine for the tests: it records what the installer handed it and answers
// as the test asks, so that a test can tell the routine's work from the fallback's.
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int ConfigDSN(void *, unsigned short request, const char *, const char *attributes)
{
    if (const char *log = std::getenv("TARVIN_FAKE_SETUP_LOG")) {
        if (FILE *f = std::fopen(log, "wb")) {
            std::fprintf(f, "%u\n", unsigned(request));
            // The pairs up to the empty one, with their NULs and the final NUL.
            const char *p = attributes;
            while (*p)
                p += std::strlen(p) + 1;
            std::fwrite(attributes, 1, size_t(p - attributes) + 1, f);
            std::fclose(f);
        }
    }
    const char *answer = std::getenv("TARVIN_FAKE_SETUP_ANSWER");
    return answer && std::strcmp(answer, "1") == 0;
}
