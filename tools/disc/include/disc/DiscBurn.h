#pragma once
// rvt-disc burn: an image written to an optical disc through xorriso
// (libburn), then read back from the disc and compared with the image.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rvt::disc {

// A writer xorriso finds: its address ("/dev/sr0") and what it says it is.
struct Drive {
    std::string address;
    std::string description;
};

std::vector<Drive> FindDrives(const std::string& xorriso = "xorriso");

struct BurnOptions {
    // A drive address as xorriso takes it ("/dev/sr0", or "stdio:PATH" for a
    // file or a block device as a pseudo-drive); empty: the one drive found.
    std::string device;
    int speed = 0;  // in multiples of the medium's base speed; 0: the drive's own choice
    std::string xorriso = "xorriso";
    // Told now and then: writing (true) or reading back, and the bytes done
    // of `total`.
    std::function<void(bool writing, std::uint64_t done, std::uint64_t total)> progress;
};

struct Burned {
    std::string device;
    std::uint64_t bytes = 0;  // written and read back the same
};

// Writes the ISO 9660 image `image` to the blank medium in the drive and
// compares what the drive then reads back with the image. Raises
// EBuildFailed, with what to do, when there is no drive or more than one to
// choose from, the medium is not blank or too small, writing fails, or the
// disc reads back otherwise; EBuildInterrupted when stopped by a signal.
Burned BurnImage(const std::string& image, const BurnOptions& options);

}  // namespace rvt::disc
