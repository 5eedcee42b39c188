// The pieces every drawing back end shares for render targets, pixel shaders
// and vertex batches, stepped without a device: a recording back end shows
// which switches the target discipline asks for, in which order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KBatch.h"
#include "KLog.h"
#include "KPixelShader.h"
#include "KRenderTarget.h"

using namespace kdraw;

namespace {

// Built from pointer and length, so the buffer needs no terminator. Setting KLog::pendingLength to
// 0 is therefore enough to make the log look empty, which SetUp and the end-of-frame cases rely
// on.
std::string logText() { return std::string(KLog::pendingText, KLog::pendingLength); }
// The search resumes one character after the last hit, so overlapping matches would count too:
// "aa" is found twice in "aaa".
size_t countInLog(const std::string &needle) {
  const std::string log = logText();
  size_t n = 0;
  for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1))
    n++;
  return n;
}

// Declared ahead because the hooks take pointers to it while its own methods use the hooks object.
// The overrides that read its members are defined after the full type for the same reason.
struct FakeTarget;

// Records the device switches as short words: "enter A", "leave B",
// "surface A" / "surface window", "view clear" / "view keep", "window view",
// "reset".
struct RecordingHooks : TargetHooks<FakeTarget> {
  std::vector<std::string> calls;
  // Refuses a begin for all targets at once, while FakeTarget::hasSurface refuses it for one.
  // canBegin needs both to be true.
  bool usable = true;
  bool canBegin(FakeTarget *t) override;
  void enterTarget(FakeTarget *t) override;
  void leaveTarget(FakeTarget *t) override;
  void setDrawingSurface(FakeTarget *t) override;
  void setTargetView(bool clear) override { calls.push_back(clear ? "view clear" : "view keep"); }
  void setWindowView() override { calls.push_back("window view"); }
  void resetDrawingState() override { calls.push_back("reset"); }
  // Hands over the recorded words and leaves the recorder empty, so the next check sees only what
  // happened since. Tests also call it without using the result, to drop the words of their
  // preparation.
  std::vector<std::string> take() {
    std::vector<std::string> c;
    c.swap(calls);
    return c;
  }
};

// One stack and one recorder serve all the tests here, as FakeTarget's methods name them directly.
// State would carry over from test to test without the fixture's SetUp.
RenderTargets<FakeTarget> targets;
RecordingHooks hooks;

// A picture as the discipline sees it: begun and ended through its own calls.
struct FakeTarget {
  std::string name;
  // A begin that goes through uses this up: it asks for "view clear" when 1 and sets it to 0. A
  // refused begin leaves it at 1.
  uint8_t clearRequested = 1;  // set by building a target
  bool hasSurface = true;
  void beginRenderToTarget() { targets.begin(this, hooks); }
  void endRenderToTarget() { targets.end(this, hooks); }
};

bool RecordingHooks::canBegin(FakeTarget *t) { return usable && t->hasSurface; }
void RecordingHooks::enterTarget(FakeTarget *t) { calls.push_back("enter " + t->name); }
void RecordingHooks::leaveTarget(FakeTarget *t) { calls.push_back("leave " + t->name); }
void RecordingHooks::setDrawingSurface(FakeTarget *t) {
  calls.push_back(t ? "surface " + t->name : "surface window");
}

typedef std::vector<std::string> Calls;

