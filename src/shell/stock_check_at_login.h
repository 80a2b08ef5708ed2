#pragma once

class DbCommand;

// At an administrator's login: the check of the stock counters, and when some disagree with the
// movements, the question whether to repair them (how many, a few examples). A check that cannot run
// or is cancelled says nothing; the login goes on either way.
void OfferStockRepairAtLogin(DbCommand &command);
