// The upload bookkeeping every picture back end shares, stepped without a
// device: a fake picture lays out its pages the way the back ends do and
// records which pages it made and released.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "KGraphicLoad.h"

namespace {

// Builds a tile by position: the source rectangle's edges x1, y1, x2, y2 in the image, then the
// page it goes on and its top-left corner on that page.
GraphicTile tile(float x1, float y1, float x2, float y2, uint32_t page, float x, float y) {
  return GraphicTile{x1, y1, x2, y2, page, x, y};
}

// Has no base class: the kload helpers reach these members by name, so renaming one or dropping it
// stops the tests from compiling.
struct FakePicture {
  // Fields the shared helpers read and write.
  uint8_t hiQuality = 0, hasAlpha = 0, mipmapping = 0, colorKeyEnabled = 0;
  uint32_t colorKey = 0;
  float width = 0, height = 0;
  uint32_t *callerPixels = nullptr;
  int32_t tileCount = 0, textureCount = 0;
  GraphicTile tiles[kdraw::kMaxTiles];

  std::vector<int> released;
  std::vector<std::pair<int, kdraw::PageSize>> made;
  std::vector<std::vector<int>> tilesPerPage;  // tile x1 of each page made
  // The result uploadImpl returns. The page layout is still worked out when it is false, so a
  // failed upload leaves its bookkeeping behind to be checked.
  bool uploadWorks = true;
  const uint32_t *uploadedFrom = nullptr;

  // As a back end's upload: the tiled layout through the shared helper.
  bool uploadImpl(const uint32_t *pixels, int w, int h, const uint32_t *, int, int, bool tiled,
                  GraphicTile *tileList) {
    uploadedFrom = pixels;
    // Each upload starts its records afresh, so the checks see the last upload alone and not pages
    // released by an earlier one.
    released.clear();
    made.clear();
    tilesPerPage.clear();
    if (!tiled) {
      // Only releases are recorded on this path. An empty `made` after an upload therefore shows
      // that it went untiled.
      kload::untiledPage(*this, w, h, false, [&](int p) { released.push_back(p); });
      return uploadWorks;
    }
    // The page callback looks up tiles through the picture itself, so the helper must have copied
    // the list into `tiles` before it asks for the first page.
    kload::tiledPages(
        *this, tileList, w, h, 0, false, [&](int p) { released.push_back(p); },
        [&](int page, const kdraw::PageSize &ps) {
          made.push_back({page, ps});
          std::vector<int> on;
          kload::eachTileOn(*this, page, [&](const GraphicTile &t) { on.push_back(int(t.x1)); });
          tilesPerPage.push_back(on);
        });
    return uploadWorks;
  }
};

// Half-open: range(2, 5) gives 2, 3, 4, and equal bounds give an empty list.
std::vector<int> range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i < to; i++)
    v.push_back(i);
  return v;
}

}  // namespace

TEST(GraphicLoad, TiledUploadKeepsTheTilesMakesEachPageOnceAndReleasesTheRest) {
  FakePicture g;
  g.textureCount = 5;  // an earlier upload's pages
  // The empty last entry ends the list. Page 1 is named before page 0 to show that pages are made
  // in index order, not list order. The first and third tiles share page 1: the first is 100 wide,
  // so the third sits at x 100.
  GraphicTile list[] = {tile(0, 0, 100, 50, 1, 0, 0), tile(100, 0, 130, 50, 0, 0, 0),
                        tile(130, 0, 150, 20, 1, 100, 0), {}};
  uint32_t pixels[150 * 50] = {};
  ASSERT_TRUE(g.uploadImpl(pixels, 150, 50, nullptr, 0, 0, true, list));
  EXPECT_EQ(g.tileCount, 3);
  EXPECT_EQ(g.textureCount, 2);
  // Releasing runs to the page limit, not just to the five pages counted before.
  EXPECT_EQ(g.released, range(2, kdraw::kMaxPages)) << "the pages beyond those in use";
  ASSERT_EQ(g.made.size(), 2u);
  EXPECT_EQ(g.made[0].first, 0);
  EXPECT_EQ(g.made[1].first, 1);
  const kdraw::PageSize p1 = kdraw::tiledPageFor(g.tiles, g.tileCount, 1, false);
  EXPECT_EQ(g.made[1].second.width, p1.width);
  EXPECT_EQ(g.made[1].second.height, p1.height);
  EXPECT_EQ(g.tilesPerPage[0], std::vector<int>({100}));
  EXPECT_EQ(g.tilesPerPage[1], std::vector<int>({0, 130}));
}

TEST(GraphicLoad, UntiledUploadForgetsEarlierTilesAndUsesOnePage) {
  FakePicture g;
  g.mipmapping = 1;
  GraphicTile list[] = {tile(0, 0, 10, 10, 3, 0, 0), {}};
  uint32_t pixels[40 * 20] = {};
  g.uploadImpl(pixels, 40, 20, nullptr, 0, 0, true, list);
  ASSERT_EQ(g.tileCount, 1);
  // The count is the highest page index plus one: a single tile on page 3 gives 4.
  ASSERT_EQ(g.textureCount, 4);
  g.uploadImpl(pixels, 40, 20, nullptr, 0, 0, false, nullptr);
  EXPECT_EQ(g.tileCount, 0);
  EXPECT_EQ(g.textureCount, 1);
  EXPECT_EQ(g.released, range(1, kdraw::kMaxPages));
}

