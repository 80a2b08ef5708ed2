/*
 * Stores named texts and 32-bit numbers, in the registry on Windows and elsewhere in a text file
 * laid out like a registry export. There a read parses the whole file into sections, adds the
 * wanted section if asked to, and looks the value up without regard to case. A write takes the
 * lock, loads, changes one value in memory and saves all sections. That order matters: a list
 * loaded before the lock could lack another program's newest change, and saving it would undo that
 * change.
 */
#include "settings_store.h"

#include "settings_values.h"
#include "tarvin_error.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLockFile>
#include <QSaveFile>
#include <QThread>
#include <QVariant>

#ifdef Q_OS_WIN
#include <QSettings>
#endif

namespace {

// Read and write for owner and group, nothing for others. makeFolder adds the execute bits,
// without which a folder cannot be entered.
const QFileDevice::Permissions kFilePermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup;

#ifndef Q_OS_WIN

// One value of a key: text (REG_SZ) or a 32-bit number (REG_DWORD).
struct Value
{
    QString name;
    // Decides which of the two fields below counts; the other keeps its default and is not written
    // to the file.
    bool isNumber = false;
    QString text;
    quint32 number = 0;
};

// One bracketed path and the values below it, in file order. A save writes only what these hold,
// so comment lines and lines that parse skips are gone from the file after the next change.
struct Section
{
    QString path; // "HKEY_USERS\.Default\SOFTWARE\Kelmar\Tarvin"
    QList<Value> values;
};

// Keeps a value on one line, since parse splits the file at line breaks before it looks at quotes.
// A backslash or quote gets a backslash in front, so C:\db is stored as C:\\db; readQuoted
// reverses this.
QString escaped(const QString &s)
{
    QString out;
    for (QChar c : s) {
        if (c == u'\\' || c == u'"')
            out += u'\\';
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// Reads a quoted text starting at pos (just after the opening quote); pos ends after the closing one.
bool readQuoted(const QString &line, int &pos, QString &out)
{
    out.clear();
    while (pos < line.size()) {
        QChar c = line[pos++];
        if (c == u'"')
            return true;
        // The character after a backslash is data, so an escaped quote does not end the text. A
        // backslash that is last on the line is kept as it is, but the closing quote is then
        // missing and the read fails.
        if (c == u'\\' && pos < line.size()) {
            QChar n = line[pos++];
            out += n == u'n' ? QChar(u'\n') : n == u'r' ? QChar(u'\r') : n;
        } else {
            out += c;
        }
    }
    return false;
}

// Lines that do not parse are skipped, so a damaged file still gives what it can.
QList<Section> parse(const QString &content)
{
    QList<Section> sections;
    const QStringList lines = content.split(u'\n');
    for (QString line : lines) {
        // Also removes the carriage return that a file with Windows line ends leaves on each line.
        // Spaces inside the quotes stay.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            sections.append(Section{line.mid(1, line.size() - 2), {}});
            continue;
        }
        // The title line of the format drops out here, as no section is open yet; serialise writes
        // it anew.
        if (sections.isEmpty() || !line.startsWith(u'"'))
            continue;
        // Starts behind the opening quote. For "DSN"="x" readQuoted leaves pos at 5, the equals
        // sign, and the value begins at 6.
        int pos = 1;
        Value v;
        if (!readQuoted(line, pos, v.name) || pos >= line.size() || line[pos] != u'=')
            continue;
        ++pos;
        const QString rest = line.mid(pos);
        if (rest.startsWith(u'"')) {
            int p = 1;
            if (!readQuoted(rest, p, v.text))
                continue;
        } else if (rest.startsWith(QStringLiteral("dword:"))) {
            bool ok = false;
            // The digits after the six characters of the prefix are hexadecimal: 00000064 gives
            // 100. Anything that is not a 32-bit hex number drops the line.
            v.number = rest.mid(6).toUInt(&ok, 16);
            if (!ok)
                continue;
            v.isNumber = true;
        } else {
            continue;
        }
        sections.last().values.append(v);
    }
    return sections;
}

QString serialise(const QList<Section> &sections)
{
    QString out = QStringLiteral("Windows Registry Editor Version 5.00\n");
    for (const Section &s : sections) {
        out += QStringLiteral("\n[%1]\n").arg(s.path);
        for (const Value &v : s.values) {
            out += u'"' + escaped(v.name) + QStringLiteral("\"=");
            // Padded with zeros to eight hex digits, so 100 becomes dword:00000064.
            if (v.isNumber)
                out += QStringLiteral("dword:%1\n").arg(v.number, 8, 16, QChar(u'0'));
            else
                out += u'"' + escaped(v.text) + QStringLiteral("\"\n");
        }
    }
    return out;
}

// Section headers hold the root in front of the key that callers pass, so a key must go through
// here before it is compared or stored.
QString fullPath(const QString &key)
{
    return Settings::Root + u'\\' + key;
}

// Missing and Unreadable are kept apart because a missing file counts as empty and may be created,
// while saving over an unreadable one would lose all it holds.
enum class LoadResult { Ok, Missing, Unreadable };

LoadResult load(const QString &filePath, QList<Section> &sections, QString *reason = nullptr)
{
    QFile file(filePath);
    if (!file.exists())
        return LoadResult::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = file.errorString();
        return LoadResult::Unreadable;
    }
    const QByteArray content = file.readAll();
    // readAll returns what it got even when it fails midway. Without this check a partly read file
    // would pass as complete, and the next write would save only that part.
    if (file.error() != QFileDevice::NoError) {
        if (reason)
            *reason = file.errorString();
        return LoadResult::Unreadable;
    }
    // The caller's list is replaced only on success; the other results leave it as it was.
    sections = parse(QString::fromUtf8(content));
    return LoadResult::Ok;
}

// Must run before the lock is tried, because the lock file lies in the same folder. A folder that
// already exists keeps its permissions.
bool makeFolder(const QString &filePath, QString &reason)
{
    QDir dir = QFileInfo(filePath).absoluteDir();
    if (dir.exists())
        return true;
    if (!dir.mkpath(QStringLiteral("."))) {
        reason = QStringLiteral("не удалось создать папку %1").arg(dir.absolutePath());
        return false;
    }
    // Set explicitly, since the process's umask may have taken away the group's write right. The
    // group needs it on the folder itself to create the lock file and to replace the settings
    // file. Only the last folder of the path is changed.
    QFile::setPermissions(dir.absolutePath(), kFilePermissions | QFileDevice::ExeOwner | QFileDevice::ExeGroup);
    return true;
}

// Every change of the file is made under this lock, on what the file holds once it is taken:
// programs of several users write the one file, and each keeps what the others wrote meanwhile.
// Reads take no lock, since the file is only ever replaced whole.
class ChangeLock
{
public:
    explicit ChangeLock(const QString &filePath) : m_lock(filePath + QStringLiteral(".lock")) {}

