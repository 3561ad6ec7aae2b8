#pragma once

#include <vector>

// Owning holders of a generated class's typed children. Both clear a child's
// parent pointer before deleting it; the element that takes a child sets the
// parent itself. Both are non-copyable: copies clone through the class tables.

// A single typed child: null while absent; a new child replaces (and deletes)
// the one held before.
template <class T>
class QV_XMLGeneratedOne {
public:
    typedef T value_type;

    QV_XMLGeneratedOne() = default;
    QV_XMLGeneratedOne(const QV_XMLGeneratedOne&) = delete;
    QV_XMLGeneratedOne& operator=(const QV_XMLGeneratedOne&) = delete;
    ~QV_XMLGeneratedOne() { reset(); }

    T* get() const { return child; }
    T* operator->() const { return child; }
    T& operator*() const { return *child; }
    explicit operator bool() const { return child != nullptr; }

    unsigned count() const { return child != nullptr ? 1u : 0u; }
    T* at(unsigned) const { return child; }
    void take(T* c) {
        if (c == child) return;  // offered again: deleting it would leave the member dangling
        reset();
        child = c;
    }
    void reset() {
        if (child != nullptr) {
            T* old = child;
            child = nullptr;
            old->setParent(nullptr);
            delete old;
        }
    }

private:
    T* child = nullptr;
};

// A list of typed children in the order they were added (document order).
template <class T>
class QV_XMLGeneratedList {
public:
    typedef T value_type;
    typedef typename std::vector<T*>::const_iterator const_iterator;

    QV_XMLGeneratedList() = default;
    QV_XMLGeneratedList(const QV_XMLGeneratedList&) = delete;
    QV_XMLGeneratedList& operator=(const QV_XMLGeneratedList&) = delete;
    ~QV_XMLGeneratedList() { clear(); }

    unsigned size() const { return static_cast<unsigned>(items.size()); }
    bool empty() const { return items.empty(); }
    T* operator[](unsigned i) const { return items[i]; }
    const_iterator begin() const { return items.begin(); }
    const_iterator end() const { return items.end(); }

    unsigned count() const { return size(); }
    T* at(unsigned i) const { return items[i]; }
    void take(T* c) { items.push_back(c); }
    void clear() {
        std::vector<T*> old;
        old.swap(items);
        for (T* c : old) {
            c->setParent(nullptr);
            delete c;
        }
    }

private:
    std::vector<T*> items;
};
