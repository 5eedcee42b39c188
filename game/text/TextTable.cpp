#include "TextTable.h"

const char* TextTable::fileNameFor(int language)
{
    return language == 2 ? "German.txt" : "English.txt";
}

void TextTable::load(int language, const FileReader& read)
{
    entries.clear();
    std::vector<unsigned char> bytes;
    if (!read || !read(fileNameFor(language), bytes))
        return;
    loadFromMemory(bytes.data(), bytes.size());
}

void TextTable::loadFromMemory(const unsigned char* data, std::size_t size)
{
    entries.clear();
    if (!data)
        return;
    std::string key, text;
    bool inText = false, escaped = false;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = data[i];
        if (!inText) {
            // The key runs to the first "="; a line feed belongs to it, so an
            // empty line makes the next key unfindable.
            if (c == '=')
                inText = true;
            else if (c != '\r')
                key.push_back(static_cast<char>(c));
        } else if (escaped) {
            if (c == 'n')
                text.push_back('\n');
            else if (c == 'e')
                text.push_back('\x02');
            else if (c == 'g')
                text.push_back('\x01');
            // any other escaped byte is dropped with its backslash
            escaped = false;
        } else if (c == '\n') {
            entries.emplace(key, text); // the first entry of a key wins
            key.clear();
            text.clear();
            inText = false;
        } else if (c == '\\') {
            escaped = true;
        } else {
            text.push_back(static_cast<char>(c));
        }
    }
    // An entry without its closing line feed is dropped.
}

std::string TextTable::lookup(const std::string& key) const
{
    auto it = entries.find(key);
    return it == entries.end() ? std::string("StringNotFound") : it->second;
}

std::string TextTable::lookupSpecial(const std::string& key, int value)
{
    return key == "LEVEL" ? intToString(value) : std::string("SpecialTextNotFound");
}

std::string intToString(int value)
{
    long long v = value;
    const bool negative = v < 0;
    if (negative)
        v = -v;
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    std::string s;
    if (negative)
        s.push_back('-');
    while (n > 0)
        s.push_back(digits[--n]);
    return s;
}
