/*
 * Recycles frame records and the control blocks of their shared pointers: take gives out a record
 * whose deleter returns it through give and whose count block comes from takeBlock. give and
 * giveBlock keep at most KEEP of each and free the rest, under the mutex, since the last handle
 * may drop on any thread.
 */
#include "LeapFramePool.h"

namespace Leap {
namespace detail {

std::shared_ptr<FramePool> FramePool::create() {
    std::shared_ptr<FramePool> pool(new FramePool);
    // Giving back never allocates.
    pool->records_.reserve(KEEP);
    pool->blocks_.reserve(KEEP);
    return pool;
}

FramePool::~FramePool() {
    for (FrameData* record : records_) delete record;
    for (void* block : blocks_) ::operator delete(block);
}

std::shared_ptr<FrameData> FramePool::take() {
    FrameData* record = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!records_.empty()) {
            record = records_.back();
            records_.pop_back();
        }
    }
    // Moving the lists out, resetting the record and moving them back keeps their capacity while
    // every other field returns to its default.
    if (record) {
        // Everything as in a new record but the lists' room.
        std::vector<HandData> hands = std::move(record->hands);
        std::vector<GestureData> gestures = std::move(record->gestures);
        *record = FrameData();
        hands.clear();
        gestures.clear();
        record->hands = std::move(hands);
        record->gestures = std::move(gestures);
    } else {
        record = new FrameData;
    }
    // The deleter and the allocator each hold the pool, so it outlives every record it handed out.
    std::shared_ptr<FramePool> self = shared_from_this();
    return std::shared_ptr<FrameData>(record, Return{self}, Allocator<FrameData>(self));
}

void FramePool::give(FrameData* record) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (records_.size() < KEEP) {
            records_.push_back(record);
            return;
        }
    }
    delete record;
}

void* FramePool::takeBlock(size_t size) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only blocks of the first requested size are reused.
        if (blockSize_ == 0) blockSize_ = size;
        if (size == blockSize_ && !blocks_.empty()) {
            void* block = blocks_.back();
            blocks_.pop_back();
            return block;
        }
    }
    return ::operator new(size);
}

void FramePool::giveBlock(void* block, size_t size) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (size == blockSize_ && blocks_.size() < KEEP) {
            blocks_.push_back(block);
            return;
        }
    }
    ::operator delete(block);
}

}  // namespace detail
}  // namespace Leap
