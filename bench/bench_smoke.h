#pragma once

#include <QtGlobal>

// A smoke run (BENCH_SMOKE set, as CTest runs every benchmark): a small catalogue and one run, so a
// benchmark that stops working is noticed. Its figures mean nothing.
inline bool smokeRun()
{
    return qEnvironmentVariableIsSet("BENCH_SMOKE");
}

// The size or count of a full run, or the small one of a smoke run.
inline int fullOrSmoke(int full, int smoke)
{
    return smokeRun() ? smoke : full;
}
