// Render targets on an adapter with little video memory, for real: this
// program runs in a Wine prefix of its own whose Direct3D video memory is set
// small before Direct3D is first loaded. Wine counts only default-pool
// resources against it, so render targets are what run out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "../graphics/draw_oracle.h"
#include "d3d_test_util.h"

using namespace drawtest;
using namespace d3dtest;

namespace {

const int kVideoMemoryMB = 16;

// Wine reads its Direct3D settings when its Direct3D library loads, which
// this program leaves to the first window.
bool setSmallVideoMemory() {
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Direct3D", 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const std::string mb = std::to_string(kVideoMemoryMB);
  const bool ok = RegSetValueExA(key, "VideoMemorySize", 0, REG_SZ,
                                 reinterpret_cast<const BYTE *>(mb.c_str()),
                                 DWORD(mb.size() + 1)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

uint32_t colourAt(const KImage &image, int x, int y) {
  return image.getPixels()[size_t(y) * image.getWidth() + x] & 0xFFFFFFu;
}

}  // namespace

template <class Win>
class D3DSmallVideoMemory : public ::testing::Test {
protected:
  typedef Backend<Win> B;
  typedef typename B::Module Picture;
  std::string line(const std::string &text) { return std::string(B::prefix) + text; }
  // Makes 1024x1024 targets until one is refused (at most 16), kept in out.
  static void fill(std::vector<std::unique_ptr<Picture>> &out) {
    for (int i = 0; i < 16; i++) {
      std::unique_ptr<Picture> t(new Picture);
      if (!t->createRenderTarget(1024, 1024, true, true, false))
        return;
      out.push_back(std::move(t));
    }
  }
};
typedef ::testing::Types<KWindowD3D9, KWindowD3D> Backends;
TYPED_TEST_SUITE(D3DSmallVideoMemory, Backends);

TYPED_TEST(D3DSmallVideoMemory, ATargetThatDoesNotFitIsRefusedAndTheWindowGoesOn) {
  typedef typename TestFixture::Picture Picture;
  std::unique_ptr<TypeParam> w(openWindow<TypeParam>(W, H, 32, true));
  ASSERT_NE(w->device, nullptr);
  ASSERT_LE(w->getVideoMemoryKB(), kVideoMemoryMB * 1024) << "the prefix's setting took";

  // A picture the flush can empty and reload, and a small target drawn red.
  std::vector<uint32_t> px = coordImage(64, 64);
  ASSERT_TRUE(writePng("c64.png", px, 64, 64));
  Picture loaded, small;
  ASSERT_TRUE(loaded.loadImage("c64.png", true, true));
  ASSERT_TRUE(small.createRenderTarget(64, 64, true, true, false));
  small.beginRenderToTarget();
  small.fillRect(0, 0, 64, 64, 1, 0, 0, 1);
  small.endRenderToTarget();

  // Video memory filled with large targets: some fit, then one is refused
  // for real, after the flush has tried emptying the loaded picture.
  std::vector<std::unique_ptr<Picture>> big;
  const int freeBefore = w->getAvailableTextureMemoryKB();
  clearLog();
  TestFixture::fill(big);
  const int fits = int(big.size());
  std::printf("%d targets of 1024x1024 fit, %d KB free before\n", fits, freeBefore);
  EXPECT_GE(fits, 1);
  ASSERT_LT(fits, 16) << "video memory never ran out";
  const std::string full = "size 1024x1024, pixel format 21";
  EXPECT_EQ(countInLog(this->line("out of VRAM for render target, " + full + ", flushing")), 1u)
      << logText();
  EXPECT_EQ(countInLog(this->line("CreateSurface (render target) returned 0x8876017C after "
                                  "flushing managed textures, " + full + ", ERROR")),
            1u)
      << logText();
  // The refused picture holds nothing and cannot be begun.
  Picture refused;
  EXPECT_FALSE(refused.createRenderTarget(1024, 1024, true, true, false));
  EXPECT_EQ(refused.textureCount, 0);
  EXPECT_EQ(refused.textures[0], nullptr);
  EXPECT_FALSE(refused.isRenderTarget);
  refused.beginRenderToTarget();
  EXPECT_FALSE(w->renderingToTarget);
  // The flushed picture is back.
  EXPECT_EQ(loaded.textureCount, 1);

  // A refusal keeps nothing behind: freed, the same number fit again.
  const int freeFull = w->getAvailableTextureMemoryKB();
  EXPECT_LT(freeFull, freeBefore);
  big.clear();
  EXPECT_EQ(w->getAvailableTextureMemoryKB(), freeBefore);
  TestFixture::fill(big);
  EXPECT_EQ(int(big.size()), fits);
  EXPECT_EQ(w->getAvailableTextureMemoryKB(), freeFull);

  // The window goes on drawing: the reloaded file and the small target.
  w->setClearColor(0, 0, 0, 1);
  w->setWorldView(0, 0, 0, 1, true);
  loaded.blitRect(0, 0, 64, 64, 0, 0);
  KImage image;
  ASSERT_TRUE(w->getBackBufferAsImage(W, H, &image));
  std::vector<uint32_t> got(image.getPixels(), image.getPixels() + size_t(W) * H);
  Expected e;
  paintQuad(e, kdraw::rectQuad(0, 0, 64, 64, 0, 0, false, false, 1, 1));
  EXPECT_EQ(mismatches(got, e), 0);
  small.blitRect(0, 0, 64, 64, 100, 0);
  ASSERT_TRUE(w->getBackBufferAsImage(W, H, &image));
  EXPECT_EQ(colourAt(image, 130, 30), 0x0000FFu) << std::hex << colourAt(image, 130, 30);
  w->flipBackBuffer(false);

  // A device reset with memory full: nothing the refusals left blocks it,
  // and every target is made again.
  clearLog();
  w->setMaxFrameRate(-1);
  EXPECT_EQ(countInLog("Reset returned"), 0u) << logText();
  EXPECT_FALSE(w->deviceLost);
  EXPECT_TRUE(w->deviceUsable());
  EXPECT_TRUE(small.isRenderTargetLost());
  for (auto &t : big)
    EXPECT_EQ(t->textureCount, 1);
  w->flipBackBuffer(false);
}

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!setSmallVideoMemory()) {
    std::fprintf(stderr, "cannot set the video memory size\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