// The exact words of one begin, in order. The tests compare whole vectors, so an extra, missing or
// swapped switch fails.
const Calls beginClearing(const std::string &n) {
  return {"enter " + n, "surface " + n, "view clear", "reset"};
}
const Calls beginKeeping(const std::string &n) {
  return {"enter " + n, "surface " + n, "view keep", "reset"};
}
// The words for ending the target being drawn into, whether by end or by forget. When another
// target encloses it, that one's beginKeeping words follow.
Calls leaving(const std::string &n) { return {"leave " + n, "reset", "surface window", "window view"}; }
// The left side is taken by value and extended, so the operands stay as they were. leaving("B") +
// beginKeeping("A") gives eight words, B's four first.
Calls operator+(Calls a, const Calls &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class TargetDiscipline : public ::testing::Test {
protected:
  FakeTarget a{"A"}, b{"B"}, c{"C"}, d{"D"}, e{"E"};
  void SetUp() override {
    // The fixture's targets die with each test, yet a test may finish with one still begun, as the
    // first one does with A. Without this clear the shared stack would keep a pointer to a
    // destroyed object.
    targets.clear();
    hooks.calls.clear();
    hooks.usable = true;
    KLog::pendingLength = 0;
  }
  // Lists the begun targets with the innermost first, skipping empty slots, so expectations can
  // leave the unused ones out.
  std::vector<FakeTarget *> stack() const {
    std::vector<FakeTarget *> s;
    for (FakeTarget *t : targets.entry)
      if (t)
        s.push_back(t);
    return s;
  }
};

}  // namespace

TEST(RenderTargetStackRemove, TakesEveryEntryAndKeepsTheOrder) {
  int a, b, c;
  struct Case {
    // The rows cover an entry in the middle, one pushed twice (both copies go), one that is
    // absent, the sole entry, and null on an empty stack.
    std::vector<int *> pushed;  // bottom first
    int *removed;
    std::vector<int *> left;    // top first
  } cases[] = {
      {{&a, &b, &c}, &b, {&c, &a}},
      {{&a, &b, &a}, &a, {&b}},
      {{&a, &b}, &c, {&b, &a}},
      {{&a}, &a, {}},
      {{}, nullptr, {}},
  };
  for (const Case &k : cases) {
    TargetStack<int> s;
    for (int *p : k.pushed)
      s.push(p);
    s.remove(k.removed);
    EXPECT_FALSE(k.removed && s.contains(k.removed));
    std::vector<int *> got;
    // pop answers null once the stack is empty, which ends the loop and yields the entries top
    // first.
    while (int *p = s.pop())
      got.push_back(p);
    EXPECT_EQ(got, k.left);
  }
}

TEST_F(TargetDiscipline, FirstBeginClearsAndLaterOnesOnlyWhenAsked) {
  a.beginRenderToTarget();
  EXPECT_EQ(hooks.take(), beginClearing("A"));
  EXPECT_EQ(a.clearRequested, 0);
  a.endRenderToTarget();
  EXPECT_EQ(hooks.take(), leaving("A"));
  EXPECT_TRUE(stack().empty());

  a.beginRenderToTarget();
  EXPECT_EQ(hooks.take(), beginKeeping("A"));
  a.endRenderToTarget();
  a.clearRequested = 1;  // requestClear
  hooks.take();
  a.beginRenderToTarget();
  EXPECT_EQ(hooks.take(), beginClearing("A"));
}

TEST_F(TargetDiscipline, EndingTheInnerTargetDrawsIntoTheOuterAgain) {
  a.beginRenderToTarget();
  b.beginRenderToTarget();
  EXPECT_EQ(stack(), (std::vector<FakeTarget *>{&b, &a}));
  hooks.take();
  b.endRenderToTarget();
  // Ending B takes it off and begins A through A's own call. A's clear request was used up by its
  // first begin, hence "view keep". The stack check that follows shows A is there once, not pushed
  // a second time.
  EXPECT_EQ(hooks.take(), leaving("B") + beginKeeping("A"))
      << "A is begun again without a second clear";
  EXPECT_EQ(stack(), (std::vector<FakeTarget *>{&a}));
  a.endRenderToTarget();
  EXPECT_EQ(hooks.take(), leaving("A"));
}