    bool take(const QString &filePath, QString &reason)
    {
        if (!makeFolder(filePath, reason))
            return false;
        // Short naps, not QLockFile's own that double up to seconds: a change holds it for a moment.
        QDeadlineTimer deadline(WaitMs);
        // tryLock(0) returns at once, and the waiting is done by the naps of 1, 2, 4, 8, 16 and
        // then 20 ms.
        for (int nap = 1; !m_lock.tryLock(0); nap = qMin(nap * 2, 20)) {
            // Only a lock held by someone else is worth waiting for; any other error, such as a
            // missing right, ends the attempt at once.
            if (m_lock.error() != QLockFile::LockFailedError) {
                reason = QStringLiteral("не удалось создать файл блокировки %1").arg(m_lock.fileName());
                return false;
            }
            if (deadline.hasExpired()) {
                reason = QStringLiteral("файл настроек дольше %1 с занят другой программой (файл блокировки %2)")
                             .arg(WaitMs / 1000)
                             .arg(m_lock.fileName());
                return false;
            }
            QThread::msleep(nap);
        }
        return true;
    }

private:
    static constexpr int WaitMs = 10000;
    // Releases the lock when destroyed, so the ChangeLock must stay in scope until the save is
    // done.
    QLockFile m_lock;
};

// QSaveFile writes to a temporary file and puts it in place on commit, so a reader finds either
// the old content or the new, and a failed save leaves the old file.
bool save(const QString &filePath, const QList<Section> &sections, QString &reason)
{
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
        return false;
    }
    // The password hash is in here: the file is closed to others before it holds anything.
    file.setPermissions(kFilePermissions);
    // The result needs no check here: commit fails after a failed write.
    file.write(serialise(sections).toUtf8());
    if (!file.commit()) {
        reason = file.errorString();
        return false;
    }
    return true;
}

