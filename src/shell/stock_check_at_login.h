#pragma once

// At an administrator's login: the check of the stock counters, and when some disagree with the
// movements, the question whether to repair them (how many, a few examples). A check that cannot run
// or is cancelled says nothing; the login goes on either way. It reads and writes on a command of its
// own on the session's connection; every message comes after the repair's transaction has ended.
void OfferStockRepairAtLogin();
