// Reading .xls (BIFF) workbooks through freexl: values and sheet names, no formats.
//
// freexl is run in a child process: it misreads crafted files (found by fuzzing: it overruns a stack
// buffer while converting texts), and a damaged file must cost an error message, not the program.
// The child streams what it read through a pipe; a child that dies or stalls means a damaged file.
#include "platform/excel/XlsText.h"
#include "platform/excel/Error.h"
#include "platform/excel/Workbook.h"
#include "platform/text/Dates.h"
#include "platform/text/Gbk.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <freexl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace excel {

namespace {

// Windows-1252's characters in 0x80..0x9F; the rest of the code page is Latin-1.
const char16_t Cp1252High[32] = {0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                 0x2039, 0x0152, 0x8D, 0x017D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178};

// What the child sends: records of a tag byte and their fields.
enum Tag : char { Info = 'I', Sheet = 'S', Number = 'N', Text = 'T', Date = 'D', DateTime = 'M', Time = 'H', End = 'E', Failed = 'F' };
constexpr int StallMs = 30000;                       // no byte for this long: the child is stuck
constexpr qsizetype MaxStream = 1024ll * 1024 * 1024; // an .xls holds at most 65536 x 256 cells

// ---- the child's side: plain writes, no Qt

struct Out {
    int fd = -1;
    // Values collect here and reach the pipe only when the buffer is full or flush() is called, so
    // each way out of runChild that has something to report must flush first.
    char buf[1 << 16];
    size_t n = 0;
    void flush()
    {
        // A pipe may take fewer bytes than offered, so the rest is offered again from done
        // onwards. If writing fails, exit status 3 makes readChild discard the whole stream.
        size_t done = 0;
        while (done < n) {
            ssize_t w = ::write(fd, buf + done, n - done);
            if (w <= 0)
                _exit(3);
            done += size_t(w);
        }
        n = 0;
    }
    void put(const void* p, size_t len)
    {
        const char* c = static_cast<const char*>(p);
        while (len) {
            if (n == sizeof buf)
                flush();
            size_t k = std::min(len, sizeof buf - n);
            std::memcpy(buf + n, c, k);
            n += k;
            c += k;
            len -= k;
        }
    }
    // The bytes go out exactly as they lie in memory. Reader::value must therefore ask for the
    // same type in the same order; both ends are the same program, so sizes and byte order agree.
    template <typename T> void value(T v) { put(&v, sizeof v); }
    // A text travels as a 4-byte length and then its bytes without a terminating zero. A null
    // pointer is sent as length 0.
    void text(const char* s)
    {
        const uint32_t len = s ? uint32_t(std::strlen(s)) : 0;
        value(len);
        put(s, len);
    }
};

// The stream is Info with five numbers, then for each sheet a Sheet record followed by its cells,
// then End. Every path leaves through _exit, so the exit handlers and stdio buffers copied from
// the parent by fork do not run a second time here.
[[noreturn]] void runChild(const char* path, int fd)
{
    static Out out;
    out.fd = fd;
    const void* h = nullptr;
    if (freexl_open(path, &h) != FREEXL_OK) {
        // A failure that freexl itself reports is sent as a record with exit status 0, so the
        // parent accepts the stream and loadXls finds a tag other than Info at its start.
        out.value(Failed);
        out.flush();
        _exit(0);
    }
    unsigned int info[5] = {};
    // loadXls takes the five numbers by position, so a change of order here needs the same change
    // there.
    const unsigned short what[5] = {FREEXL_BIFF_VERSION, FREEXL_BIFF_CODEPAGE, FREEXL_BIFF_DATEMODE, FREEXL_BIFF_PASSWORD,
                                    FREEXL_BIFF_SHEET_COUNT};
    for (int i = 0; i < 5; ++i)
        freexl_get_info(h, what[i], &info[i]);
    out.value(Info);
    out.put(info, sizeof info);
    // For a password-protected workbook the loop does not run: the parent gets Info and End, and
    // recognises the case by info[3].
    for (unsigned short s = 0; s < info[4] && info[3] != FREEXL_BIFF_OBFUSCATED; ++s) {
        const char* name = nullptr;
        unsigned int rows = 0;
        unsigned short cols = 0;
        // The order matters: dimensions and cell values are those of the active worksheet, so the
        // sheet has to be selected before either is asked for.
        if (freexl_get_worksheet_name(h, s, &name) != FREEXL_OK || freexl_select_active_worksheet(h, s) != FREEXL_OK
            || freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK) {
            out.value(Failed);
            out.flush();
            _exit(0);
        }
        out.value(Sheet);
        out.text(name);
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                    continue;
                Tag tag;
                switch (v.type) {
                // Whole numbers are widened to double in place, so the parent needs only one
                // number format.
                case FREEXL_CELL_INT: tag = Number; v.value.double_value = double(v.value.int_value); break;
                case FREEXL_CELL_DOUBLE: tag = Number; break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT: tag = Text; break;
                case FREEXL_CELL_DATE: tag = Date; break;
                case FREEXL_CELL_DATETIME: tag = DateTime; break;
                case FREEXL_CELL_TIME: tag = Time; break;
                // This continues the column loop: empty cells and other cell types send nothing.
                default: continue;
                }
                out.value(tag);
                out.value(uint32_t(r));
                out.value(uint16_t(c));
                if (tag == Number)
                    out.value(v.value.double_value);
                else
                    out.text(v.value.text_value);
            }
        }
    }
    out.value(End);
    out.flush();
    freexl_close(h);
    _exit(0);
}