TEST_F(TargetDiscipline, FiveNestedBeginsKeepTheLastFour) {
  for (FakeTarget *t : {&a, &b, &c, &d, &e})
    t->beginRenderToTarget();
  // The stack holds four entries, so beginning E pushes A off the bottom. When B, the last one
  // left, ends, nothing lies beneath it and the final word is "window view"; a resumed target
  // would have added its own words, ending in "reset".
  EXPECT_EQ(stack(), (std::vector<FakeTarget *>{&e, &d, &c, &b}));
  for (FakeTarget *t : {&e, &d, &c, &b})
    t->endRenderToTarget();
  EXPECT_TRUE(stack().empty());
  EXPECT_EQ(hooks.calls.back(), "window view") << "the dropped first target is not begun again";
}

TEST_F(TargetDiscipline, RefusedBeginsAndStrayEndsChangeNothing) {
  a.hasSurface = false;  // released with the device, or never built
  // Refused because the target has no surface; the next begin is refused by the hooks instead.
  // Both must leave the stack, the device and the pending clear alone.
  a.beginRenderToTarget();
  hooks.usable = false;
  a.hasSurface = true;
  a.beginRenderToTarget();
  EXPECT_TRUE(stack().empty());
  EXPECT_TRUE(hooks.take().empty());
  EXPECT_EQ(a.clearRequested, 1) << "the clear waits for a begin that happens";

  hooks.usable = true;
  a.beginRenderToTarget();
  hooks.take();
  b.endRenderToTarget();  // B was never begun
  EXPECT_TRUE(hooks.take().empty());
  EXPECT_EQ(stack(), (std::vector<FakeTarget *>{&a}));
}

TEST_F(TargetDiscipline, AFreedTargetLeavesTheStack) {
  // Freed while drawn into: back to the window, the enclosing target resumes.
  a.beginRenderToTarget();
  b.beginRenderToTarget();
  hooks.take();
  // For the target being drawn into, forget does the same switches as an end, including the
  // resumption of A.
  targets.forget(&b, hooks);
  EXPECT_EQ(hooks.take(), leaving("B") + beginKeeping("A"));
  EXPECT_EQ(stack(), (std::vector<FakeTarget *>{&a}));

  // Freed while enclosing another: only taken off, the drawing stays put.
  b.beginRenderToTarget();
  hooks.take();
  // A lies below B here, so no device switch is needed. If it stayed on the stack, B's end would
  // begin a freed picture.
  targets.forget(&a, hooks);
  EXPECT_TRUE(hooks.take().empty());
  EXPECT_EQ(stack(), (std::vector<FakeTarget *>{&b}));
  b.endRenderToTarget();
  EXPECT_EQ(hooks.take(), leaving("B")) << "nothing freed is begun again";

  // Not begun at all.
  targets.forget(&c, hooks);
  EXPECT_TRUE(hooks.take().empty());
}

TEST_F(TargetDiscipline, EndFrameEndsEachForgottenTargetWithOneLine) {
  struct Case {
    int begun;
    size_t lines;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.begun);
    // Emptied for each row, since the count covers the whole pending log and would otherwise
    // include the previous row's messages.
    KLog::pendingLength = 0;
    FakeTarget *order[] = {&a, &b};
    for (int i = 0; i < k.begun; i++)
      order[i]->beginRenderToTarget();
    hooks.take();
    targets.endFrame(hooks, "D3D9: ");
    EXPECT_EQ(countInLog("D3D9: missing endRenderToTarget"), k.lines);
    EXPECT_TRUE(stack().empty());
    Calls calls = hooks.take();
    // Holds for the row with nothing begun too: endFrame resets the drawing state even then. With
    // targets begun, the reset comes after the return to the window, so "window view" is the word
    // before last.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "reset");
    if (k.begun) {
      EXPECT_EQ(calls[calls.size() - 2], "window view") << "drawing ends in the window";
    }
  }
}

// ------------------------------------------------------------ the 256 probe

