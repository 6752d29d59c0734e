#pragma once
#include <QDialog>
#include <QList>

class QPushButton;
namespace ui {
class ListView;
}

namespace rolvane {

// "构建统计": the choice among the seven statistics of the centre; SelectedKind is the row chosen.
class TLNewTolalF : public QDialog {
    Q_OBJECT
public:
    explicit TLNewTolalF(QWidget* owner = nullptr);

    int SelectedKind = -1;
    // Kinds whose window is not built yet stay listed but cannot be chosen.
    void setKindAvailable(int kind, bool on);

    void ListView1Click();
    void Button1Click();

    ui::ListView* ListView1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;

private:
    bool selectable() const;
    QList<bool> available_;
};

} // namespace rolvane
