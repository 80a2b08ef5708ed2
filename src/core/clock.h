#pragma once

#include <QDate>
#include <QDateTime>

// What "today" and "now" are for the program: the system's clock, unless a test has set a moment
// of its own, so that a case about dates does not depend on the day or the minute it runs.
namespace Clock {

QDateTime now();
QDate today();
// From now on the clock shows this moment (tests); an invalid one lets it follow the system again.
void setNow(const QDateTime &moment);

} // namespace Clock
