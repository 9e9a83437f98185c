// Arbitrary bytes through both descriptor readings, the description-file loop
// and the display decoding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "descriptor/MovieDescriptor.h"
#include "descriptor/TextCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Each reading may raise EInOutError on malformed bytes; that designed failure is swallowed,
    // so any other exception escapes to the fuzzer as a crash.
    try {
        rvt::TMovieDescriptor d;
        auto f = rvt::TextReader::FromBuffer(bytes);
        rvt::LoadMovieDescriptor(d, f);
        (void)rvt::DecodeForDisplay(d.Title);
    } catch (const rvt::EInOutError&) {
    }
    try {
        rvt::EditorDescriptor e;
        auto f = rvt::TextReader::FromBuffer(bytes);
        rvt::ReadEditorDescriptor(f, e);
        std::int32_t v;
        (void)rvt::NumberLineValue(e.InfoDisabledText, v);
    } catch (const rvt::EInOutError&) {
    }
    auto f = rvt::TextReader::FromBuffer(bytes);
    std::size_t lines = 0;
    // A do-while reads one line even from empty input, so at most size + 1 reads can happen when
    // each later line uses at least one byte; more means the reader stopped advancing.
    do {
        (void)f.ReadTextLine();
        if (++lines > size + 1) __builtin_trap();  // the loop must always advance
    } while (!f.AtEndOfText());
    // Decoding any bytes as Windows-1252 and encoding them back must give exactly the same bytes;
    // a failed encoding or a difference traps.
    if (const auto enc = rvt::Utf8ToCp1252(rvt::Cp1252ToUtf8(bytes)); !enc || *enc != bytes) __builtin_trap();
    return 0;
}
