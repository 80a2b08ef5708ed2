// A print module of another version of the program: its table has one call fewer. Loading it
// must be refused before any of its calls is made.
#include "controls/print_support_calls.h"

#include <cstddef>

namespace {

struct EarlierCalls
{
    quint32 size;
    void (*calls[10])();
};

const EarlierCalls calls = {sizeof(EarlierCalls), {}};

} // namespace

extern "C" Q_DECL_EXPORT const EarlierCalls *tarvin_print_support_calls()
{
    return &calls;
}
