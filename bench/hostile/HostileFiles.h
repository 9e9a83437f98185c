#pragma once
// Writers for the hostile disc contents: huge pictures written row by row,
// enormous or sparse text files, FIFOs and links.
#include <cstdint>
#include <string>

namespace rvt::bench {

// A 24-bit bottom-up bitmap of width x height pixels (a colour ramp).
void WriteHugeBmp(const std::string& path, int width, int height);
// A single-frame GIF of width x height pixels (a 256-colour ramp).
void WriteHugeGif(const std::string& path, int width, int height);
// A JPEG of width x height pixels; progressive when asked.
void WriteHugeJpeg(const std::string& path, int width, int height, bool progressive);

// `head`, then `repeat` written until the file holds `size` bytes, then `tail`.
void WriteRepeated(const std::string& path, const std::string& head, const std::string& repeat, std::uint64_t size,
                   const std::string& tail);
// `head`, then a hole up to `size` bytes (reads as NUL bytes, takes no disk).
void WriteSparse(const std::string& path, const std::string& head, std::uint64_t size);

}  // namespace rvt::bench
