#pragma once

// Lets pending window messages run, then waits ms milliseconds while still
// serving them, so other windows refresh while the acting one stays on screen.
// TARVIN_PAUSE_SCALE (a factor, 0 for none) or setPauseScale shortens the wait in tests.
void pauseWithEvents(int ms);

// Lets pending window messages run once, without waiting.
void processPendingEvents();

void setPauseScale(double factor);
double pauseScale();
