// Opening crafted workbooks, each under 10 MB, as an import does (open, read the first sheet's used
// range cell by cell): each is opened or refused, and each run's peak memory (the whole process) and
// time are set against the floor, a run that only unpacks every part of the file once. Goal: within
// 200 MB and a few seconds for every file.
// Usage: bench_xlsxread [folder]   (the workbooks are written there; a temporary folder by default)
#include "platform/excel/Address.h"
#include "platform/excel/Error.h"
#include "platform/excel/Workbook.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The part names here, in the relationships below and in the add() calls of writeBook have to
// agree, since a reader finds the sheet and the strings only through them.
const char* const Types =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
    "</Types>";
const char* const RootRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
    "</Relationships>";
const char* const Book =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
// Targets are relative to the xl folder. rId1 is the id that the sheet element in Book names, so
// the two have to change together.
const char* const BookRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
    "</Relationships>";

std::string ref(int row, int column) { return excel::cellName(row, column).toStdString(); }

// A workbook of one sheet with the given rows and shared strings, compressed as spreadsheet programs do.
void writeBook(const std::string& path, const std::string& rows, const std::string& strings)
{
    // rows and strings go in as they are, so what a maker builds must already be well-formed XML.
    const std::string sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                              "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        + rows + "</sheetData></worksheet>";
    const std::string sst = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        + strings + "</sst>";
    // Named strings rather than the constants passed straight to add(): a temporary std::string
    // would die when add() returns, while libzip reads the bytes only in zip_close.
    const std::string types = Types, rootRels = RootRels, book = Book, bookRels = BookRels;
    int err = 0;
    // ZIP_TRUNCATE drops what an earlier run left in the same folder, so no old part survives into
    // the new workbook.
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // The bytes stay alive until the archive is closed.
    auto add = [&](const char* name, const std::string& bytes) {
        // The final 0 tells libzip not to free the buffer; the strings above remain its owners.
        zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
        const zip_int64_t i = zip_file_add(za, name, src, ZIP_FL_OVERWRITE);
        zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_DEFLATE, 9);
    };
    add("[Content_Types].xml", types);
    add("_rels/.rels", rootRels);
    add("xl/workbook.xml", book);
    add("xl/_rels/workbook.xml.rels", bookRels);
    add("xl/worksheets/sheet1.xml", sheet);
    add("xl/sharedStrings.xml", sst);
    // Compression and writing happen here, so the sheet, the strings and the archive all take up
    // memory until this returns.
    zip_close(za);
}

// make expects two empty strings: some makers assign rows, others only append to it, so each
// workbook needs a fresh pair.
struct Crafted {
    const char* name;
    std::function<void(std::string& rows, std::string& strings)> make;
};

