#include "launcher/core/StartupPictures.h"

#include "descriptor/MovieDescriptor.h"
#include "descriptor/TextFile.h"
#include "platform/Files.h"

namespace rvt::launcher {

std::vector<platform::PictureRequest> StartupPictures() {
    TMovieDescriptor d;
    try {
        if (platform::FileExists(kDescriptorFileName)) {
            // Only the two paths are kept: the title may be enormous.
            TextReader file = TextReader::OpenForReading(platform::ResolvePath(kDescriptorFileName));
            LoadMovieDescriptorFields(d, file, {&TMovieDescriptor::Thumbnail, &TMovieDescriptor::FrontCover});
        }
    } catch (...) {
        // The fields read before the failure still name pictures worth decoding.
    }
    std::vector<platform::PictureRequest> pictures;
    if (platform::FileExists(d.Thumbnail)) pictures.push_back({d.Thumbnail, kThumbnailBounds.size()});
    if (platform::FileExists(d.FrontCover)) pictures.push_back({d.FrontCover, kCoverBounds.size()});
    return pictures;
}

}  // namespace rvt::launcher
