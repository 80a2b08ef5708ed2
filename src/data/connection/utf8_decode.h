#pragma once

// Decoding of UTF-8 as SQLite hands it to the program's own functions and collation.

// Decodes the UTF-8 character at p, a broken one as far as it goes; advances p.
inline char32_t nextUtf8Character(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    char32_t code = c & (0x3F >> extra);
    while (extra-- > 0 && p < end)
        code = (code << 6) | (*p++ & 0x3F);
    return code;
}
