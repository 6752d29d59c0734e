// mktemplates: writes the card templates of SysExcel from their descriptions.
//   mktemplates <folder of *.txt descriptions> <output folder>
// A description is a text file, one instruction a line ("#" starts a comment):
//   file <name>                 the workbook written into the output folder
//   sheet <name>                the first sheet's name
//   font <family> <size>        the font of every cell
//   width <cols> <characters>   column widths, cols as "A" or "B-H"
//   height <rows> <points>      row heights, rows as "3" or "1-65"
//   grid <range>                thin borders round every cell of the range
//   box <range>                 a thin outline round the range
//   cell <range> [options] | <text>
//                               a label (or, with no text, an empty field) merged over the range;
//                               options: b bold, c centre, l left, r right, w wrap, v stacked, s<N> size
//   paper <index> portrait|landscape   page setup; the sheet prints one page wide
//   scale <percent>             a fixed print scale instead, so the program's page breaks hold
// Everything the templates show comes from these files; the program fills the empty cells.

#include "platform/excel/Address.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QTextStream>

#include <xlsxwriter.h>

#include <cstdio>
#include <map>
#include <vector>

namespace {

struct Style {
    bool bold = false, wrap = false, stacked = false;
    char align = 0; // 'c', 'l', 'r' or none
    int size = 0;
    bool left = false, right = false, top = false, bottom = false;
    QString key() const
    {
        return QStringLiteral("%1%2%3%4%5%6%7%8%9").arg(bold).arg(wrap).arg(stacked).arg(QChar(align ? align : '-'))
            .arg(size).arg(left).arg(right).arg(top).arg(bottom);
    }
};

struct Label {
    excel::CellRange range;
    QString text;
};

struct Template {
    QString file, sheet = QStringLiteral("Sheet1"), font = QStringLiteral("宋体");
    double fontSize = 10;
    int paper = 9;
    bool landscape = false;
    int scale = 0; // 0: one page wide
    std::map<int, double> widths, heights; // 0-based
    std::map<std::pair<int, int>, Style> cells; // (row, column), 0-based
    std::vector<Label> labels;
};

[[noreturn]] void fail(const QString& where, const QString& what)
{
    std::fprintf(stderr, "mktemplates: %s: %s\n", qPrintable(where), qPrintable(what));
    std::exit(1);
}

std::pair<int, int> span(const QString& s, bool columns, const QString& where)
{
    const QStringList p = s.split(QLatin1Char('-'));
    auto one = [&](const QString& t) {
        bool ok = true;
        const int n = columns ? excel::columnNumber(t) : t.toInt(&ok);
        if (!ok || n < 1 || n > (columns ? excel::MaxColumns : excel::MaxRows))
            fail(where, QStringLiteral("bad row or column ") + t);
        return n - 1;
    };
    return {one(p.first()), one(p.last())};
}

// A card fills a few printed pages: a range beyond that is a slip of the pen, refused before every
// one of its cells gets a style of its own.
constexpr qint64 MaxRangeCells = 1 << 16;

excel::CellRange rangeOf(const QString& s, const QString& where)
{
    const auto r = excel::parseRange(s);
    if (!r)
        fail(where, QStringLiteral("bad range ") + s);
    if (qint64(r->rows()) * r->columns() > MaxRangeCells)
        fail(where, QStringLiteral("range too large ") + s);
    return *r;
}

Template read(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(path, QStringLiteral("cannot read"));
    Template t;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    int n = 0;
    while (!in.atEnd()) {
        const QString raw = in.readLine();
        ++n;
        const QString where = path + QLatin1Char(':') + QString::number(n);
        QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QString text;
        const int bar = line.indexOf(QLatin1Char('|'));
        if (bar >= 0) {
            text = line.mid(bar + 1).trimmed().replace(QStringLiteral("\\n"), QStringLiteral("\n"));
            line = line.left(bar).trimmed();
        }
        const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (w.isEmpty())
            fail(where, QStringLiteral("text without an instruction"));
        const QString& cmd = w.first();
        auto need = [&](int k) {
            if (w.size() < k)
                fail(where, QStringLiteral("too few words"));
        };
        if (cmd == QLatin1String("file")) {
            need(2);
            t.file = w[1];
        } else if (cmd == QLatin1String("sheet")) {
            need(2);
            t.sheet = w[1];
        } else if (cmd == QLatin1String("font")) {
            need(3);
            t.font = w[1];
            t.fontSize = w[2].toDouble();
        } else if (cmd == QLatin1String("paper")) {
            need(3);
            t.paper = w[1].toInt();
            t.landscape = w[2] == QLatin1String("landscape");
        } else if (cmd == QLatin1String("scale")) {
            need(2);
            t.scale = w[1].toInt();
            if (t.scale < 10 || t.scale > 400)
                fail(where, QStringLiteral("bad scale ") + w[1]);
        } else if (cmd == QLatin1String("width") || cmd == QLatin1String("height")) {
            need(3);
            const bool cols = cmd == QLatin1String("width");
            const auto [a, b] = span(w[1], cols, where);
            for (int i = a; i <= b; ++i)
                (cols ? t.widths : t.heights)[i] = w[2].toDouble();
        } else if (cmd == QLatin1String("grid") || cmd == QLatin1String("box")) {
            need(2);
            const excel::CellRange r = rangeOf(w[1], where);
            const bool grid = cmd == QLatin1String("grid");
            for (int row = r.firstRow; row <= r.lastRow; ++row)
                for (int col = r.firstColumn; col <= r.lastColumn; ++col) {
                    Style& s = t.cells[{row - 1, col - 1}];
                    s.left |= grid || col == r.firstColumn;
                    s.right |= grid || col == r.lastColumn;
                    s.top |= grid || row == r.firstRow;
                    s.bottom |= grid || row == r.lastRow;
                }
        } else if (cmd == QLatin1String("cell")) {
            need(2);
            const excel::CellRange r = rangeOf(w[1], where);
            Style opt;
            for (int i = 2; i < w.size(); ++i) {
                const QString& o = w[i];
                if (o == QLatin1String("b"))
                    opt.bold = true;
                else if (o == QLatin1String("w"))
                    opt.wrap = true;
                else if (o == QLatin1String("v"))
                    opt.stacked = true;
                else if (o == QLatin1String("c") || o == QLatin1String("l") || o == QLatin1String("r"))
                    opt.align = o.at(0).toLatin1();
                else if (o.startsWith(QLatin1Char('s')))
                    opt.size = o.mid(1).toInt();
                else
                    fail(where, QStringLiteral("unknown option ") + o);
            }
            for (int row = r.firstRow; row <= r.lastRow; ++row)
                for (int col = r.firstColumn; col <= r.lastColumn; ++col) {
                    Style& s = t.cells[{row - 1, col - 1}];
                    s.bold = opt.bold;
                    s.wrap = opt.wrap;
                    s.stacked = opt.stacked;
                    s.align = opt.align;
                    s.size = opt.size;
                }
            t.labels.push_back({r, text});
        } else {
            fail(where, QStringLiteral("unknown instruction ") + cmd);
        }
    }
    if (t.file.isEmpty())
        fail(path, QStringLiteral("no file named"));
    return t;
}

void write(const Template& t, const QString& folder)
{
    const QString target = folder + QLatin1Char('/') + t.file;
    const QString partial = target + QStringLiteral(".part");
    const QByteArray name = QFile::encodeName(partial);
    lxw_workbook* book = workbook_new(name.constData());
    if (!book)
        fail(target, QStringLiteral("cannot create"));
    const QByteArray sheetName = t.sheet.toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(book, sheetName.constData());
    const QByteArray font = t.font.toUtf8();
    QHash<QString, lxw_format*> formats;
    auto formatOf = [&](const Style& s) {
        const QString k = s.key();
        if (lxw_format* f = formats.value(k))
            return f;
        lxw_format* f = workbook_add_format(book);
        format_set_font_name(f, font.constData());
        format_set_font_size(f, s.size > 0 ? s.size : t.fontSize);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (s.bold)
            format_set_bold(f);
        if (s.wrap || s.stacked)
            format_set_text_wrap(f);
        if (s.stacked)
            format_set_rotation(f, 270);
        if (s.align == 'c' || s.stacked)
            format_set_align(f, LXW_ALIGN_CENTER);
        else if (s.align == 'l')
            format_set_align(f, LXW_ALIGN_LEFT);
        else if (s.align == 'r')
            format_set_align(f, LXW_ALIGN_RIGHT);
        if (s.left)
            format_set_left(f, LXW_BORDER_THIN);
        if (s.right)
            format_set_right(f, LXW_BORDER_THIN);
        if (s.top)
            format_set_top(f, LXW_BORDER_THIN);
        if (s.bottom)
            format_set_bottom(f, LXW_BORDER_THIN);
        formats.insert(k, f);
        return f;
    };
    const Style plain;
    for (const auto& [c, w] : t.widths)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), w, formatOf(plain));
    for (const auto& [r, h] : t.heights)
        worksheet_set_row(ws, lxw_row_t(r), h, nullptr);
    // Borders of a merged range are those of its cells: every cell gets its own style first.
    for (const auto& [rc, s] : t.cells)
        worksheet_write_blank(ws, lxw_row_t(rc.first), lxw_col_t(rc.second), formatOf(s));
    for (const Label& l : t.labels) {
        const QByteArray text = l.text.toUtf8();
        const auto& r = l.range;
        lxw_format* f = formatOf(t.cells.at({r.firstRow - 1, r.firstColumn - 1}));
        if (r.firstRow != r.lastRow || r.firstColumn != r.lastColumn) {
            worksheet_merge_range(ws, lxw_row_t(r.firstRow - 1), lxw_col_t(r.firstColumn - 1), lxw_row_t(r.lastRow - 1),
                                  lxw_col_t(r.lastColumn - 1), text.constData(), f);
            // the other cells keep their own borders
            for (int row = r.firstRow; row <= r.lastRow; ++row)
                for (int col = r.firstColumn; col <= r.lastColumn; ++col)
                    if (row != r.firstRow || col != r.firstColumn)
                        worksheet_write_blank(ws, lxw_row_t(row - 1), lxw_col_t(col - 1),
                                              formatOf(t.cells.at({row - 1, col - 1})));
        } else if (!l.text.isEmpty()) {
            worksheet_write_string(ws, lxw_row_t(r.firstRow - 1), lxw_col_t(r.firstColumn - 1), text.constData(), f);
        }
    }
    worksheet_set_paper(ws, uint8_t(t.paper));
    if (t.landscape)
        worksheet_set_landscape(ws);
    else
        worksheet_set_portrait(ws);
    if (t.scale > 0)
        worksheet_set_print_scale(ws, uint16_t(t.scale));
    else
        worksheet_fit_to_pages(ws, 1, 0);
    worksheet_center_horizontally(ws);
    worksheet_set_margins(ws, 0.5, 0.5, 0.6, 0.6);
    if (workbook_close(book) != LXW_NO_ERROR)
        fail(target, QStringLiteral("cannot write"));
    QFile::remove(target);
    if (!QFile::rename(partial, target))
        fail(target, QStringLiteral("cannot move into place"));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mktemplates <descriptions folder> <output folder>\n");
        return 2;
    }
    const QString in = QFile::decodeName(argv[1]);
    const QString out = QFile::decodeName(argv[2]);
    QDir().mkpath(out);
    const QStringList files = QDir(in).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        fail(in, QStringLiteral("no descriptions"));
    for (const QString& f : files)
        write(read(in + QLatin1Char('/') + f), out);
    return 0;
}
