// libFuzzer target for the MemTable packet reader; not part of the normal build. Build and run by hand:
//   clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -I. $(pkg-config --cflags Qt6Core) \
//     tests/fuzz/PacketFuzz.cpp platform/dataset/*.cpp platform/db/*.cpp platform/ui/Clock.cpp \
//     platform/text/{Gbk,Dates,Numbers,IniFile}.cpp $(pkg-config --libs Qt6Core sqlite3 libsodium) -o build/packet_fuzz
//   build/packet_fuzz -max_total_time=120 corpus/
// An input that starts with the magic is read as a whole file; any other goes behind a valid header
// as the body, so the fuzzer reaches the body past the checksum. A packet that loads must save again into one that loads.
#include "platform/dataset/MemTable.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray bytes = in.startsWith("HVMEMTAB") ? in : ds::detail::sealPacket(in);
    ds::MemTable t;
    try {
        t.loadFromBytes(bytes);
    } catch (const db::Error&) {
        return 0;
    }
    try {
        const QByteArray again = t.saveToBytes();
        ds::MemTable u;
        u.loadFromBytes(again);
        if (u.recordCount() != t.recordCount() || u.changeCount() != t.changeCount())
            std::abort();
        for (int r = 0; r < t.rowCount(); ++r)
            for (int f = 0; f < t.fieldCount(); ++f)
                (void)t.displayTextAt(r, f);
        (void)t.delta();
        while (t.undoLastChange()) {
        }
        t.cancelUpdates();
    } catch (const db::Error&) {
        // a loaded packet must work as a table
        std::abort();
    }
    return 0;
}
