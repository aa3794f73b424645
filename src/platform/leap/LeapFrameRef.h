#pragma once
// Handles share one immutable frame record; copying a handle copies a reference.

#include <memory>

namespace Leap {
namespace detail {
struct FrameData;
using FrameRef = std::shared_ptr<const FrameData>;

// Index-based iterator shared by the list handles.
template <typename List, typename Item>
class ListIterator {
public:
    ListIterator(const List& list, int index) : list_(&list), index_(index) {}
    Item operator*() const { return (*list_)[index_]; }
    ListIterator& operator++() {
        ++index_;
        return *this;
    }
    bool operator==(const ListIterator& o) const { return index_ == o.index_; }
    bool operator!=(const ListIterator& o) const { return index_ != o.index_; }

private:
    const List* list_;
    int index_;
};
}  // namespace detail
}  // namespace Leap