// ---- the parent's side

// Reads the child's whole stream; empty when it failed, stalled or died.
QByteArray readChild(const QByteArray& path)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {};
    }
    if (pid == 0) {
        ::close(fds[0]);
        runChild(path.constData(), fds[1]);
    }
    ::close(fds[1]);
    QByteArray data;
    bool ok = true;
    char buf[1 << 16];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        // The time limit starts anew with each wait. A large file may take longer than StallMs in
        // total as long as bytes keep coming.
        const int ready = ::poll(&p, 1, StallMs);
        if (ready <= 0) {
            ok = false;
            break;
        }
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0) {
            ok = false;
            break;
        }
        // End of stream comes once no process holds the write end. That is why the parent closed
        // its own copy before this loop; otherwise the wait would end only by the time limit.
        if (n == 0)
            break;
        data.append(buf, n);
        if (data.size() > MaxStream) {
            ok = false;
            break;
        }
    }
    ::close(fds[0]);
    // The kill must come before waitpid, which would otherwise wait for a child that is stuck or
    // blocked on a pipe nobody reads.
    if (!ok)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A crash closes the pipe just as a normal end does, so only the exit status tells a complete
    // stream from one cut short.
    if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return data;
}

struct Reader {
    const QByteArray& d;
    qsizetype at = 0;
    // Once false it stays false, and failed reads give zeros or empty texts. A caller can thus
    // read several fields and test ok once afterwards.
    bool ok = true;
    template <typename T> T value()
    {
        T v{};
        if (at + qsizetype(sizeof v) > d.size()) {
            ok = false;
            return v;
        }
        std::memcpy(&v, d.constData() + at, sizeof v);
        at += sizeof v;
        return v;
    }
    QByteArray text()
    {
        const uint32_t len = value<uint32_t>();
        if (!ok || at + qsizetype(len) > d.size()) {
            ok = false;
            return {};
        }
        QByteArray s(d.constData() + at, qsizetype(len));
        at += len;
        return s;
    }
};

} // namespace

