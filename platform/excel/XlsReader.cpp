// Reading .xls (BIFF) workbooks through freexl: values and sheet names, no formats.
#include "platform/excel/XlsText.h"
#include "platform/excel/Error.h"
#include "platform/excel/Workbook.h"
#include "platform/text/Gbk.h"
#include "platform/text/Dates.h"

#include <QFile>

#include <freexl.h>

namespace excel {

namespace {

// Windows-1252's characters in 0x80..0x9F; the rest of the code page is Latin-1.
const char16_t Cp1252High[32] = {0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                 0x2039, 0x0152, 0x8D, 0x017D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178};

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

namespace {

struct Handle {
    const void* h = nullptr;
    ~Handle()
    {
        if (h)
            freexl_close(h);
    }
};

} // namespace

void Workbook::loadXls(const QString& path, const QString& shown)
{
    const QString damagedText = QStringLiteral("无法打开Excel文件“%1”：文件已损坏或不是Excel工作簿。").arg(shown);
    Handle x;
    if (freexl_open(QFile::encodeName(path).constData(), &x.h) != FREEXL_OK)
        throw Error(damagedText);
    unsigned int version = 0, codepage = 0, datemode = 0, password = 0, count = 0;
    freexl_get_info(x.h, FREEXL_BIFF_VERSION, &version);
    freexl_get_info(x.h, FREEXL_BIFF_CODEPAGE, &codepage);
    freexl_get_info(x.h, FREEXL_BIFF_DATEMODE, &datemode);
    freexl_get_info(x.h, FREEXL_BIFF_PASSWORD, &password);
    if (password == FREEXL_BIFF_OBFUSCATED)
        throw Error(QStringLiteral("Excel文件“%1”设有打开密码，不能读取。请在电子表格程序中取消密码后再试。").arg(shown));
    if (freexl_get_info(x.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0)
        throw Error(damagedText);
    const bool gbk = version < FREEXL_BIFF_VER_8 && codepage != FREEXL_BIFF_CP936 && codepage != FREEXL_BIFF_UTF16LE;

    initNew(0);
    date1904_ = datemode == FREEXL_BIFF_DATEMODE_1904;
    fromXls_ = true;
    for (unsigned short i = 0; i < count; ++i) {
        const char* name = nullptr;
        QString sheetName;
        if (freexl_get_worksheet_name(x.h, i, &name) == FREEXL_OK && name)
            sheetName = decodeXlsText(name, gbk);
        Worksheet* ws = nullptr;
        try {
            ws = addSheet(sheetName);
        } catch (const Error&) {
            ws = addSheet();
        }
        if (freexl_select_active_worksheet(x.h, i) != FREEXL_OK)
            throw Error(damagedText);
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_worksheet_dimensions(x.h, &rows, &cols) != FREEXL_OK)
            throw Error(damagedText);
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(x.h, r, c, &v) != FREEXL_OK)
                    continue;
                QVariant value;
                switch (v.type) {
                case FREEXL_CELL_INT: value = double(v.value.int_value); break;
                case FREEXL_CELL_DOUBLE: value = v.value.double_value; break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT: value = decodeXlsText(v.value.text_value, gbk); break;
                case FREEXL_CELL_DATE: value = text::dateFromStorage(QString::fromUtf8(v.value.text_value)); break;
                case FREEXL_CELL_DATETIME: value = text::dateTimeFromStorage(QString::fromUtf8(v.value.text_value)); break;
                case FREEXL_CELL_TIME: value = QTime::fromString(QString::fromUtf8(v.value.text_value), QStringLiteral("HH:mm:ss")); break;
                default: break;
                }
                if (value.isValid())
                    ws->setValue(int(r) + 1, int(c) + 1, value);
            }
        }
    }
    active_ = 0;
}

} // namespace excel
