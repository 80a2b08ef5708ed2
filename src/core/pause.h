#pragma once

// Lets pending window messages run, then waits ms milliseconds while still
// serving them, so other windows refresh while the acting one stays on screen.
// TARVIN_PAUSE_SCALE (a factor, 0 for none) or setPauseScale shortens the wait in tests.
void pauseWithEvents(int ms);

// Lets pending window messages run once, without waiting.
void processPendingEvents();

void setPauseScale(double factor);
double pauseScale();

// Held while a write transaction is open (a connection holds one from begin to commit or rollback).
// Meanwhile the two functions above let timers, notifications and repaints run but no clicks or
// keys: those could start another write inside the open transaction or change the session. They
// wait in the queue until no hold is left.
class UserInputHold
{
public:
    UserInputHold();
    ~UserInputHold();
    UserInputHold(const UserInputHold &) = delete;
    UserInputHold &operator=(const UserInputHold &) = delete;
};
