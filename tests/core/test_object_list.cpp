/*
 * Runs the intrusive list KObjectList over two element layouts, to check its links, count, cursor
 * rules and ownership. The list stores its links inside the elements and never frees them, so an
 * element must outlive its membership and be removed before it is deleted.
 */
#include <gtest/gtest.h>

#include "KObjectBase.h"

namespace {

// Node as the first field (like the archive member records).
struct Plain : KObjectListable {
  int id = 0;
};

// Node right after the vtable pointer (like pictures and sounds).
struct Virtual : KObjectListable {
  virtual ~Virtual() {}
  virtual int value() const { return id; }
  int id = 0;
};

// Each typed test runs once per layout. In Virtual the node does not sit at the start of the
// object, so the list has to adjust the pointer when it turns a node back into an element.
template <class T>
class ObjectListTest : public ::testing::Test {};
using Layouts = ::testing::Types<Plain, Virtual>;
TYPED_TEST_SUITE(ObjectListTest, Layouts);

template <class T>
std::vector<int> ids(const KObjectList<T> &list) {
  std::vector<int> out;
  T *cur = nullptr;
  // getFirst already sets the cursor to a valid element, hence the do loop; getNext answers false
  // at the end.
  if (list.getFirst(&cur)) {
    do
      out.push_back(cur->id);
    while (KObjectList<T>::getNext(&cur));
  }
  return out;
}

TYPED_TEST(ObjectListTest, EmptyListLeavesCursorAlone) {
  KObjectList<TypeParam> list;
  TypeParam sentinel;
  TypeParam *cur = &sentinel;
  EXPECT_FALSE(list.getFirst(&cur));
  EXPECT_EQ(cur, &sentinel);
  EXPECT_EQ(list.getCount(), 0u);
}

TYPED_TEST(ObjectListTest, AppendRemoveKeepsLinksAndCount) {
  KObjectList<TypeParam> list;
  TypeParam a, b, c;
  a.id = 1, b.id = 2, c.id = 3;
  list.append(&a);
  list.append(&b);
  list.append(&c);
  EXPECT_EQ(ids(list), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(list.getCount(), 3u);

  list.remove(&b);
  EXPECT_EQ(ids(list), (std::vector<int>{1, 3}));
  EXPECT_EQ(list.getCount(), 2u);
  EXPECT_EQ(a.next, static_cast<KObjectListable *>(&c));
  EXPECT_EQ(c.prev, static_cast<KObjectListable *>(&a));

  // getNext from the last element answers false and keeps the cursor.
  TypeParam *cur = &c;
  EXPECT_FALSE(KObjectList<TypeParam>::getNext(&cur));
  EXPECT_EQ(cur, &c);

  list.remove(&a);
  list.remove(&c);
  EXPECT_EQ(list.getCount(), 0u);
  EXPECT_EQ(list.first, nullptr);
  EXPECT_EQ(list.last, nullptr);
}

TYPED_TEST(ObjectListTest, DeleteAllByRepeatedFirstRemove) {
  KObjectList<TypeParam> list;
  for (int i = 0; i < 5; i++) {
    auto *e = new TypeParam;
    e->id = i;
    list.append(e);
  }
  int deleted = 0;
  TypeParam *cur = nullptr;
  while (list.getFirst(&cur)) {
    // Removal needs the element's links, so it comes before the delete. Starting again from the
    // first element avoids stepping on from freed memory.
    list.remove(cur);
    delete cur;
    deleted++;
  }
  EXPECT_EQ(deleted, 5);
  EXPECT_EQ(list.getCount(), 0u);
}

TYPED_TEST(ObjectListTest, HeadDestructionLeavesElementsAlone) {
  TypeParam a;
  a.id = 7;
  {
    KObjectList<TypeParam> list;
    list.append(&a);
  }
  EXPECT_EQ(a.id, 7);
  EXPECT_EQ(a.next, nullptr);
}

TEST(ObjectListMove, AppendToAnotherListEndsTheOldWalk) {
  KObjectList<Plain> one, two;
  Plain a, b;
  one.append(&a);
  one.append(&b);
  Plain *cur = nullptr;
  ASSERT_TRUE(one.getFirst(&cur));
  one.remove(cur);
  two.append(cur);
  // The links of a now belong to the second list, where it is last, so the walk stops although b
  // is still in the first.
  EXPECT_FALSE(KObjectList<Plain>::getNext(&cur));
  EXPECT_EQ(one.getCount(), 1u);
  EXPECT_EQ(two.getCount(), 1u);
}

} // namespace
