#include "FrameStamps.h"

#include <ctime>

namespace handsim {

FrameStamps::~FrameStamps() {
    if (file_) std::fclose(file_);
}

bool FrameStamps::open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void FrameStamps::stamp() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Line-buffered would cost a write per frame on the sender's own timing; the file is read after.
    std::fprintf(file_, "%lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
}

}  // namespace handsim