TEST(GraphicLoad, RefreshUploadsAgainWithTheSameLayout) {
  FakePicture g;
  // The first and third tiles share page 0, the third placed at y 32, just below the first one's
  // 32 rows. Comparing y afterwards shows that this placement survives the refresh.
  GraphicTile list[] = {tile(0, 0, 64, 32, 0, 0, 0), tile(64, 0, 96, 32, 1, 0, 0),
                        tile(96, 0, 100, 32, 0, 0, 32), {}};
  uint32_t pixels[100 * 32] = {};
  ASSERT_TRUE(kload::uploadCallerPixels(g, pixels, pixels, 100, 32, true, true, true, list));
  const int count = g.tileCount;
  // Copied out because the refresh writes to g.tiles, which would otherwise be compared with
  // itself.
  std::vector<GraphicTile> before(g.tiles, g.tiles + count);
  uint32_t refreshed[100 * 32] = {};
  // The upload rewrites the picture's tile list while it reads the one it was
  // given: the refresh must hand it a copy that ends where the tiles end.
  ASSERT_TRUE(kload::uploadAgain(g, refreshed, 100, 32));
  EXPECT_EQ(g.uploadedFrom, refreshed);
  ASSERT_EQ(g.tileCount, count);
  for (int i = 0; i < count; i++) {
    EXPECT_EQ(g.tiles[i].x1, before[size_t(i)].x1) << i;
    EXPECT_EQ(g.tiles[i].x2, before[size_t(i)].x2) << i;
    EXPECT_EQ(g.tiles[i].textureIndex, before[size_t(i)].textureIndex) << i;
    EXPECT_EQ(g.tiles[i].y, before[size_t(i)].y) << i;
  }
  EXPECT_EQ(g.textureCount, 2);

  // An untiled picture refreshes untiled.
  FakePicture u;
  uint32_t small[8 * 8] = {};
  ASSERT_TRUE(kload::uploadCallerPixels(u, small, small, 8, 8, false, false, false, nullptr));
  ASSERT_TRUE(kload::uploadAgain(u, small, 8, 8));
  EXPECT_EQ(u.tileCount, 0);
  EXPECT_TRUE(u.made.empty());
}

TEST(GraphicLoad, LoadPixelsRemembersTheCallersArrayOnlyWhenTheUploadWorked) {
  FakePicture g;
  // Two separate arrays, so the pointer checks can tell the upload's source from the array
  // remembered for refreshing.
  uint32_t pixels[4 * 2] = {}, copy[4 * 2] = {};
  g.uploadWorks = false;
  EXPECT_FALSE(kload::uploadCallerPixels(g, pixels, copy, 4, 2, true, false, false, nullptr));
  EXPECT_EQ(g.callerPixels, nullptr);
  // The size is stored even though the upload failed; only the array pointer depends on success.
  EXPECT_EQ(g.width, 4);
  EXPECT_EQ(g.height, 2);
  g.uploadWorks = true;
  EXPECT_TRUE(kload::uploadCallerPixels(g, pixels, copy, 4, 2, true, true, false, nullptr));
  EXPECT_EQ(g.uploadedFrom, copy) << "uploads from the array it is given";
  EXPECT_EQ(g.callerPixels, pixels) << "and refreshes from the caller's";
  EXPECT_EQ(g.hiQuality, 1);
  EXPECT_EQ(g.hasAlpha, 1);
}

TEST(GraphicLoad, PixelSourceReadsTheMaskOnlyWithAlphaAndCarriesTheKey) {
  FakePicture g;
  uint32_t pixels[4] = {}, mask[4] = {};
  g.colorKeyEnabled = 1;
  g.colorKey = 0x123456;
  // hasAlpha is still 0 here, so the mask passed in is dropped along with its size, while the
  // colour key is carried regardless.
  kdraw::PixelSource s = kload::pixelSource(g, pixels, 2, 2, mask, 2, 2);
  EXPECT_EQ(s.mask, nullptr);
  EXPECT_EQ(s.maskWidth, 0);
  EXPECT_TRUE(s.keyEnabled);
  EXPECT_EQ(s.key, 0x123456u);
  g.hasAlpha = 1;
  s = kload::pixelSource(g, pixels, 2, 2, mask, 2, 2);
  EXPECT_EQ(s.mask, mask);
  EXPECT_EQ(s.maskHeight, 2);
  // Halves and rounds down but stops at 1, so 5 gives 2 and 1 stays 1; a thin image keeps a pixel
  // per side while its longer side shrinks.
  EXPECT_EQ(kload::nextLevelSide(5), 2);
  EXPECT_EQ(kload::nextLevelSide(1), 1);
}
