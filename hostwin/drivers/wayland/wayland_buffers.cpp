#include "wayland/wayland_buffers.h"

#include "core/unique_fd.h"
#include "drivers/blank_pages.h"

#include <cerrno>

#include <sys/mman.h>
#include <unistd.h>

namespace hostwin::wayland {

namespace {

constexpr int kMaxSide = 16384;

} // namespace

void ShmBuffer::Released(void *data, wl_buffer *) {
    static_cast<ShmBuffer *>(data)->busy_ = false;
}

std::unique_ptr<ShmBuffer> ShmBuffer::Make(wl_shm *shm, int width, int height) {
    if (!shm || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    const std::size_t size =
        static_cast<std::size_t>(width) * 4u * static_cast<std::size_t>(height);
    // The compositor has its own mapping once the pool exists: ours goes with the buffer, and
    // the descriptor with this call.
    const core::UniqueFd fd(memfd_create("hostwin-pixels", MFD_CLOEXEC));
    if (!fd.Valid())
        return nullptr;
    const int grown =
        core::RetryInterrupted([&] { return ftruncate(fd.Get(), static_cast<off_t>(size)); });
    void *memory = grown == 0 ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.Get(), 0)
                              : MAP_FAILED;
    if (memory == MAP_FAILED)
        return nullptr;
    wl_shm_pool *pool = wl_shm_create_pool(shm, fd.Get(), static_cast<std::int32_t>(size));
    std::unique_ptr<ShmBuffer> made(new ShmBuffer);
    made->pixels_ = static_cast<std::uint32_t *>(memory);
    made->size_ = size;
    made->width_ = width;
    made->height_ = height;
    made->buffer_ =
        wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    if (!made->buffer_)
        return nullptr;
    static const wl_buffer_listener listener = {Released};
    wl_buffer_add_listener(made->buffer_, &listener, made.get());
    made->stale_.Add({0, 0, width, height});
    return made;
}

void ShmBuffer::FollowSweeps(std::uint64_t sweeps) {
    if (sweeps == sweeps_)
        return;
    sweeps_ = sweeps;
    driver::ForEachBlankRun(
        driver::ResidentPages(pixels_, size_),
        [](void *start, std::size_t bytes) { madvise(start, bytes, MADV_REMOVE); });
}

ShmBuffer::~ShmBuffer() {
    // A buffer the compositor still shows stays readable on its side: the memory is its own
    // mapping of the file.
    if (buffer_)
        wl_buffer_destroy(buffer_);
    if (pixels_)
        munmap(pixels_, size_);
}

} // namespace hostwin::wayland
