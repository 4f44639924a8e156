// Device bitmaps made from DIBs, shared by CreateDIBitmap and the resource loaders.
#pragma once

#include "dib.h"

#include <memory>

namespace hostwin::gdi {

// A bitmap of the size `size` gives, its rows filled from `bits` laid out as `format` says (as
// SetDIBits would: the rows line up at the bottom for a bottom-up DIB, at the top otherwise,
// and what they do not cover is black). No more than `readable` bytes from `bits` are read;
// row bytes past them count as zero.
std::shared_ptr<Bitmap> BitmapFromDib(const dib::Format &size, const dib::Format &format,
                                      const void *bits, std::uint64_t readable);

} // namespace hostwin::gdi
