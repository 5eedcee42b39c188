// files.pak as the game reads it: registered with the resource manager, every
// member comes out as the built file, and the text table loads both languages
// from it with no loose files beside the program.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BitmapFont.h"
#include "KResource.h"
#include "KSystem.h"
#include "test_paths.h"

namespace {

std::vector<unsigned char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PakContents : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::strcpy(savedDataPath, KSystem::dataPath);
        // The working folder holds no data files, so whatever loads comes from the pak.
        std::strcpy(KSystem::dataPath, ".");
        KResource::deleteAllArchives();
        KResource::createFilesystemArchive();
    }
    void TearDown() override
    {
        KResource::deleteAllArchives();
        KResource::createFilesystemArchive();
        std::strcpy(KSystem::dataPath, savedDataPath);
    }
    char savedDataPath[260];
};

const char* const kMembers[] = {"English.txt", "German.txt", "click.wav", "rollover.wav", "push.wav",
                                "walk.wav", "walkslow.wav", "door.wav", "exit.wav", "yeah.wav", "sink.wav"};

} // namespace

TEST_F(PakContents, MembersLoadThroughTheResourceLayer)
{
    TextTable before;
    before.load(1);
    EXPECT_EQ(before.size(), 0u) << "a language file lies in the working folder";

    ASSERT_EQ(KResource::addArchive(testpaths::native(TOBREL_BIN_DIR "/files.pak").c_str(), 0, ""), K_RES_OK);
    for (const char* name : kMembers) {
        uint8_t* data = nullptr;
        uint32_t size = 0;
        ASSERT_TRUE(KResource::loadResource(KSystem::resolveDataPath(name), &data, &size)) << name;
        const std::vector<unsigned char> loaded(data, data + size);
        delete[] data;
        EXPECT_EQ(loaded, readFile(testpaths::native(TOBREL_DATA_OUT) + "/" + name)) << name;
    }
    // Names in the archive are matched without regard to case.
    uint8_t* data = nullptr;
    uint32_t size = 0;
    EXPECT_TRUE(KResource::loadResource(KSystem::resolveDataPath("CLICK.WAV"), &data, &size));
    delete[] data;
    EXPECT_FALSE(KResource::loadResource(KSystem::resolveDataPath("config.ini"), &data, &size));
}

TEST_F(PakContents, TextTableLoadsEachLanguageFromThePak)
{
    ASSERT_EQ(KResource::addArchive(testpaths::native(TOBREL_BIN_DIR "/files.pak").c_str(), 0, ""), K_RES_OK);
    BitmapFont font;
    font.table.load(0); // not chosen yet: English
    EXPECT_EQ(font.table.lookup("GOBACK"), "Back");
    font.table.load(2);
    EXPECT_EQ(font.table.lookup("GOBACK"), "Zur\xFC" "ck");
    EXPECT_EQ(font.table.lookup("OP_VOLS"), "Lautst\xE4rke:");
    font.table.load(1);
    EXPECT_EQ(font.table.lookup("GERM"), "Deutsch");
    EXPECT_EQ(font.table.lookup("LEVEL"), "StringNotFound");
    EXPECT_EQ(font.table.size(), 88u);
}
