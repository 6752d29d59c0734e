#pragma once
#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <stdexcept>

// Report settings: what the user may set about a printed list, and the settings files (.rep) that
// hold them. A settings file is one TRepInfo in the old component-stream format: "TPF0", the class
// name, the empty component name, the properties in declaration order, the end markers.

enum TTotalKind : quint8 { tkSum = 0, tkAvrige = 1 };
enum TDateBand : quint8 { dbTitle = 0, dbFooter = 1 };

// A Windows colour number: 0x00BBGGRR, or a system colour 0x800000nn.
using TColor = qint32;
inline constexpr TColor clBlack = 0;
inline constexpr TColor clWindowText = TColor(0x80000008);

// Style bits of a font, as the stream's set names them.
enum TFontStyle : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

inline constexpr int DEFAULT_CHARSET = 1;
inline constexpr int GB2312_CHARSET = 134;

// A font as the settings keep it: name, height (negative: character height in 96-dpi pixels),
// character set, colour and style.
struct TRepFont {
    QString Name = QStringLiteral("宋体");
    int Height = -12;
    int Charset = DEFAULT_CHARSET;
    TColor Color = clWindowText;
    int Style = 0; // TFontStyle bits

    // The report windows' font: "宋体", height -12 (9 points), GB2312, window text, no style.
    static TRepFont windowFont();
    // The font to draw with; the colour is separate (color()).
    QFont toQFont() const;
    QColor color() const;
    // Name, size and style of a chosen font; character set and colour stay.
    void setFromQFont(const QFont& f);
    double pointSize() const;

    bool operator==(const TRepFont&) const = default;
};

// The values of the settings, in declaration order (which is also their order in a settings file).
struct TRepInfoData {
    qint32 PaperSize = 0;
    qint32 LeftMargin = 0;
    qint32 RightMargin = 0;
    qint32 TopMargin = 0;
    qint32 BottomMargin = 0;
    qint32 CustomLength = 0;
    qint32 CustomWidth = 0;
    quint16 Orientation = 0;        // 0 portrait, 1 landscape
    QString PageHeaderText;
    TRepFont PageHeaderFont;
    quint16 PageHeaderLocation = 0; // 0 left, 1 right, 2 centre
    QString TitleText;
    TRepFont TitleFont;
    TColor GridColor = 0;
    TRepFont ColumnFont;
    TRepFont GridFont;
    TTotalKind TotalKind = tkSum;
    QStringList TotalFields;        // per grid column: the field name of a numeric column, else empty
    bool TotalValueReset = false;
    QStringList TotalFieldsChecked; // per grid column: "1" totalled, "0" numeric not totalled, "-1" not numeric
    QString PageFooterText;
    TRepFont PageFooterFont;
    quint16 PageFooterLocation = 0;
    TDateBand DateLblBand = dbTitle;
    quint16 DateLblLocation = 0;
    TRepFont DateLblFont;
    bool PrintDateLbl = false;
    TDateBand PageNoBand = dbTitle;
    quint16 PageNoLocation = 0;
    TRepFont PageNoFont;
    bool PrintPageNo = false;
    QStringList Columns;            // title of each grid column, in grid order
    QStringList ColumnWidths;       // their widths in pixels, as decimal text

    bool operator==(const TRepInfoData&) const = default;
};

// The settings component. Every value starts at zero (texts and lists empty); the report generator
// sets its defaults (setDefaults).
class TRepInfo : public QObject, public TRepInfoData {
    Q_OBJECT
public:
    explicit TRepInfo(QObject* owner = nullptr);
    ~TRepInfo() override;

    // Copies every value of another TRepInfo; any other object is refused (std::invalid_argument).
    void Assign(const TRepInfo& source);
    void Assign(const QObject* source);

    // The defaults the report generator starts a report with; fonts are copies of `windowFont`.
    void setDefaults(const TRepFont& windowFont = TRepFont::windowFont());
};

// A settings file that cannot be read or written; what() is the message for users (UTF-8).
class RepInfoError : public std::runtime_error {
public:
    explicit RepInfoError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

// The stream of one TRepInfo and back. readRepInfoStream fills a fresh TRepInfo (values the stream
// does not hold stay zero/empty) and raises RepInfoError for anything but such a stream.
QByteArray writeRepInfoStream(const TRepInfoData& info);
TRepInfoData readRepInfoStream(const QByteArray& bytes);

// Reads the settings file into `settings` (the whole file; on failure `settings` is unchanged and
// RepInfoError tells why).
void LoadRepInfo(const QString& fileName, TRepInfo* settings);
// Writes the settings into the file, replacing it as a whole; nothing for null settings. RepInfoError
// when the file cannot be written (an old file of that name then stays as it was).
void SaveRepInfo(const QString& fileName, const TRepInfo* settings);
