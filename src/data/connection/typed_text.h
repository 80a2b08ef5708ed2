#pragma once

#include "core/tarvin_error.h"

#include <QString>

// Text a user typed, refused where it is bound to a statement: a control character (NUL and the
// like) has no place in a name or a number. PostgreSQL rejects NUL with the driver's text and
// SQLite would store it, so the data layer refuses it the same way on every engine. Tabs and line
// breaks pass.
class TypedTextError : public TarvinError
{
public:
    explicit TypedTextError(const QString &text);
};

// Throws TypedTextError when the text holds a control character.
void checkTypedText(const QString &text);
