#pragma once
#include <QDialog>

class QPushButton;
namespace ui {
class ListView;
}

namespace fw {

// Either centre's "构建统计" dialog: the list of statistic kinds (caption and what it counts, one row
// each), what the centre adds below it, and 确定 (off until a kind that can be chosen is selected),
// 取消 and 帮助 (off: no help to show). SelectedKind is the row chosen.
class TNewTotalBase : public QDialog {
    Q_OBJECT
public:
    int SelectedKind = -1;

    void ListView1Click();
    void Button1Click();

    ui::ListView* ListView1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;

protected:
    // The title, the line asking for a kind and the list, at least listWidth × listHeight.
    TNewTotalBase(QWidget* owner, const char* const kinds[][2], int count, int captionWidth, int noteWidth,
                  int listWidth, int listHeight);
    // The button row, below what the dialog added to its layout.
    void addButtons();
    virtual bool kindAvailable(int kind) const = 0;
    // The dialog's own choices, checked when a kind is taken; false: the dialog stays.
    virtual bool acceptChoices() { return true; }

private:
    bool selectable() const;
};

} // namespace fw