namespace {
struct ProbePicture {
  // Static, because the probe destroys the picture and the count has to be read afterwards.
  static int deleted;
  bool answer;
  std::vector<int> asked;
  explicit ProbePicture(bool a) : answer(a) {}
  ~ProbePicture() { deleted++; }
  // The checks on the probe's request sit here, where the arguments arrive: 256 by 256, high
  // quality, with alpha and without depth. The return value is the answer the probe must pass on.
  bool createRenderTarget(int w, int h, bool hiQuality, bool alpha, bool depth) {
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    EXPECT_TRUE(hiQuality);
    EXPECT_TRUE(alpha);
    EXPECT_FALSE(depth);
    return answer;
  }
};
int ProbePicture::deleted = 0;
}  // namespace

TEST(RenderTargetProbe, AnswersTheBuildAndDeletesThePicture) {
  ProbePicture::deleted = 0;
  // The probe takes ownership of the picture and deletes it whether the build succeeds or not, so
  // nothing is freed here.
  EXPECT_TRUE(probeRenderTargets(new ProbePicture(true)));
  EXPECT_FALSE(probeRenderTargets(new ProbePicture(false)));
  EXPECT_EQ(ProbePicture::deleted, 2);
  // The type is spelled out because it can't be deduced from nullptr.
  EXPECT_TRUE(probeRenderTargets<ProbePicture>(nullptr)) << "no picture counts as met";
  // Each pair holds the computed size and the expected one. 100 x 50 rounds up to 128 x 64;
  // without non-square pages both sides take the larger, 128. 10 x 10 shows the smallest side, 64,
  // and 256 stays as it is.
  const PageSize pages[][2] = {
      {targetPageSize(100, 50, false), {128, 128}},
      {targetPageSize(100, 50, true), {128, 64}},
      {targetPageSize(10, 10, true), {64, 64}},
      {targetPageSize(256, 256, false), {256, 256}},
  };
  for (auto &p : pages) {
    EXPECT_EQ(p[0].width, p[1].width);
    EXPECT_EQ(p[0].height, p[1].height);
  }
}

// ---------------------------------------------------------- pixel shaders

namespace {
// Shared by both shader tests. The second one expects it to be empty at its start, which depends
// on the first one's shader leaving the list when destroyed.
KObjectList<KPixelShader> shaderList;
std::vector<std::string> shaderCalls;

struct FakeShader : KPixelShader {
  std::string name;
  bool makes;
  FakeShader(const char *n, const void *c, bool ok = true)
      : KPixelShader(&shaderList, 0, c), name(n), makes(ok) {}
  bool create() override {
    // Recorded before the checks, so a refused create still shows up in the list walks.
    shaderCalls.push_back("create " + name);
    if (!code || !makes)
      return false;
    handle = 7;
    return true;
  }
  void release() override {
    shaderCalls.push_back("release " + name);
    handle = noHandle;
  }
  void bind() override { shaderCalls.push_back("bind " + name); }
  // Writes down v[0], while deviceConstant writes down v[3]. With v = {2, 0, 0, 9} a trailing 2
  // means the constant went through the shader and a 9 that it went through the device function.
  void setConstant(int index, const float v[4]) override {
    shaderCalls.push_back("constant " + name + " " + std::to_string(index) + " " +
                          std::to_string(int(v[0])));
  }
};
void fakeUnbind() { shaderCalls.push_back("unbind"); }
void deviceConstant(int index, const float v[4]) {
  shaderCalls.push_back("device constant " + std::to_string(index) + " " +
                        std::to_string(int(v[3])));
}
}  // namespace