// The pointer leads into the list, so it must not be used after something is appended to the list
// or the list is assigned anew.
Section *findSection(QList<Section> &sections, const QString &key)
{
    const QString path = fullPath(key);
    for (Section &s : sections)
        if (s.path.compare(path, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// Accepts a null section, so findSection's result can be passed straight in. Of two values with
// the same name the first counts, and write replaces that same one.
const Value *findValue(const Section *section, const QString &name)
{
    if (!section)
        return nullptr;
    for (const Value &v : section->values)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

// Creating the key on first access: best effort, a store that cannot be created reads as empty.
void ensureKey(SettingsStore *store, QList<Section> &sections, const QString &key, bool create)
{
    if (!create || findSection(sections, key))
        return;
    QString ignored;
    ChangeLock lock(store->filePath());
    QList<Section> current;
    if (lock.take(store->filePath(), ignored) && load(store->filePath(), current) != LoadResult::Unreadable) {
        // The list the caller loaded came from a read without the lock. Another program may have
        // added this key or other values since then, so the fresh content takes its place before
        // anything is saved.
        sections = current;
        if (findSection(sections, key))
            return;
        sections.append(Section{fullPath(key), {}});
        save(store->filePath(), sections, ignored);
        return;
    }
    // Without the lock or a readable file the section exists only in the caller's list, and the
    // read goes on as if the key were empty.
    sections.append(Section{fullPath(key), {}});
}

// The result points into sections, so the caller must keep that list alive while using it. Null
// means an absent value or a failed load; unreadable tells which.
const Value *lookup(SettingsStore *store, const QString &key, const QString &name, bool create,
                    QList<Section> &sections, bool &unreadable, QString &reason)
{
    unreadable = false;
    const LoadResult result = load(store->filePath(), sections, &reason);
    if (result == LoadResult::Unreadable) {
        unreadable = true;
        return nullptr;
    }
    // Must come before findSection, because it may replace or extend the list and leave earlier
    // pointers invalid.
    ensureKey(store, sections, key, create);
    return findValue(findSection(sections, key), name);
}

void write(SettingsStore *store, const QString &key, const QString &name, bool create, const Value &value)
{
    QList<Section> sections;
    QString reason;
    // Declared here so that it covers the load, the change and the save, up to the end of the
    // function or a throw.
    ChangeLock lock(store->filePath());
    if (!lock.take(store->filePath(), reason))
        throw TarvinError(QStringLiteral("Не удалось записать настройку \"%1\" в файл %2: %3.\n"
                                         "Запись разрешена только пользователям магазина (см. README).")
                              .arg(name, store->filePath(), reason));
    // A missing file is no error: the list stays empty, and with create set the first write makes
    // the file.
    if (load(store->filePath(), sections, &reason) == LoadResult::Unreadable)
        throw TarvinError(QStringLiteral("Не удалось записать настройку \"%1\": файл настроек %2 не читается: %3.\n"
                                         "Проверьте права на этот файл.")
                              .arg(name, store->filePath(), reason));
    Section *section = findSection(sections, key);
    if (!section) {
        if (!create)
            throw TarvinError(
                QStringLiteral("В файле настроек %1 нет раздела %2.").arg(store->filePath(), fullPath(key)));
        sections.append(Section{fullPath(key), {}});
        section = &sections.last();
    }
    bool replaced = false;
    for (Value &v : section->values) {
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) {
            // Replaces the whole value, type and spelling of the name included, so a number can
            // take the place of a text.
            v = value;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        section->values.append(value);
    if (!save(store->filePath(), sections, reason))
        throw TarvinError(QStringLiteral("Не удалось записать настройку \"%1\" в файл %2: %3.\n"
                                         "Запись разрешена только пользователям магазина (см. README).")
                              .arg(name, store->filePath(), reason));
}

#endif // !Q_OS_WIN

} // namespace

SettingsStore::SettingsStore(const QString &filePath) : m_filePath(filePath) {}

QString SettingsStore::defaultFilePath()
{
    const QString moved = qEnvironmentVariable("TARVIN_SETTINGS");
    if (!moved.isEmpty())
        return moved;
#ifdef Q_OS_WIN
    return fullPath(Settings::Key);
#else
    return QStringLiteral("/var/lib/tarvin/tarvin.reg");
#endif
}

#ifdef Q_OS_WIN

// On Windows the store is the registry key itself.
QString ReadSettingString(SettingsStore *store, const QString &key, const QString &name, bool)
{
    if (!store)
        return {};
    QSettings s(QStringLiteral("HKEY_USERS\\") + key, QSettings::NativeFormat);
    const QVariant v = s.value(name);
    if (!v.isValid())
        return {};
    // A number in the registry is refused, not turned into text.
    if (v.typeId() != QMetaType::QString)
        throw TarvinError(QStringLiteral("Настройка \"%1\" имеет неверный тип.").arg(name));
    return v.toString();
}

void WriteSettingString(SettingsStore *store, const QString &key, const QString &name, bool, const QString &text)
{
    if (!store)
        return;
    QSettings s(QStringLiteral("HKEY_USERS\\") + key, QSettings::NativeFormat);
    s.setValue(name, text);
    // setValue reports no failure itself; sync writes the value out so that status can tell
    // whether it worked.
    s.sync();
    if (s.status() != QSettings::NoError)
        throw TarvinError(QStringLiteral("Не удалось записать настройку \"%1\" в реестр.").arg(name));
}

int ReadSettingInteger(SettingsStore *store, const QString &key, const QString &name, bool)
{
    if (!store)
        return 0;
    QSettings s(QStringLiteral("HKEY_USERS\\") + key, QSettings::NativeFormat);
    const QVariant v = s.value(name);
    // A text is not converted, so a stored "5" reads as 0.
    return v.typeId() == QMetaType::Int || v.typeId() == QMetaType::UInt ? v.toInt() : 0;
}

void WriteSettingInteger(SettingsStore *store, const QString &key, const QString &name, bool, int number)
{
    if (!store)
        return;
    QSettings s(QStringLiteral("HKEY_USERS\\") + key, QSettings::NativeFormat);
    s.setValue(name, number);
}

#else

QString ReadSettingString(SettingsStore *store, const QString &key, const QString &name, bool create)
{
    if (!store)
        return {};
    QList<Section> sections;
    bool unreadable = false;
    QString reason;
    const Value *v = lookup(store, key, name, create, sections, unreadable, reason);
    // A store that cannot be read is no store without the value: the fields it fills would look empty.
    if (unreadable)
        throw TarvinError(QStringLiteral("Не удалось прочитать настройку \"%1\": файл настроек %2 не читается: %3.\n"
                                         "Проверьте права на этот файл.")
                              .arg(name, store->filePath(), reason));
    if (!v)
        return {};
    // Goes by the stored type, not the look of the value: "12" in quotes is accepted,
    // dword:0000000c is refused.
    if (v->isNumber)
        throw TarvinError(QStringLiteral("Настройка \"%1\" в файле %2 — число, а ожидался текст.\n"
                                         "Исправьте или удалите эту строку файла.")
                              .arg(name, store->filePath()));
    return v->text;
}

void WriteSettingString(SettingsStore *store, const QString &key, const QString &name, bool create, const QString &text)
{
    if (!store)
        return;
    Value v;
    v.name = name;
    v.text = text;
    write(store, key, name, create, v);
}

int ReadSettingInteger(SettingsStore *store, const QString &key, const QString &name, bool create)
{
    if (!store)
        return 0;
    QList<Section> sections;
    bool unreadable = false;
    QString reason;
    const Value *v = lookup(store, key, name, create, sections, unreadable, reason);
    // An unreadable file, an absent value and a text all end here as 0, which the caller cannot
    // tell from a stored 0.
    if (!v || !v->isNumber)
        return 0;
    return int(v->number);
}

void WriteSettingInteger(SettingsStore *store, const QString &key, const QString &name, bool create, int number)
{
    if (!store)
        return;
    Value v;
    v.name = name;
    v.isNumber = true;
    // Negative numbers survive the unsigned form: -1 is stored as ffffffff, and
    // ReadSettingInteger's conversion back to int gives -1 again.
    v.number = quint32(number);
    try {
        write(store, key, name, create, v);
    } catch (const TarvinError &) {
        // Integer writes never fail visibly.
    }
}

#endif
