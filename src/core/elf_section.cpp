/*
 * Maps a file into memory and finds one section by name: the identification bytes choose the field
 * layout and byte order, the section header table leads to the names, and a scan compares them
 * until one matches. Offsets taken from the file are checked with has() before they are followed,
 * because number() and bytes() check nothing themselves. The result is a copy, since the mapping
 * ends with the QFile.
 */
#include "elf_section.h"

#include <QFile>

namespace {

// Sections larger than this are not version data; a damaged header must not allocate gigabytes.
constexpr quint64 MaxSectionSize = 1 << 20;
constexpr quint32 SectionWithoutContents = 8; // SHT_NOBITS
constexpr quint32 ExtendedIndex = 0xffff;     // SHN_XINDEX

// Reads fixed-size numbers of the file's byte order, refusing anything past its end.
class ElfReader
{
public:
    ElfReader(const uchar *data, qint64 size, bool bigEndian) : m_data(data), m_size(quint64(size)), m_big(bigEndian) {}

    // Subtracts instead of adding, so a huge length cannot wrap round: with m_size 100, offset 90
    // and length 20, the test is 20 <= 10.
    bool has(quint64 offset, quint64 length) const { return offset <= m_size && length <= m_size - offset; }
    // Takes the most significant byte first, so the byte order of the machine does not matter: the
    // bytes 34 12 of a little-endian file give 0x1234. The caller must have checked the range.
    quint64 number(quint64 offset, int bytes) const
    {
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i) {
            const quint64 byte = m_data[offset + quint64(m_big ? i : bytes - 1 - i)];
            value = (value << 8) | byte;
        }
        return value;
    }
    QByteArray bytes(quint64 offset, quint64 length) const
    {
        return QByteArray(reinterpret_cast<const char *>(m_data + offset), qsizetype(length));
    }
    QByteArray cString(quint64 offset) const
    {
        quint64 end = offset;
        while (end < m_size && m_data[end] != 0)
            ++end;
        // A string that reaches the end of the file without a closing zero counts as empty.
        return end < m_size ? bytes(offset, end - offset) : QByteArray();
    }

private:
    const uchar *m_data;
    quint64 m_size;
    bool m_big;
};

// Where the fields of the file header and of a section header lie for the two classes of ELF.
struct Layout
{
    int headerSize, shoff, shoffBytes, shentsize, shnum, shstrndx;
    // Positions inside one section header, except entrySize, the smallest header length accepted,
    // and wordBytes, the width of the offset and size fields.
    int entrySize, name, type, offset, size, link, wordBytes;
};
constexpr Layout Elf32{52, 0x20, 4, 0x2E, 0x30, 0x32, 40, 0, 4, 16, 20, 24, 4};
constexpr Layout Elf64{64, 0x28, 8, 0x3A, 0x3C, 0x3E, 64, 0, 4, 24, 32, 40, 8};

} // namespace

QByteArray readElfSection(const QString &fileName, const QByteArray &sectionName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16)
        return {};
    const uchar *data = file.map(0, file.size());
    if (!data)
        return {};
    if (data[0] != 0x7f || data[1] != 'E' || data[2] != 'L' || data[3] != 'F')
        return {};
    if ((data[4] != 1 && data[4] != 2) || (data[5] != 1 && data[5] != 2))
        return {};
    const Layout &l = data[4] == 1 ? Elf32 : Elf64;
    const ElfReader elf(data, file.size(), data[5] == 2);
    if (!elf.has(0, quint64(l.headerSize)))
        return {};

    const quint64 tableOffset = elf.number(quint64(l.shoff), l.shoffBytes);
    const quint64 entrySize = elf.number(quint64(l.shentsize), 2);
    quint64 count = elf.number(quint64(l.shnum), 2);
    quint64 namesIndex = elf.number(quint64(l.shstrndx), 2);
    // The first header must lie inside the file before the lines below may read the real count and
    // names index from it.
    if (tableOffset == 0 || entrySize < quint64(l.entrySize) || !elf.has(tableOffset, entrySize))
        return {};
    // Files with many sections keep the real count and names index in the first section header.
    if (count == 0)
        count = elf.number(tableOffset + quint64(l.size), l.wordBytes);
    if (namesIndex == ExtendedIndex)
        namesIndex = elf.number(tableOffset + quint64(l.link), 4);
    // The limit on count also keeps the product from overflowing, as entrySize comes from a
    // two-byte field.
    if (count == 0 || count > 0x10000 || namesIndex >= count || !elf.has(tableOffset, count * entrySize))
        return {};

    auto header = [&](quint64 index) { return tableOffset + index * entrySize; };
    const quint64 namesOffset = elf.number(header(namesIndex) + quint64(l.offset), l.wordBytes);
    const quint64 namesSize = elf.number(header(namesIndex) + quint64(l.size), l.wordBytes);
    if (!elf.has(namesOffset, namesSize))
        return {};

    // Entry 0 is the reserved null section, so the search starts at 1.
    for (quint64 i = 1; i < count; ++i) {
        const quint64 h = header(i);
        const quint64 nameOffset = elf.number(h + quint64(l.name), 4);
        if (nameOffset >= namesSize || elf.cString(namesOffset + nameOffset) != sectionName)
            continue;
        // Such a section takes up no room in the file, so its offset and size point at nothing to
        // copy.
        if (elf.number(h + quint64(l.type), 4) == SectionWithoutContents)
            return {};
        const quint64 offset = elf.number(h + quint64(l.offset), l.wordBytes);
        const quint64 size = elf.number(h + quint64(l.size), l.wordBytes);
        if (size > MaxSectionSize || !elf.has(offset, size))
            return {};
        return elf.bytes(offset, size);
    }
    return {};
}