// Older (BIFF5) files from Chinese systems often declare a Western code page while their texts are
// GBK bytes: freexl then gives each byte as a Western character, which we turn back into the bytes.
QString decodeXlsText(const char* utf8, bool gbkWanted)
{
    const QString s = QString::fromUtf8(utf8);
    if (!gbkWanted)
        return s;
    QByteArray bytes;
    bytes.reserve(s.size());
    for (QChar c : s) {
        char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            // These characters have the same number as their byte. GBK bytes D6 D0 arrive as
            // U+00D6 U+00D0, become D6 D0 again and decode to 中.
            bytes += char(u);
            continue;
        }
        int hi = -1;
        for (int i = 0; i < 32; ++i)
            if (Cp1252High[i] == u)
                hi = 0x80 + i;
        if (hi < 0)
            return s; // not a Western decoding of bytes: leave it
        bytes += char(hi);
    }
    return text::fromGbk(bytes);
}

void Workbook::loadXls(const QString& path, const QString& shown)
{
    const QString damagedText = QStringLiteral("无法打开Excel文件“%1”：文件已损坏或不是Excel工作簿。").arg(shown);
    const QByteArray data = readChild(QFile::encodeName(path));
    Reader in{data};
    if (data.isEmpty() || in.value<char>() != Info)
        throw Error(damagedText);
    unsigned int info[5];
    for (unsigned int& i : info)
        i = in.value<unsigned int>();
    const unsigned int version = info[0], codepage = info[1], datemode = info[2], password = info[3], count = info[4];
    // Tested before the sheet count and the records, so that the user reads about the password and
    // not about a damaged file.
    if (password == FREEXL_BIFF_OBFUSCATED)
        throw Error(QStringLiteral("Excel文件“%1”设有打开密码，不能读取。请在电子表格程序中取消密码后再试。").arg(shown));
    if (!in.ok || count == 0)
        throw Error(damagedText);
    const bool gbk = version < FREEXL_BIFF_VER_8 && codepage != FREEXL_BIFF_CP936 && codepage != FREEXL_BIFF_UTF16LE;

    // The checks above throw before the workbook is touched; from here on it is changed while the
    // stream is still being read.
    initNew(0);
    date1904_ = datemode == FREEXL_BIFF_DATEMODE_1904;
    fromXls_ = true;
    Worksheet* ws = nullptr;
    for (;;) {
        const char tag = in.value<char>();
        if (!in.ok || tag == Failed)
            throw Error(damagedText);
        if (tag == End)
            break;
        if (tag == Sheet) {
            const QString name = decodeXlsText(in.text().constData(), gbk);
            try {
                ws = addSheet(name);
            } catch (const Error&) {
                // A name that addSheet refuses does not stop the import: the sheet is added
                // without one, and its cells still have a place to go.
                ws = addSheet();
            }
            continue;
        }
        const uint32_t r = in.value<uint32_t>();
        const uint16_t c = in.value<uint16_t>();
        QVariant value;
        if (tag == Number) {
            value = in.value<double>();
        } else {
            const QByteArray t = in.text();
            switch (tag) {
            case Text: value = decodeXlsText(t.constData(), gbk); break;
            case Date: value = text::dateFromStorage(QString::fromUtf8(t)); break;
            case DateTime: value = text::dateTimeFromStorage(QString::fromUtf8(t)); break;
            case Time: value = QTime::fromString(QString::fromUtf8(t), QStringLiteral("HH:mm:ss")); break;
            default: throw Error(damagedText);
            }
        }
        // One test covers all fields of the record. It also refuses a cell that comes before any
        // Sheet record, and positions outside the worksheet's limits.
        if (!in.ok || !ws || r >= uint32_t(MaxRows) || c >= MaxColumns)
            throw Error(damagedText);
        // The stream counts rows and columns from 0, setValue from 1: the child's cell (0, 0)
        // becomes (1, 1).
        if (value.isValid())
            ws->setValue(int(r) + 1, int(c) + 1, value);
    }
    if (sheets_.empty())
        throw Error(damagedText);
    active_ = 0;
}

} // namespace excel
