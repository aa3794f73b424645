#pragma once
// Frame records used again once every handle to them is gone: a frame's record, its hand list and
// its gesture list are allocated while the pool grows, not once a frame. A record comes back from
// whichever thread lets go of its last handle, under the pool's lock.

#include "LeapFrameData.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace Leap {
namespace detail {

class FramePool : public std::enable_shared_from_this<FramePool> {
public:
    // Records and blocks kept for use again beyond this are freed: a listener that held many
    // frames must not leave the pool that large.
    static constexpr size_t KEEP = 256;

    static std::shared_ptr<FramePool> create();
    ~FramePool();
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;

    // A record as a new one is, its lists empty but with their room, shared by the handles of one
    // frame as make_shared's would be.
    std::shared_ptr<FrameData> take();

private:
    FramePool() = default;

    // The reference count of a record's handles, in a block of the pool's.
    template <typename T>
    struct Allocator {
        using value_type = T;
        std::shared_ptr<FramePool> pool;
        explicit Allocator(std::shared_ptr<FramePool> p) : pool(std::move(p)) {}
        template <typename U>
        Allocator(const Allocator<U>& other) : pool(other.pool) {}
        T* allocate(size_t n) { return static_cast<T*>(pool->takeBlock(n * sizeof(T))); }
        void deallocate(T* p, size_t n) { pool->giveBlock(p, n * sizeof(T)); }
        template <typename U>
        bool operator==(const Allocator<U>& other) const {
            return pool == other.pool;
        }
        template <typename U>
        bool operator!=(const Allocator<U>& other) const {
            return pool != other.pool;
        }
    };
    struct Return {
        std::shared_ptr<FramePool> pool;
        void operator()(FrameData* record) const { pool->give(record); }
    };

    void give(FrameData* record);
    void* takeBlock(size_t size);
    void giveBlock(void* block, size_t size);

    std::mutex mutex_;
    std::vector<FrameData*> records_;
    std::vector<void*> blocks_;
    size_t blockSize_ = 0;  // of the reference counts' blocks, once the first is made
};

}  // namespace detail
}  // namespace Leap
