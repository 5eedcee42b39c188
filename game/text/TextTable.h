// The game's texts: a map from text key to the text of the current language,
// filled from a language file ("English.txt" or "German.txt").
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

class TextTable {
public:
    // Reads a whole file by name; false when it cannot be read. The game passes
    // one that goes through the resource layer (archive first, then folder).
    using FileReader = std::function<bool(const std::string& name, std::vector<unsigned char>& bytes)>;

    // "German.txt" for language 2, "English.txt" for every other value
    // (1 English, 0 not chosen yet).
    static const char* fileNameFor(int language);

    // Empties the table, then reads and parses the language's file through
    // the resource layer (the data folder's path of the name). An unreadable
    // file leaves the table empty.
    void load(int language);
    // The same with another way of reading the file.
    void load(int language, const FileReader& read);
    static bool readThroughResources(const std::string& name, std::vector<unsigned char>& bytes);

    // Empties the table, then parses the bytes of a language file.
    void loadFromMemory(const unsigned char* data, std::size_t size);

    void clear() { entries.clear(); }
    std::size_t size() const { return entries.size(); }
    bool contains(const std::string& key) const { return entries.count(key) != 0; }
    const std::map<std::string, std::string>& all() const { return entries; }

    // The text of a key, or "StringNotFound".
    std::string lookup(const std::string& key) const;

    // For the key "LEVEL" the value's digits, else "SpecialTextNotFound"; the
    // table is not consulted.
    static std::string lookupSpecial(const std::string& key, int value);

private:
    std::map<std::string, std::string> entries;
};

// Decimal digits, most significant first, no leading zeros; 0 gives "0".
std::string intToString(int value);
