#pragma once
// A double-ended queue in one buffer that only grows: a path that slides by one sample a frame
// allocates nothing once it has reached its length (std::deque allocates a block every few pushes).

#include <cstddef>
#include <utility>
#include <vector>

namespace Leap {
namespace detail {

template <typename T>
class Ring {
public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }

    T& operator[](size_t i) { return items_[(head_ + i) & (items_.size() - 1)]; }
    const T& operator[](size_t i) const { return items_[(head_ + i) & (items_.size() - 1)]; }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }

    void push_back(const T& item) { extend() = item; }
    // The slot just added at the back as it stands: whatever it held before, with its room.
    T& extend() {
        if (size_ == items_.size()) grow();
        return (*this)[size_++];
    }
    void pop_front() {
        head_ = (head_ + 1) & (items_.size() - 1);
        --size_;
    }
    void pop_back() { --size_; }

private:
    void grow() {
        // Twice the room, a power of two, the items from the front on.
        std::vector<T> items(items_.empty() ? 16 : items_.size() * 2);
        for (size_t i = 0; i < size_; ++i) items[i] = std::move((*this)[i]);
        items_.swap(items);
        head_ = 0;
    }

    std::vector<T> items_;
    size_t head_ = 0;
    size_t size_ = 0;
};

}  // namespace detail
}  // namespace Leap
