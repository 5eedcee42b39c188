// The language-file parser and the text table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextTable.h"

namespace {

TextTable parse(const std::string& bytes)
{
    TextTable t;
    t.loadFromMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return t;
}

} // namespace

TEST(TextTable, ParsesEntriesAndEscapes)
{
    struct Case {
        const char* name;
        std::string file;
        std::string key;
        std::string text;
    };
    const Case cases[] = {
        {"plain", "A=Hello\n", "A", "Hello"},
        {"empty text", "A=\n", "A", ""},
        {"line break escape", "A=one\\ntwo\n", "A", "one\ntwo"},
        {"special glyph escapes", "A=x\\ey\\gz\n", "A", "x\x02y\x01z"},
        {"unknown escape drops both bytes", "A=a\\qb\n", "A", "ab"},
        {"escaped backslash drops the next byte", "A=a\\\\yb\n", "A", "ayb"},
        {"escaped line feed joins the next line", "A=one\\\ntwo\n", "A", "onetwo"},
        {"equals sign in the text", "A=x=y\n", "A", "x=y"},
        {"CR in the key is skipped, in the text kept", "A\r=t\r\n", "A", "t\r"},
        {"first entry of a key wins", "A=first\nA=second\n", "A", "first"},
        {"high bytes pass through", "A=gr\xFC\xDF\n", "A", "gr\xFC\xDF"},
    };
    for (const Case& c : cases) {
        TextTable t = parse(c.file);
        EXPECT_TRUE(t.contains(c.key)) << c.name;
        EXPECT_EQ(t.lookup(c.key), c.text) << c.name;
    }
}

TEST(TextTable, MalformedAndPartialFiles)
{
    // The last entry without its line feed is lost.
    TextTable t = parse("A=1\nB=2");
    EXPECT_EQ(t.size(), 1u);
    EXPECT_EQ(t.lookup("B"), "StringNotFound");

    // An empty line makes the next key start with a line feed.
    t = parse("A=1\n\nB=2\n");
    EXPECT_EQ(t.lookup("B"), "StringNotFound");
    EXPECT_EQ(t.lookup("\nB"), "2");

    // CR LF files: keys without CR, texts ending in CR.
    t = parse("A=1\r\nB=2\r\n");
    EXPECT_EQ(t.lookup("A"), "1\r");
    EXPECT_EQ(t.lookup("B"), "2\r");

    // A key with no "=" swallows the following lines until one comes.
    t = parse("junk\nA=1\n");
    EXPECT_EQ(t.lookup("A"), "StringNotFound");
    EXPECT_EQ(t.lookup("junk\nA"), "1");

    // Bytes of every value, NULs included, are taken as they come: the "=" and
    // the line feed inside the run split it into two entries.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    t = parse(all + "=" + all + "\n");
    EXPECT_EQ(t.size(), 2u);

    t = parse("");
    EXPECT_EQ(t.size(), 0u);
    t.loadFromMemory(nullptr, 10);
    EXPECT_EQ(t.size(), 0u);
}

TEST(TextTable, LoadPicksTheFileAndReplacesTheTable)
{
    std::vector<std::string> asked;
    auto reader = [&](const std::string& name, std::vector<unsigned char>& bytes) {
        asked.push_back(name);
        if (name == "Missing.txt")
            return false;
        const std::string text = name == "German.txt" ? "K=Hallo\n" : "K=Hello\nE=only English\n";
        bytes.assign(text.begin(), text.end());
        return true;
    };
    TextTable t;
    t.load(0, reader);
    EXPECT_EQ(t.lookup("K"), "Hello");
    t.load(2, reader);
    EXPECT_EQ(t.lookup("K"), "Hallo");
    EXPECT_EQ(t.lookup("E"), "StringNotFound"); // nothing left of the English file
    t.load(1, reader);
    EXPECT_EQ(t.lookup("K"), "Hello");
    EXPECT_EQ(asked, (std::vector<std::string>{"English.txt", "German.txt", "English.txt"}));

    // An unreadable file leaves the table empty.
    t.load(2, [](const std::string&, std::vector<unsigned char>&) { return false; });
    EXPECT_EQ(t.size(), 0u);
    EXPECT_EQ(t.lookup("K"), "StringNotFound");
    t.load(1, nullptr);
    EXPECT_EQ(t.size(), 0u);
}

TEST(TextTable, SpecialTextsAndNumbers)
{
    TextTable t = parse("LEVEL=not used\n");
    EXPECT_EQ(t.lookupSpecial("LEVEL", 7), "7");
    EXPECT_EQ(t.lookupSpecial("LEVEL", 20), "20");
    EXPECT_EQ(t.lookupSpecial("level", 7), "SpecialTextNotFound");
    EXPECT_EQ(t.lookupSpecial("SOLV_OF", 7), "SpecialTextNotFound");

    EXPECT_EQ(intToString(0), "0");
    EXPECT_EQ(intToString(5), "5");
    EXPECT_EQ(intToString(100), "100");
    EXPECT_EQ(intToString(2147483647), "2147483647");
    EXPECT_EQ(intToString(-2147483647 - 1), "-2147483648");
}
