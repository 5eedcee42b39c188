#pragma once
#include <cstdint>

// The empty root of every engine class.
class KObjectBase {
public:
  KObjectBase() {}
  ~KObjectBase() {}
};

// Base of engine objects kept in an intrusive per-class list. The links point at
// this node, never at the start of the element, so one list serves elements
// whose node is the first field and elements whose node follows a vtable.
class KObjectListable : public KObjectBase {
public:
  KObjectListable() : next(nullptr), prev(nullptr) {}
  // Does not unlink: the owner removes the object from its list first.
  ~KObjectListable() {}

  KObjectListable *next;
  KObjectListable *prev;
};

// Intrusive list head for elements of class T (T derives from KObjectListable).
// The head never owns its elements.
template <class T>
class KObjectList : public KObjectListable {
public:
  KObjectList() : count(0), first(nullptr), last(nullptr) {}
  ~KObjectList() {}

  KObjectList(const KObjectList &) = delete;
  KObjectList &operator=(const KObjectList &) = delete;

  void append(T *element) {
    KObjectListable *node = element;
    node->next = nullptr;
    node->prev = last;
    if (last)
      last->next = node;
    last = node;
    if (!node->prev)
      first = node;
    count++;
  }

  // The element's own links are left as they were.
  void remove(T *element) {
    KObjectListable *node = element;
    if (node->prev)
      node->prev->next = node->next;
    if (node->next)
      node->next->prev = node->prev;
    if (first == node)
      first = node->next;
    if (last == node)
      last = node->prev;
    count--;
  }

  bool getFirst(T **out) const {
    if (!first)
      return false;
    *out = static_cast<T *>(first);
    return true;
  }

  // Reads only the element's node, not the head.
  static bool getNext(T **inout) {
    KObjectListable *node = *inout;
    if (!node->next)
      return false;
    *inout = static_cast<T *>(node->next);
    return true;
  }

  uint32_t getCount() const { return count; }

  // Calls f on every element, first to last; f must not unlink the next one.
  template <class F>
  void forEach(F f) const {
    T *e;
    if (!getFirst(&e))
      return;
    do
      f(e);
    while (getNext(&e));
  }

  uint32_t count;
  KObjectListable *first;
  KObjectListable *last;
};
