// libFuzzer target for the readers of outside files: BMP, JPEG, dBase/FoxPro and Paradox tables.
// Not part of the normal build; build and run by hand with clang, for example:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fPIC -I. \
//     $(pkg-config --cflags Qt6Gui) tests/fuzz/ReadersFuzz.cpp platform/image/*.cpp \
//     platform/legacy/*.cpp \
//     platform/text/Gbk.cpp $(pkg-config --cflags --libs Qt6Gui libjpeg libmdb) -o /tmp/readers-fuzz
//   /tmp/readers-fuzz -max_total_time=60 -max_len=4096
// The first input byte chooses the reader.
#include "platform/image/Image.h"
#include "platform/legacy/Readers.h"

#include <QByteArray>
#include <QFile>

#include <cstdint>
#include <unistd.h>

namespace {

void readTable(legacy::Table& table, const QByteArray& bytes, const char* ext)
{
    const QString path = QStringLiteral("/tmp/readers-fuzz-%1.%2").arg(getpid()).arg(QLatin1String(ext));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write(bytes);
    f.close();
    try {
        table.open(path);
        QVariantList row;
        while (table.next(row)) {
        }
    } catch (const legacy::Error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QString error;
    switch (data[0] % 4) {
    case 0:
        image::decodeBmp(bytes, &error);
        break;
    case 1:
        image::decodeJpeg(bytes, &error);
        break;
    case 2: {
        legacy::DbfTable t;
        readTable(t, bytes, "dbf");
        break;
    }
    case 3: {
        legacy::ParadoxTable t;
        readTable(t, bytes, "db");
        break;
    }
    }
    return 0;
}
