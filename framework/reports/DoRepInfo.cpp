/*
 * Edits a report's page, text, font, total and date settings in a tabbed dialog that works on its
 * own copy. The constructor copies the target's settings into RepInfo, builds the pages and
 * connects the controls to fields of that copy; showValues then fills the controls with signals
 * blocked. From then on valid changes go to RepInfo at once, and done copies RepInfo back to the
 * target only when the dialog is accepted. The handlers hold pointers into RepInfo, so its
 * contents may be reassigned but the object must stay the same while the dialog lives.
 */
#include "framework/reports/DoRepInfo.h"

#include "framework/reports/LRepGrid.h"
#include "platform/report/Page.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <tuple>

// ---- small controls

TRadioGroup::TRadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent), group_(new QButtonGroup(this))
{
    auto* l = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        // The button's id is its place in items, so itemIndex, setItemIndex and chosen share the
        // same numbers; itemIndex gives -1 while nothing is checked.
        group_->addButton(b, i);
        l->addWidget(b);
    }
    // idClicked follows a click by the user or through click(), not setChecked, so setItemIndex
    // changes the choice without emitting chosen.
    connect(group_, &QButtonGroup::idClicked, this, &TRadioGroup::chosen);
}

int TRadioGroup::itemIndex() const
{
    return group_->checkedId();
}

void TRadioGroup::setItemIndex(int i)
{
    // An index without a button, such as 5 in a group of three, leaves the current choice as it
    // is.
    if (QAbstractButton* b = group_->button(i))
        b->setChecked(true);
}

// Goes through the button's own click, so chosen is emitted and its handlers store the value, as
// if the user had clicked; a disabled button ignores it.
void TRadioGroup::click(int i)
{
    if (QAbstractButton* b = group_->button(i))
        b->click();
}