// The order of the list fixes the file numbers. The process that writes the files and the one that
// measures them each build this list, and match entries to files by position alone.
const std::vector<Crafted>& crafted()
{
    static const std::vector<Crafted> list = {
        {"one row of 3 million empty cells", [](std::string& rows, std::string&) {
             rows = "<row r=\"1\">";
             // Without an r attribute a cell's place follows only from counting. The count runs
             // far past excel::MaxColumns, from just 4 bytes of XML per cell.
             for (int i = 0; i < 3000000; ++i)
                 rows += "<c/>";
             rows += "</row>";
         }},
        {"one row of a million numbered cells", [](std::string& rows, std::string&) {
             rows = "<row r=\"1\">";
             // Values are spread over 0 to 100002: cell 0 holds 0, cell 1 holds 7919, cell 13
             // holds 102947 - 100003 = 2944. The LL matters, as the product passes 32 bits well
             // before the last cell.
             for (int i = 0; i < 1000000; ++i)
                 rows += "<c><v>" + std::to_string(i * 7919LL % 100003) + "</v></c>";
             rows += "</row>";
         }},
        {"rows of 16384 numbers each", [](std::string& rows, std::string&) {
             // 110 full rows make about 1.8 million cells, each with its own address. The first
             // one holds 131 + 7919 = 8050.
             for (int r = 1; r <= 110; ++r) {
                 rows += "<row r=\"" + std::to_string(r) + "\">";
                 for (int c = 1; c <= excel::MaxColumns; ++c)
                     rows += "<c r=\"" + ref(r, c) + "\"><v>" + std::to_string((r * 131LL + c * 7919LL) % 100003) + "</v></c>";
                 rows += "</row>";
             }
         }},
        {"rows of 16384 styled empty cells", [](std::string& rows, std::string&) {
             // About 4.1 million cells that carry a style index from 1 to 3 and no value; row 1,
             // column 1 gets 1 + 2 % 3 = 3.
             for (int r = 1; r <= 250; ++r) {
                 rows += "<row r=\"" + std::to_string(r) + "\">";
                 for (int c = 1; c <= excel::MaxColumns; ++c)
                     rows += "<c r=\"" + ref(r, c) + "\" s=\"" + std::to_string(1 + (r + c) % 3) + "\"/>";
                 rows += "</row>";
             }
         }},
        {"a million rows with heights", [](std::string& rows, std::string&) {
             // The rows hold no cells, only heights from 12 to 18: row 1 gets 13, row 7 gets 12.
             // Neighbours always differ, so equal heights can't be merged into runs.
             for (int r = 1; r <= excel::MaxRows; ++r)
                 rows += "<row r=\"" + std::to_string(r) + "\" ht=\"" + std::to_string(12 + r % 7) + "\" customHeight=\"1\"/>";
         }},
        {"600,000 shared strings", [](std::string& rows, std::string& strings) {
             // A single cell uses string 0; the rest of the table is referred to by nothing, yet
             // is there to be parsed.
             rows = "<row r=\"1\"><c t=\"s\"><v>0</v></c></row>";
             // 1000003 is prime and larger than the count, so all 600,000 numbers differ and no
             // two strings can be shared. String 1 starts with 427799.
             for (int i = 0; i < 600000; ++i)
                 strings += "<si><t>" + std::to_string(i * 2654435761ULL % 1000003) + "号</t></si>";
         }},
        {"a real list: 60,000 students by 12 columns", [](std::string& rows, std::string& strings) {
             const char* sexes[] = {"男", "女"};
             for (int i = 0; i < 2; ++i)
                 strings += std::string("<si><t>") + sexes[i] + "</t></si>";
             for (int r = 1; r <= 60000; ++r) {
                 rows += "<row r=\"" + std::to_string(r) + "\">";
                 for (int c = 1; c <= 12; ++c) {
                     const std::string at = " r=\"" + ref(r, c) + "\"";
                     // Column 3 points into the two shared strings by index: odd rows take 1, even
                     // rows 0. Column 2 carries its text inline, and the others hold numbers from
                     // 0 to 999, such as 138 in the first cell.
                     if (c == 3)
                         rows += "<c" + at + " t=\"s\"><v>" + std::to_string(r % 2) + "</v></c>";
                     else if (c == 2)
                         rows += "<c" + at + " t=\"inlineStr\"><is><t>学生" + std::to_string(r) + "</t></is></c>";
                     else
                         rows += "<c" + at + "><v>" + std::to_string((r * 37 + c * 101) % 1000) + "</v></c>";
                 }
                 rows += "</row>";
             }
         }},
    };
    return list;
}

// What the import does: open, then every cell of the used range.
int readAsImport(const char* path)
{
    // A refusal through excel::Error is a result like any other: it is printed and the process
    // still returns 0.
    try {
        auto wb = excel::Workbook::open(QString::fromLocal8Bit(path));
        excel::Worksheet* s = wb->sheet(1);
        const excel::CellRange used = s->usedRange();
        // A used range may span the whole sheet, which is more cells than an int can count.
        long long filled = 0;
        // The rows() test keeps an empty used range from being read at all.
        for (int r = used.firstRow; used.rows() > 0 && r <= used.lastRow; ++r)
            for (int c = used.firstColumn; c <= used.lastColumn; ++c)
                filled += s->value(r, c).isValid();
        // No line break here: the parent has printed the start of the line and ends it once this
        // process is done.
        std::printf("opened, %lld cells", filled);
    } catch (const excel::Error& e) {
        std::printf("refused: %s", e.what());
    }
    return 0;
}

