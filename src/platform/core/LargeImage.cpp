#include "platform/core/LargeImage.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace
{

// Smaller images have few pages; the advice would buy nothing.
constexpr qsizetype kLargeBytes = qsizetype(4) << 20;

} // namespace

QImage NewLargeImage(int Width, int Height, QImage::Format Format)
{
    QImage image(Width, Height, Format);
#ifdef MADV_HUGEPAGE
    if (!image.isNull() && image.sizeInBytes() >= kLargeBytes) {
        // Only whole pages inside the pixels; advice, ignored where the
        // system has no large pages.
        const long pageSize = sysconf(_SC_PAGESIZE);
        const auto page = std::uintptr_t(pageSize > 0 ? pageSize : 4096);
        const auto start = reinterpret_cast<std::uintptr_t>(image.bits());
        const std::uintptr_t from = (start + page - 1) / page * page;
        const std::uintptr_t to = (start + std::uintptr_t(image.sizeInBytes())) / page * page;
        if (to > from)
            madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
    }
#endif
    return image;
}