void TSampleBox::mousePressEvent(QMouseEvent* e)
{
    // The signal runs its handlers directly, so a chooser dialog opened by it has closed before
    // QLabel gets the press.
    if (e->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mousePressEvent(e);
}

// ---- the dialog

namespace {

// The position in this list is the number stored in the location fields (0 left, 1 right, 2
// centre), so reordering the captions would change the meaning of existing settings.
const QStringList kLocations = {QStringLiteral("居左"), QStringLiteral("居右"), QStringLiteral("居中")};
// The position is cast to TDateBand, so the order must follow that type's values.
const QStringList kBands = {QStringLiteral("页眉区"), QStringLiteral("页脚区")};

TSampleBox* sampleBox(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new TSampleBox(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFrameShape(QFrame::StyledPanel);
    b->setFrameShadow(QFrame::Sunken);
    b->setAlignment(Qt::AlignCenter);
    b->setMinimumSize(220, 48);
    // Without this a label would not paint the palette's Window colour, which is how showGridColor
    // shows the grid colour.
    b->setAutoFillBackground(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

TRadioGroup* radioGroup(const char* name, const QString& title, const QStringList& items, QWidget* parent)
{
    auto* g = new TRadioGroup(title, items, parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

QLineEdit* lineEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

// Takes the given settings, or else those of LRepGridF when that exists. With neither, target_ is
// null: the dialog still opens on a fresh TRepInfo, and accepting it stores nothing.
TDoRepInfoF::TDoRepInfoF(TRepInfo* settings, QWidget* owner)
    : QDialog(owner), RepInfo(new TRepInfo(this)),
      target_(settings ? settings : (LRepGridF ? LRepGridF->ReportInfo : nullptr))
{
    setObjectName(QStringLiteral("DoRepInfoF"));
    setWindowTitle(QStringLiteral("报表属性设置"));
    if (target_)
        RepInfo->Assign(*target_);

    auto* main = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    main->addWidget(PageControl1);
    auto page = [this](const char* name, const QString& caption) {
        auto* w = new QWidget(PageControl1);
        w->setObjectName(QString::fromLatin1(name));
        PageControl1->addTab(w, caption);
        return w;
    };
    // Adds a sample box with a button beside it, both opening ChooseFont for the same box and the
    // same font field of RepInfo.
    auto fontRow = [this](QWidget* parent, QBoxLayout* into, const char* name, const QString& sample,
                          TRepFont* font) {
        auto* row = new QHBoxLayout;
        TSampleBox* box = sampleBox(name, sample, parent);
        auto* button = new QPushButton(QStringLiteral("字体…"), parent);
        // Swaps the three-letter prefix, so PnlDateFont gets the button BtnDateFont.
        // updateOtherPage finds two of these buttons by such names, so renaming a box would cut
        // that link without a compile error.
        button->setObjectName(QStringLiteral("Btn") + QString::fromLatin1(name).mid(3));
        row->addWidget(box, 1);
        row->addWidget(button);
        into->addLayout(row);
        connect(box, &TSampleBox::clicked, this, [this, box, font] { ChooseFont(box, font); });
        connect(button, &QPushButton::clicked, this, [this, box, font] { ChooseFont(box, font); });
        return box;
    };
    // The page header and footer pages: a text, its font and where the text stands.
    auto bandTextPage = [&](const char* tab, const QString& caption, const QString& label, const char* edit,
                            const char* panel, const QString& sample, const char* group, QString* text,
                            TRepFont* font, quint16* location) {
        QWidget* p = page(tab, caption);
        auto* l = new QVBoxLayout(p);
        l->addWidget(new QLabel(label, p));
        QLineEdit* e = lineEdit(edit, p);
        l->addWidget(e);
        TSampleBox* box = fontRow(p, l, panel, sample, font);
        TRadioGroup* g = radioGroup(group, QStringLiteral("位置"), kLocations, p);
        l->addWidget(g);
        l->addStretch();
        // The handlers copy the bare field pointers, so they keep working after this lambda and
        // its arguments are gone.
        connect(e, &QLineEdit::textChanged, this, [text](const QString& t) { *text = t; });
        connect(g, &TRadioGroup::chosen, this, [location](int i) { *location = quint16(i); });
        return std::tuple{e, box, g};
    };

    // 页面
    {
        QWidget* p = page("TabSheet1", QStringLiteral("页面"));
        auto* l = new QVBoxLayout(p);
        auto* paper = new QGroupBox(QStringLiteral("纸张大小"), p);
        auto* pl = new QGridLayout(paper);
        CBPaperSize = new QComboBox(paper);
        CBPaperSize->setObjectName(QStringLiteral("CBPaperSize"));
        CBPaperSize->addItems(report::paperNames());
        pl->addWidget(CBPaperSize, 0, 0, 1, 4);
        LblCustomLength = new QLabel(QStringLiteral("自定义高度"), paper);
        EdtCustomLength = lineEdit("EdtCustomLength", paper);
        LblCustomWidth = new QLabel(QStringLiteral("自定义宽度"), paper);
        EdtCustomWidth = lineEdit("EdtCustomWidth", paper);
        pl->addWidget(LblCustomLength, 1, 0);
        pl->addWidget(EdtCustomLength, 1, 1);
        pl->addWidget(LblCustomWidth, 1, 2);
        pl->addWidget(EdtCustomWidth, 1, 3);
        l->addWidget(paper);
        RGOrientation = radioGroup("RGOrientation", QStringLiteral("打印方向"),
                                   {QStringLiteral("纵向打印"), QStringLiteral("横向打印")}, p);
        l->addWidget(RGOrientation);
        auto* margins = new QGroupBox(QStringLiteral("页边距"), p);
        auto* ml = new QGridLayout(margins);
        // Makes one spin box bound to the given margin field. The label takes column col and the
        // box col + 1, so the right margin, with col 2, has its box in column 3.
        auto margin = [&](const char* name, const QString& caption, int row, int col, qint32* value) {
            auto* s = new QSpinBox(margins);
            s->setObjectName(QString::fromLatin1(name));
            // The range limits what the box shows: a stored margin of 120 appears as 100, but
            // RepInfo keeps 120 until the user changes the box, since showValues blocks the
            // signal.
            s->setRange(0, 100);
            s->setSingleStep(1);
            ml->addWidget(new QLabel(caption, margins), row, col);
            ml->addWidget(s, row, col + 1);
            connect(s, &QSpinBox::valueChanged, this, [value](int v) { *value = v; });
            return s;
        };
        SELeftMargin = margin("SELeftMargin", QStringLiteral("左边距"), 0, 0, &RepInfo->LeftMargin);
        SERightMargin = margin("SERightMargin", QStringLiteral("右边距"), 0, 2, &RepInfo->RightMargin);
        SETopMargin = margin("SETopMargin", QStringLiteral("上边距"), 1, 0, &RepInfo->TopMargin);
        SEBottomMargin = margin("SEBottomMargin", QStringLiteral("下边距"), 1, 2, &RepInfo->BottomMargin);
        l->addWidget(margins);
        l->addStretch();
        // Connected only after addItems: filling an empty combo box makes row 0 current, and a
        // handler already attached would overwrite RepInfo->PaperSize with 0.
        connect(CBPaperSize, &QComboBox::currentIndexChanged, this, &TDoRepInfoF::paperChanged);
        // textChanged comes with each edit, so the number is stored while it is being typed: 2,
        // 29, 297.
        connect(EdtCustomLength, &QLineEdit::textChanged, this,
                [this] { customChanged(EdtCustomLength, &RepInfo->CustomLength); });
        connect(EdtCustomWidth, &QLineEdit::textChanged, this,
                [this] { customChanged(EdtCustomWidth, &RepInfo->CustomWidth); });
        connect(RGOrientation, &TRadioGroup::chosen, this, [this](int i) { RepInfo->Orientation = quint16(i); });
    }
    // 页眉
    std::tie(EdtHeaderText, PnlHeaderFont, RGHeaderLocation) =
        bandTextPage("TabSheet2", QStringLiteral("页眉"), QStringLiteral("页眉文本"), "EdtHeaderText", "PnlHeaderFont",
                     QStringLiteral("报表页眉字体"), "RGHeaderLocation", &RepInfo->PageHeaderText,
                     &RepInfo->PageHeaderFont, &RepInfo->PageHeaderLocation);
    // 标题
    {
        QWidget* p = page("TabSheet3", QStringLiteral("标题"));
        auto* l = new QVBoxLayout(p);
        l->addWidget(new QLabel(QStringLiteral("标题文本"), p));
        EdtTitleText = lineEdit("EdtTitleText", p);
        l->addWidget(EdtTitleText);
        PnlTitleFont = fontRow(p, l, "PnlTitleFont", QStringLiteral("报表标题字体"), &RepInfo->TitleFont);
        l->addStretch();
        connect(EdtTitleText, &QLineEdit::textChanged, this, [this](const QString& t) { RepInfo->TitleText = t; });
    }
    // 表体
    {
        QWidget* p = page("TabSheet4", QStringLiteral("表体"));
        auto* l = new QVBoxLayout(p);
        l->addWidget(new QLabel(QStringLiteral("列头字体"), p));
        PnlColumnFont = fontRow(p, l, "PnlColumnFont", QStringLiteral("报表列头字体"), &RepInfo->ColumnFont);
        l->addWidget(new QLabel(QStringLiteral("网格颜色"), p));
        auto* row = new QHBoxLayout;
        ShpGridColor = sampleBox("ShpGridColor", QString(), p);
        ShpGridColor->setMinimumSize(60, 24);
        BtnGridColor = new QPushButton(QStringLiteral("设置…"), p);
        BtnGridColor->setObjectName(QStringLiteral("BtnGridColor"));
        row->addWidget(ShpGridColor);
        row->addWidget(BtnGridColor);
        row->addStretch();
        l->addLayout(row);
        l->addWidget(new QLabel(QStringLiteral("表体字体"), p));
        PnlGridFont = fontRow(p, l, "PnlGridFont", QStringLiteral("报表表体字体"), &RepInfo->GridFont);
        l->addStretch();
        connect(ShpGridColor, &TSampleBox::clicked, this, &TDoRepInfoF::ChooseGridColor);
        connect(BtnGridColor, &QPushButton::clicked, this, &TDoRepInfoF::ChooseGridColor);
    }
    // 统计栏
    {
        QWidget* p = page("TabSheet5", QStringLiteral("统计栏"));
        auto* l = new QHBoxLayout(p);
        auto* left = new QVBoxLayout;
        left->addWidget(new QLabel(QStringLiteral("选择统计列："), p));
        LVTotals = new ui::ListView(p);
        LVTotals->setObjectName(QStringLiteral("LVTotals"));
        LVTotals->setViewStyle(ui::ListView::ViewStyle::Report);
        LVTotals->setColumns({QStringLiteral("统计列")});
        LVTotals->setCheckBoxes(true);
        LVTotals->reportView()->setHeaderHidden(true);
        left->addWidget(LVTotals);
        l->addLayout(left, 1);
        auto* right = new QVBoxLayout;
        RGTotalKind = radioGroup("RGTotalKind", QStringLiteral("统计类别"),
                                 {QStringLiteral("统计总和数"), QStringLiteral("统计平均数")}, p);
        RGTotalReset = radioGroup("RGTotalReset", QStringLiteral("统计方式"),
                                  {QStringLiteral("累计每一页数据"), QStringLiteral("统计每一页数据")}, p);
        right->addWidget(RGTotalKind);
        right->addWidget(RGTotalReset);
        right->addStretch();
        l->addLayout(right);
        connect(LVTotals, &ui::ListView::itemCheckChanged, this, [this](int row, bool on) {
            // List rows are not column numbers, because showValues leaves out columns whose total
            // field is empty. If only column 1 of two has a total field, it stands in row 0, so
            // the column is looked up by the row's caption. A caption not found, or a column past
            // the end of TotalFieldsChecked, stores nothing.
            const int at = RepInfo->Columns.indexOf(LVTotals->item(row).caption);
            if (at >= 0 && at < RepInfo->TotalFieldsChecked.size())
                RepInfo->TotalFieldsChecked[at] = on ? QStringLiteral("1") : QStringLiteral("0");
        });
        connect(RGTotalKind, &TRadioGroup::chosen, this, [this](int i) { RepInfo->TotalKind = TTotalKind(i); });
        // The second choice, totals for each page alone, means reset; showValues maps true back to
        // index 1.
        connect(RGTotalReset, &TRadioGroup::chosen, this, [this](int i) { RepInfo->TotalValueReset = i == 1; });
    }
    // 页脚
    std::tie(EdtFooterText, PnlFooterFont, RGFooterLocation) =
        bandTextPage("TabSheet6", QStringLiteral("页脚"), QStringLiteral("文体"), "EdtFooterText", "PnlFooterFont",
                     QStringLiteral("报表页脚字体"), "RGFooterLocation", &RepInfo->PageFooterText,
                     &RepInfo->PageFooterFont, &RepInfo->PageFooterLocation);
    // 其它
    {
        QWidget* p = page("TabSheet7", QStringLiteral("其它"));
        auto* l = new QVBoxLayout(p);
        CBPrintDate = new QCheckBox(QStringLiteral("打印日期"), p);
        CBPrintDate->setObjectName(QStringLiteral("CBPrintDate"));
        l->addWidget(CBPrintDate);
        auto* dateRow = new QHBoxLayout;
        RGDateBand = radioGroup("RGDateBand", QStringLiteral("区域"), kBands, p);
        RGDateLocation = radioGroup("RGDateLocation", QStringLiteral("位置"), kLocations, p);
        dateRow->addWidget(RGDateBand);
        dateRow->addWidget(RGDateLocation);
        l->addLayout(dateRow);
        PnlDateFont = fontRow(p, l, "PnlDateFont", QStringLiteral("打印日期字体"), &RepInfo->DateLblFont);
        CBPrintPageNo = new QCheckBox(QStringLiteral("打印页号"), p);
        CBPrintPageNo->setObjectName(QStringLiteral("CBPrintPageNo"));
        l->addWidget(CBPrintPageNo);
        auto* pageRow = new QHBoxLayout;
        RGPageNoBand = radioGroup("RGPageNoBand", QStringLiteral("区域"), kBands, p);
        RGPageNoLocation = radioGroup("RGPageNoLocation", QStringLiteral("位置"), kLocations, p);
        pageRow->addWidget(RGPageNoBand);
        pageRow->addWidget(RGPageNoLocation);
        l->addLayout(pageRow);
        PnlPageNoFont = fontRow(p, l, "PnlPageNoFont", QStringLiteral("打印页号字体"), &RepInfo->PageNoFont);
        l->addStretch();
        // Connected after both check boxes and their groups exist, since either toggle runs
        // updateOtherPage, which reads and switches the controls of both parts.
        connect(CBPrintDate, &QCheckBox::toggled, this, [this](bool on) {
            RepInfo->PrintDateLbl = on;
            updateOtherPage();
        });
        connect(CBPrintPageNo, &QCheckBox::toggled, this, [this](bool on) {
            RepInfo->PrintPageNo = on;
            updateOtherPage();
        });
        connect(RGDateBand, &TRadioGroup::chosen, this, [this](int i) { RepInfo->DateLblBand = TDateBand(i); });
        connect(RGDateLocation, &TRadioGroup::chosen, this, [this](int i) { RepInfo->DateLblLocation = quint16(i); });
        connect(RGPageNoBand, &TRadioGroup::chosen, this, [this](int i) { RepInfo->PageNoBand = TDateBand(i); });
        connect(RGPageNoLocation, &TRadioGroup::chosen, this, [this](int i) { RepInfo->PageNoLocation = quint16(i); });
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    main->addLayout(buttons);
    // Both buttons end in done, which decides whether the copy is taken over.
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Must follow the building of all pages, because it fills controls on each of them without
    // checking for null.
    showValues();
    PageControl1->setCurrentIndex(0);
}

TDoRepInfoF::~TDoRepInfoF() = default;

void TDoRepInfoF::showValues()
{
    // Showing the values must not store them back (a custom size shown is already the value).
    TRepInfoData keep = *RepInfo;
    // The search goes through all levels, so radio buttons and the line edits inside spin boxes
    // fall silent too. Otherwise setText on a custom size or setValue on a margin would run the
    // storing handlers in the middle of the fill.
    const QList<QWidget*> all = findChildren<QWidget*>();
    for (QWidget* w : all)
        w->blockSignals(true);
    // A paper number outside the list selects nothing (-1), and paperChanged then leaves PaperSize
    // alone: with 10 names, a stored 40 survives an accepted dialog unless another paper is
    // picked.
    CBPaperSize->setCurrentIndex(RepInfo->PaperSize >= 0 && RepInfo->PaperSize < CBPaperSize->count() ? RepInfo->PaperSize : -1);
    EdtCustomLength->setText(QString::number(RepInfo->CustomLength));
    EdtCustomWidth->setText(QString::number(RepInfo->CustomWidth));
    RGOrientation->setItemIndex(RepInfo->Orientation);
    SELeftMargin->setValue(RepInfo->LeftMargin);
    SERightMargin->setValue(RepInfo->RightMargin);
    SETopMargin->setValue(RepInfo->TopMargin);
    SEBottomMargin->setValue(RepInfo->BottomMargin);
    EdtHeaderText->setText(RepInfo->PageHeaderText);
    RGHeaderLocation->setItemIndex(RepInfo->PageHeaderLocation);
    EdtTitleText->setText(RepInfo->TitleText);
    RGTotalKind->setItemIndex(RepInfo->TotalKind);
    RGTotalReset->setItemIndex(RepInfo->TotalValueReset ? 1 : 0);
    EdtFooterText->setText(RepInfo->PageFooterText);
    RGFooterLocation->setItemIndex(RepInfo->PageFooterLocation);
    CBPrintDate->setChecked(RepInfo->PrintDateLbl);
    RGDateBand->setItemIndex(RepInfo->DateLblBand);
    RGDateLocation->setItemIndex(RepInfo->DateLblLocation);
    CBPrintPageNo->setChecked(RepInfo->PrintPageNo);
    RGPageNoBand->setItemIndex(RepInfo->PageNoBand);
    RGPageNoLocation->setItemIndex(RepInfo->PageNoLocation);
    // Emptied first, so that a repeated call would not list the columns twice.
    LVTotals->clear();
    // TotalFields, Columns and TotalFieldsChecked belong together by index. value gives an empty
    // string past the end of a shorter list, so a column without a flag shows as unchecked.
    for (int i = 0; i < RepInfo->TotalFields.size(); ++i) {
        if (RepInfo->TotalFields[i].isEmpty())
            continue;
        ui::ListItem it;
        it.caption = RepInfo->Columns.value(i);
        it.checked = RepInfo->TotalFieldsChecked.value(i) == QLatin1String("1");
        LVTotals->addItem(it);
    }
    for (QWidget* w : all)
        w->blockSignals(false);
    // Assigns only the TRepInfoData part, in place, so the field pointers held by the handlers
    // stay valid while anything stored during the fill is undone.
    static_cast<TRepInfoData&>(*RepInfo) = keep;
    showFont(PnlHeaderFont, RepInfo->PageHeaderFont);
    showFont(PnlTitleFont, RepInfo->TitleFont);
    showFont(PnlColumnFont, RepInfo->ColumnFont);
    showFont(PnlGridFont, RepInfo->GridFont);
    showFont(PnlFooterFont, RepInfo->PageFooterFont);
    showFont(PnlDateFont, RepInfo->DateLblFont);
    showFont(PnlPageNoFont, RepInfo->PageNoFont);
    showGridColor();
    // Called by hand, as the blocked combo box sent no signal. It sets the state of the custom
    // size fields, and updateOtherPage does the same for the date and page number controls.
    paperChanged(CBPaperSize->currentIndex());
    updateOtherPage();
}

// Stores the picked paper and enables the custom size fields only for the custom one. An index of
// -1, meaning no selection, leaves the stored paper unchanged.
void TDoRepInfoF::paperChanged(int index)
{
    if (index >= 0)
        RepInfo->PaperSize = index;
    // Compares a row number with the constant, so the custom entry must stand at row kPaperCustom
    // of report::paperNames.
    const bool custom = index == report::kPaperCustom;
    for (QWidget* w : {static_cast<QWidget*>(LblCustomLength), static_cast<QWidget*>(EdtCustomLength),
                       static_cast<QWidget*>(LblCustomWidth), static_cast<QWidget*>(EdtCustomWidth)})
        w->setEnabled(custom);
    const QColor back = custom ? QColor(Qt::white) : ui::colorFromWin(quint32(0x8000000B)); // inactive border
    for (QLineEdit* e : {EdtCustomLength, EdtCustomWidth}) {
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base, back);
        pal.setColor(QPalette::Disabled, QPalette::Base, back);
        e->setPalette(pal);
    }
}

// Parses the text at each change, ignoring spaces around it, and stores only a valid integer.
// Otherwise a message appears and the last good number remains: deleting 210 from the end stores
// 21, then 2, and the empty text leaves 2.
void TDoRepInfoF::customChanged(QLineEdit* edit, qint32* value)
{
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        ui::info(QStringLiteral("“%1”不是有效的整数。").arg(edit->text()));
        return;
    }
    *value = v;
}

// Lets each check box switch its own band, location and font controls. Only the controls are
// disabled; the choices of a part switched off stay in RepInfo and apply again once it is ticked.
void TDoRepInfoF::updateOtherPage()
{
    const bool date = CBPrintDate->isChecked();
    RGDateBand->setEnabled(date);
    RGDateLocation->setEnabled(date);
    PnlDateFont->setEnabled(date);
    const bool pageNo = CBPrintPageNo->isChecked();
    RGPageNoBand->setEnabled(pageNo);
    RGPageNoLocation->setEnabled(pageNo);
    PnlPageNoFont->setEnabled(pageNo);
    // No member keeps the font buttons, so they are found by the names fontRow gave them; a name
    // without a button is skipped.
    for (const char* name : {"BtnDateFont", "BtnPageNoFont"})
        if (auto* b = findChild<QPushButton*>(QString::fromLatin1(name)))
            b->setEnabled(QLatin1String(name) == QLatin1String("BtnDateFont") ? date : pageNo);
}

// A QFont carries no colour, so the colour is shown separately, as the text colour of the sample's
// palette.
void TDoRepInfoF::showFont(TSampleBox* box, const TRepFont& f)
{
    box->setFont(f.toQFont());
    QPalette pal = box->palette();
    pal.setColor(QPalette::WindowText, f.color());
    box->setPalette(pal);
}

// ChooseGridColor takes its starting colour from this palette, so the sample has to be refreshed
// whenever GridColor changes.
void TDoRepInfoF::showGridColor()
{
    QPalette pal = ShpGridColor->palette();
    pal.setColor(QPalette::Window, ui::colorFromWin(quint32(RepInfo->GridColor)));
    ShpGridColor->setPalette(pal);
}

// Starts from the sample's font, which showFont set from the same TRepFont, and writes the font
// and the sample only after OK, so cancelling changes neither. A disabled sample opens nothing.
void TDoRepInfoF::ChooseFont(TSampleBox* box, TRepFont* font)
{
    if (!box->isEnabled())
        return;
    QFontDialog dlg(box->font(), this);
    dlg.setObjectName(QStringLiteral("FontDialog1"));
    if (ui::showModal(dlg) != QDialog::Accepted)
        return;
    font->setFromQFont(dlg.currentFont());
    showFont(box, *font);
}

void TDoRepInfoF::ChooseGridColor()
{
    QColorDialog dlg(ShpGridColor->palette().color(QPalette::Window), this);
    dlg.setObjectName(QStringLiteral("ColorDialog1"));
    if (ui::showModal(dlg) != QDialog::Accepted)
        return;
    // showGridColor reads the stored number back through colorFromWin, so the sample shows the
    // colour as stored, not as picked.
    RepInfo->GridColor = TColor(ui::colorToWin(dlg.currentColor()));
    showGridColor();
}

// Accepting, rejecting and closing the window all arrive here. The copy goes to target_ before
// QDialog::done hides the dialog and emits its signals, so listeners already find the new
// settings. With another result the changes are dropped along with the copy.
void TDoRepInfoF::done(int result)
{
    if (result == QDialog::Accepted && target_)
        target_->Assign(*RepInfo);
    QDialog::done(result);
}
