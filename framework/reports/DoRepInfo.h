#pragma once
#include "framework/reports/LRepInfo.h"
#include "platform/ui/WidgetsFwd.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>

// A group of radio buttons, one chosen (ItemIndex), as the settings dialog's choices are laid out.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& title, const QStringList& items, QWidget* parent);
    int itemIndex() const;
    void setItemIndex(int i);
    QButtonGroup* buttons() const { return group_; }
    // Chooses an item as a click does (for tests).
    void click(int i);

signals:
    void chosen(int index);

private:
    QButtonGroup* group_;
};

// A box showing a sample text in a font or a colour; a click on it asks for another.
class TSampleBox : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

// The report settings dialog ("报表属性设置"). It edits a copy of the settings; OK assigns the copy
// back, Cancel leaves the settings as they were.
class TDoRepInfoF : public QDialog {
    Q_OBJECT
public:
    // `settings` null: those of the current report generator.
    explicit TDoRepInfoF(TRepInfo* settings = nullptr, QWidget* owner = nullptr);
    ~TDoRepInfoF() override;

    TRepInfo* RepInfo; // the copy being edited

    QTabWidget* PageControl1;
    // 页面
    QComboBox* CBPaperSize;
    QLabel* LblCustomLength;
    QLineEdit* EdtCustomLength;
    QLabel* LblCustomWidth;
    QLineEdit* EdtCustomWidth;
    TRadioGroup* RGOrientation;
    QSpinBox* SELeftMargin;
    QSpinBox* SERightMargin;
    QSpinBox* SETopMargin;
    QSpinBox* SEBottomMargin;
    // 页眉
    QLineEdit* EdtHeaderText;
    TSampleBox* PnlHeaderFont;
    TRadioGroup* RGHeaderLocation;
    // 标题
    QLineEdit* EdtTitleText;
    TSampleBox* PnlTitleFont;
    // 表体
    TSampleBox* PnlColumnFont;
    TSampleBox* ShpGridColor;
    QPushButton* BtnGridColor;
    TSampleBox* PnlGridFont;
    // 统计栏
    ui::ListView* LVTotals;
    TRadioGroup* RGTotalKind;
    TRadioGroup* RGTotalReset;
    // 页脚
    QLineEdit* EdtFooterText;
    TSampleBox* PnlFooterFont;
    TRadioGroup* RGFooterLocation;
    // 其它
    QCheckBox* CBPrintDate;
    TRadioGroup* RGDateBand;
    TRadioGroup* RGDateLocation;
    TSampleBox* PnlDateFont;
    QCheckBox* CBPrintPageNo;
    TRadioGroup* RGPageNoBand;
    TRadioGroup* RGPageNoLocation;
    TSampleBox* PnlPageNoFont;

    QPushButton* BtnOK;
    QPushButton* BtnCancel;

    // The font dialog for a sample box and its property; the grid colour's colour dialog.
    void ChooseFont(TSampleBox* box, TRepFont* font);
    void ChooseGridColor();

protected:
    void done(int result) override;

private:
    void showValues();
    void paperChanged(int index);
    void customChanged(QLineEdit* edit, qint32* value);
    void updateOtherPage();
    void showFont(TSampleBox* box, const TRepFont& f);
    void showGridColor();
    TRepInfo* target_;
};
