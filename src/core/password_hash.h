#pragma once

#include <QString>

// The stored form of the administrator password: a salted, memory-hard one-way hash
// (Argon2id, as libsodium writes it: "$argon2id$v=19$m=...,t=...,p=1$salt$hash").
// The password itself is never stored, logged or shown.
QString hashPassword(const QString &password);
// False for an empty hash, an empty password or a hash of another form.
bool verifyPassword(const QString &storedHash, const QString &password);
