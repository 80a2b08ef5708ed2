/*
 * Hashes and checks passwords with libsodium functions fetched by name at run time; sodium.h
 * supplies only their types and constants. Both public functions call ensureSodium() before a
 * wrapper, which looks its function up once and keeps the pointer. A library that fails to load
 * raises TarvinError, so a check can throw as well as return false.
 */
#include "password_hash.h"

#include "lazy_library.h"
#include "tarvin_error.h"

#include <sodium.h>

namespace {

// Loaded at the first password, not at every start.
LazyLibrary &sodium()
{
    static LazyLibrary library(QStringLiteral("sodium"), 23, QStringLiteral("libsodium23"));
    return library;
}

void ensureSodium()
{
    // sodium_init() returns 1 when it has run before, hence >= 0. If loading throws, the static
    // stays unset and the next call tries again; a negative result is kept for the run.
    static const bool ready = sodium().function<decltype(sodium_init)>("sodium_init")() >= 0;
    if (!ready)
        throw TarvinError(QStringLiteral("Не удалось подготовить библиотеку шифрования (libsodium)."));
}

int hashString(char *out, const char *password, unsigned long long length, unsigned long long opsLimit, size_t memLimit)
{
    static const auto f = sodium().function<decltype(crypto_pwhash_str)>("crypto_pwhash_str");
    return f(out, password, length, opsLimit, memLimit);
}

int verifyString(const char *hash, const char *password, unsigned long long length)
{
    static const auto f = sodium().function<decltype(crypto_pwhash_str_verify)>("crypto_pwhash_str_verify");
    return f(hash, password, length);
}

} // namespace

QString hashPassword(const QString &password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    // The text written here carries its own salt and limits, so checking needs nothing but the
    // hash and the password.
    char out[crypto_pwhash_STRBYTES];
    if (hashString(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                   crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw TarvinError(QStringLiteral("Не хватило памяти, чтобы вычислить хэш пароля."));
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &storedHash, const QString &password)
{
    if (storedHash.isEmpty() || password.isEmpty())
        return false;
    ensureSodium();
    const QByteArray hash = storedHash.toLatin1();
    // A hash made by libsodium fits this size with its closing zero, so a longer text cannot be
    // one.
    if (hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray utf8 = password.toUtf8();
    return verifyString(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}