// The floor: every part unpacked once, nothing kept.
int unpackOnly(const char* path)
{
    int err = 0;
    zip_t* za = zip_open(path, ZIP_RDONLY, &err);
    if (!za)
        return 1;
    // One buffer of 1 MB serves every part, so the floor's memory doesn't grow with the unpacked
    // size.
    std::vector<char> buf(1 << 20);
    unsigned long long total = 0;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        zip_int64_t got;
        // zip_fread gives 0 at the end of a part and -1 on an error; either ends the loop.
        while ((got = zip_fread(f, buf.data(), buf.size())) > 0)
            total += zip_uint64_t(got);
        zip_fclose(f);
    }
    zip_discard(za);
    std::printf("unpacked %.0f MB", total / 1048576.0);
    return 0;
}

// Wall-clock time and peak resident memory of one child process, in units of 1048576 bytes.
struct Run {
    double seconds = 0;
    double peakMb = 0;
};

// Starts this same program again in the given mode and waits for it, so each measurement has a
// process to itself. execl doesn't search PATH, so self has to be a usable path.
Run runChild(const char* self, const char* mode, const std::string& file)
{
    // The child writes to the same stdout. Flushing first keeps the workbook's name ahead of the
    // child's text when output is buffered.
    std::fflush(stdout);
    // Taken before the fork, so the time includes starting the process, for the reading and the
    // floor alike.
    const auto t0 = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(self, self, mode, file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // wait4 reports the usage of this one child. getrusage with RUSAGE_CHILDREN would give the
    // largest peak of all children so far, and one heavy workbook would hide those after it.
    struct rusage use {};
    ::wait4(child, &status, 0, &use);
    Run r;
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    // Linux gives ru_maxrss in kilobytes: 204800 becomes 200 MB.
    r.peakMb = use.ru_maxrss / 1024.0;
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    // The two modes that runChild starts come first, so the children never reach the code that
    // makes workbooks and forks.
    if (argc == 3 && !std::strcmp(argv[1], "--read")) {
        QCoreApplication app(argc, argv);
        return readAsImport(argv[2]);
    }
    if (argc == 3 && !std::strcmp(argv[1], "--unpack"))
        return unpackOnly(argv[2]);

    // Its destructor removes the folder and the workbooks at the end of main; a folder named on
    // the command line is kept.
    QTemporaryDir tmp;
    const std::string dir = argc > 1 ? argv[1] : tmp.path().toStdString();
    std::printf("%-44s %8s %22s %18s\n", "workbook", "file", "ours (s, MB peak)", "floor (s, MB)");
    // Made by a process of their own, so that the measured runs start as small as a program does.
    auto fileOf = [&](int i) { return dir + "/crafted" + std::to_string(i + 1) + ".xlsx"; };
    // A forked child begins with its parent's pages, and Linux carries the peak over exec.
    // Workbook strings built in the parent could therefore raise every later figure. The maker
    // leaves by _exit, which neither prints the buffered heading a second time nor removes the
    // temporary folder.
    if (const pid_t maker = ::fork(); maker == 0) {
        for (size_t i = 0; i < crafted().size(); ++i) {
            std::string rows, strings;
            crafted()[i].make(rows, strings);
            writeBook(fileOf(int(i)), rows, strings);
        }
        ::_exit(0);
    } else {
        // Measuring waits for the maker: the files have to be complete, and its compression must
        // not compete with the timed runs.
        int status = 0;
        ::waitpid(maker, &status, 0);
    }
    bool within = true;
    int n = 0;
    for (const Crafted& c : crafted()) {
        const std::string file = fileOf(n++);
        const double mb = QFileInfo(QString::fromStdString(file)).size() / 1048576.0;
        std::printf("%-44s %6.2f MB ", c.name, mb);
        const Run ours = runChild(argv[0], "--read", file);
        std::printf("\n%-44s %9s %8.2f s %8.1f MB ", "", "", ours.seconds, ours.peakMb);
        const Run floor = runChild(argv[0], "--unpack", file);
        std::printf("\n%-44s %9s %30s %6.2f s %6.1f MB\n", "", "", "", floor.seconds, floor.peakMb);
        // One miss leaves this false for good, though the remaining workbooks still run. The floor
        // is printed for comparison and has no limit of its own.
        within = within && mb < 10 && ours.peakMb <= 200 && ours.seconds <= 5;
    }
    std::printf("%s\n", within ? "every workbook within 200 MB and 5 s" : "GOAL MISSED");
    // The exit code lets a script tell whether the goal was met.
    return within ? 0 : 1;
}