TEST(PixelShaders, WindowSideBindsUnbindsAndSendsConstants) {
  shaderCalls.clear();
  const char code[] = "program";
  FakeShader s("S", code);
  KPixelShader *current = nullptr;
  const float v[4] = {2, 0, 0, 9};

  KPixelShader::select(current, nullptr, &fakeUnbind);  // never set: still unbinds
  KPixelShader::sendConstant(current, 1, v, nullptr);  // no shader: nothing
  KPixelShader::select(current, &s, &fakeUnbind);
  EXPECT_EQ(current, &s);
  KPixelShader::sendConstant(current, 3, v, nullptr);
  // Given a device function, sendConstant uses it in place of the shader's setConstant. The next
  // call passes null values and must leave no trace.
  KPixelShader::sendConstant(current, 4, v, &deviceConstant);
  KPixelShader::sendConstant(current, 5, nullptr, &deviceConstant);
  KPixelShader::rebind(current);
  KPixelShader::select(current, nullptr, &fakeUnbind);
  EXPECT_EQ(current, nullptr);
  KPixelShader::sendConstant(current, 6, v, &deviceConstant);  // on the device, shader or not
  // With no shader selected rebind does nothing, so the expected calls end with constant 6.
  KPixelShader::rebind(current);
  EXPECT_EQ(shaderCalls, (std::vector<std::string>{"unbind", "bind S", "constant S 3 2",
                                                   "device constant 4 9", "bind S", "unbind",
                                                   "device constant 6 9"}));
}

TEST(PixelShaders, ListWalksReleaseAndRemakeEveryShader) {
  shaderCalls.clear();
  KPixelShader::releaseAll(shaderList);
  KPixelShader::restoreAll(shaderList);
  EXPECT_TRUE(shaderCalls.empty()) << "empty lists call nothing";
  const char code[] = "program";
  {
    FakeShader a("A", code), none("N", nullptr), refused("R", code, false);
    EXPECT_EQ(shaderList.getCount(), 3u);
    EXPECT_EQ(a.handle, 0u);
    // Walks the shaders in the order they were constructed and goes on after a failure: N has no
    // code and R refuses, yet each is asked once.
    KPixelShader::restoreAll(shaderList);
    EXPECT_TRUE(a.hasProgram());
    EXPECT_FALSE(none.hasProgram());
    EXPECT_FALSE(refused.hasProgram());
    // Release is called on N and R as well, although they hold no program, so a release has to
    // cope with that.
    KPixelShader::releaseAll(shaderList);
    EXPECT_FALSE(a.hasProgram());
    EXPECT_EQ(shaderCalls, (std::vector<std::string>{"create A", "create N", "create R",
                                                     "release A", "release N", "release R"}));
  }
  EXPECT_EQ(shaderList.getCount(), 0u) << "destroyed shaders leave the list";
}

// ---------------------------------------------------------------- batches

namespace {
KObjectList<KBatch> batchList;
struct FakeBatch : KBatch {
  bool makes = true;
  int made = 0, released = 0;
  FakeBatch(uint32_t k, int32_t n) : KBatch(&batchList, k, n) {}
  bool createBuffer() override {
    uint32_t bytes;
    // A batch without vertices counts as created while vertexBuffer stays null. created() is
    // reached on success alone, and a batch that was lost is no longer so afterwards.
    if (vertexCount == 0)
      return created();
    if (!bufferBytes(&bytes) || !makes)
      return false;
    made++;
    // Its own address serves as the buffer, since the tests only ask whether the pointer is null.
    vertexBuffer = this;
    return created();
  }
  // Without a buffer this returns null and lockedData stays null, so the batch doesn't count as
  // locked.
  void *lock() override { return lockedData = vertexBuffer; }
  void unlock() override { lockedData = nullptr; }
  // Unlocks first, as a buffer must not go while its lock is open. Only a buffer that exists is
  // counted, so releasing twice adds one to released.
  void releaseBuffer() override {
    if (lockedData)
      unlock();
    if (vertexBuffer)
      released++;
    vertexBuffer = nullptr;
  }
};
}  // namespace

