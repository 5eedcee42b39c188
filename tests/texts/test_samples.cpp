// The nine sound effects as the game's sample loader reads them: RIFF/WAVE,
// a "fmt " chunk of 16-bit PCM at 44.1 kHz, the "data" chunk; each of a length
// that suits where it is replayed, audible and not clipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "test_paths.h"

namespace {

std::vector<unsigned char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t u32(const std::vector<unsigned char>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
uint16_t u16(const std::vector<unsigned char>& b, std::size_t at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

struct Wav {
    bool riff = false, fmt = false, data = false, oddChunkBeforeData = false;
    uint16_t formatTag = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    std::vector<int16_t> pcm;
    std::size_t end = 0, walkedTo = 0;
};

// The loader's walk: chunks from offset 12 up to the RIFF size, the next chunk
// right after the declared size (no padding byte skipped), stopping once both
// chunks are seen.
Wav parse(const std::vector<unsigned char>& b)
{
    Wav w;
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return w;
    w.riff = true;
    w.end = std::min<std::size_t>(std::size_t(u32(b, 4)) + 8, b.size());
    std::size_t at = 12;
    while (at + 8 <= w.end && !(w.fmt && w.data)) {
        const std::string id(b.begin() + at, b.begin() + at + 4);
        const uint32_t size = u32(b, at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt " && body + 16 <= b.size()) {
            w.fmt = true;
            w.formatTag = u16(b, body);
            w.channels = u16(b, body + 2);
            w.rate = u32(b, body + 4);
            w.bits = u16(b, body + 14);
        } else if (id == "data") {
            w.data = true;
            const std::size_t n = std::min<std::size_t>(size, b.size() - body) / 2;
            for (std::size_t i = 0; i < n; ++i)
                w.pcm.push_back(static_cast<int16_t>(u16(b, body + 2 * i)));
        }
        if (!w.data && (size & 1))
            w.oddChunkBeforeData = true;
        at = body + size;
    }
    w.walkedTo = at;
    return w;
}

struct Expected {
    const char* name;
    double minSeconds, maxSeconds;
};

// Click and rollover are replayed at once on every press and hover; the steps
// repeat while walking; the rest play once per event.
const Expected kSamples[] = {
    {"click.wav", 0.05, 0.15},    {"rollover.wav", 0.03, 0.12}, {"push.wav", 0.25, 0.8},
    {"walk.wav", 0.15, 0.4},      {"walkslow.wav", 0.3, 0.8},   {"door.wav", 0.3, 1.0},
    {"exit.wav", 0.5, 2.0},       {"yeah.wav", 0.3, 1.2},       {"sink.wav", 0.4, 1.5},
};

} // namespace

TEST(GameSamples, ParseAsTheSampleLoaderReadsThem)
{
    for (const Expected& e : kSamples) {
        SCOPED_TRACE(e.name);
        const std::vector<unsigned char> bytes = readFile(testpaths::native(TOBREL_DATA_OUT) + "/" + e.name);
        ASSERT_FALSE(bytes.empty());
        const Wav w = parse(bytes);
        ASSERT_TRUE(w.riff);
        ASSERT_TRUE(w.fmt);
        ASSERT_TRUE(w.data);
        EXPECT_FALSE(w.oddChunkBeforeData);
        EXPECT_EQ(w.end, bytes.size()); // the RIFF size covers the file exactly
        EXPECT_EQ(w.walkedTo, bytes.size());
        EXPECT_EQ(w.formatTag, 1);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.bits, 16);
        EXPECT_EQ(w.rate, 44100u);

        const double seconds = double(w.pcm.size()) / w.rate;
        EXPECT_GE(seconds, e.minSeconds);
        EXPECT_LE(seconds, e.maxSeconds);

        int peak = 0, atLimit = 0;
        for (int16_t v : w.pcm) {
            peak = std::max(peak, std::abs(int(v)));
            atLimit += v >= 32767 || v <= -32767;
        }
        EXPECT_EQ(atLimit, 0) << "clipped";
        EXPECT_GT(peak, 32767 / 5) << "too quiet to hear over the others";
        // Starting and ending near silence: no crack when a voice starts or stops.
        ASSERT_FALSE(w.pcm.empty());
        EXPECT_LT(std::abs(int(w.pcm.front())), 2000);
        EXPECT_LT(std::abs(int(w.pcm.back())), 200);
    }
}

TEST(GameSamples, SlowStepsAreSlowerThanQuickOnes)
{
    const Wav quick = parse(readFile(testpaths::native(TOBREL_DATA_OUT) + "/walk.wav"));
    const Wav slow = parse(readFile(testpaths::native(TOBREL_DATA_OUT) + "/walkslow.wav"));
    EXPECT_GT(slow.pcm.size(), quick.pcm.size() * 3 / 2);
}
