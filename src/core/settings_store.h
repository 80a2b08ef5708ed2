#pragma once

#include <QString>

// The settings of the machine, shared by every user of the store. On Windows this is the
// registry key under HKEY_USERS; elsewhere a file in the format of a registry export that holds
// the same key path, value names and types (text and 32-bit numbers). TARVIN_SETTINGS moves it.
// No value is cached: every access reads (and a write rewrites) the file. A write reads the file
// again under a lock beside it (FILE.lock) and replaces it whole, so that programs writing at once
// keep each other's values.
class SettingsStore
{
public:
    explicit SettingsStore(const QString &filePath = defaultFilePath());
    QString filePath() const { return m_filePath; }
    static QString defaultFilePath();

private:
    QString m_filePath;
};

// A string read of a value of another type, or a store that cannot be read, raises TarvinError.
// An absent value (or key) reads as empty text.
QString ReadSettingString(SettingsStore *store, const QString &key, const QString &name, bool create);
// Raises TarvinError when the value cannot be written (typically no right to write the file).
void WriteSettingString(SettingsStore *store, const QString &key, const QString &name, bool create,
                        const QString &text);
// Never fails visibly: every error reads as 0.
int ReadSettingInteger(SettingsStore *store, const QString &key, const QString &name, bool create);
// Never fails visibly: every error is swallowed.
void WriteSettingInteger(SettingsStore *store, const QString &key, const QString &name, bool create, int number);