TEST(VertexBatches, KindTableAndBufferSizes) {
  // The size is count times vertex size, 100 x 28 = 2800 for DYNTL, and must fit 32 bits.
  // 153391689 x 28 = 4294967292 just fits; one vertex more makes 4294967320, above 4294967295, and
  // is refused. Negative counts and unknown kinds are refused too.
  struct Case {
    uint32_t kind;
    int32_t count;
    bool ok;
    uint32_t bytes;
  } cases[] = {
      {K_BATCH_DYNTL, 100, true, 2800},     {K_BATCH_DYNL, 100, true, 2400},
      {K_BATCH_STAT3D, 100, true, 3200},    {K_BATCH_STAT3D, 0, true, 0},
      {K_BATCH_DYNTL, -1, false, 0},        {K_BATCH_DYNTL, 0x7FFFFFFF, false, 0},
      {K_BATCH_DYNTL, 153391689, true, 4294967292u},  // the largest that fits
      {K_BATCH_DYNTL, 153391690, false, 0}, {3, 10, false, 0},
  };
  for (const Case &c : cases) {
    FakeBatch b(c.kind, c.count);
    // A starting value that no row expects, so a success that forgets to write the size is
    // noticed, also for the batch of 0 vertices.
    uint32_t bytes = 12345;
    EXPECT_EQ(b.bufferBytes(&bytes), c.ok) << c.kind << " x " << c.count;
    if (c.ok) {
      EXPECT_EQ(bytes, c.bytes) << c.kind << " x " << c.count;
    }
  }
  struct Kind {
    uint32_t kind;
    const char *name;
    uint32_t format, size, usage;
  } kinds[] = {{0, "DYNTL", 0x144, 28, 0x208}, {1, "DYNL", 0x142, 24, 0x208},
               {2, "STAT3D", 0x112, 32, 8}};
  for (const Kind &k : kinds) {
    const BatchKindInfo *info = batchKindInfo(k.kind);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->name, k.name);
    EXPECT_EQ(info->vertexFormat, k.format);
    EXPECT_EQ(info->vertexSize, k.size);
    EXPECT_EQ(info->usage, k.usage);
    // The pieces of a vertex fit inside it.
    EXPECT_LE(uint32_t(info->texCoordOffset) + 8, info->vertexSize);
  }
  EXPECT_EQ(batchKindInfo(3), nullptr);
}

TEST(VertexBatches, DeviceLossReleasesAndRecreationClearsLost) {
  KBatch::releaseAll(batchList);
  KBatch::restoreAll(batchList);
  KBatch::resetAllForFrame(batchList);  // empty lists: nothing to do
  {
    FakeBatch good(K_BATCH_DYNL, 10), refused(K_BATCH_DYNTL, 10), empty(K_BATCH_STAT3D, 0);
    refused.makes = false;
    for (FakeBatch *b : {&good, &refused, &empty})
      b->createBuffer();
    // Left locked on purpose, so the release further down has a lock to close.
    good.lock();
    good.frameFlag = 1;
    good.frameCounter = 9;
    KBatch::resetAllForFrame(batchList);
    EXPECT_EQ(good.frameFlag, 0);
    EXPECT_EQ(good.frameCounter, 0u);

    KBatch::releaseAll(batchList);
    for (FakeBatch *b : {&good, &refused, &empty}) {
      // Set on all three, including the two that had no buffer to lose.
      EXPECT_EQ(b->lost, 1);
      EXPECT_EQ(b->vertexBuffer, nullptr);
      EXPECT_EQ(b->lockedData, nullptr) << "unlocked before the release";
    }
    EXPECT_EQ(good.released, 1);
    KBatch::restoreAll(batchList);
    EXPECT_EQ(good.lost, 0) << "made again";
    // Once by the first createBuffer and once by the restore. The refused batch fails again and
    // stays lost, while the empty one succeeds without building anything.
    EXPECT_EQ(good.made, 2);
    EXPECT_EQ(refused.lost, 1) << "still without its buffer";
    EXPECT_EQ(empty.lost, 0) << "needs no buffer";
    EXPECT_EQ(batchList.getCount(), 3u);
  }
  EXPECT_EQ(batchList.getCount(), 0u);
}
