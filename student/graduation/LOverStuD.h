#pragma once
#include "student/registry/StuListBase.h"

#include <memory>
#include <vector>

class QGridLayout;
class QScrollArea;

namespace rolvane {

// The statement listing the graduates of every graduated class below a unit code.
QString GraduateStatement(const QString& unitCode);

// "毕业学生管理": the graduates by graduated class, read-only.
class TLOverStuDF : public TStuListBase {
    Q_OBJECT
public:
    explicit TLOverStuDF(QWidget* owner = nullptr);

    void showPhotos(); // 学生照片游览

    // 按回车键右移, 按回车键下移, 学生照片游览, 数据过滤, 排序方式, 设置数据网格, 数据打印, 帮助, 退出.
    QToolButton *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton4, *ToolButton5, *ToolButton6,
        *ToolButton7, *ToolButton8, *ToolButton9;
    QAction* N_Photo;

protected:
    void closeEvent(QCloseEvent* e) override;
};

// "学生照片游览": the graduates of the listing as panels of five a row.
class TLPhotoViewF : public QDialog {
    Q_OBJECT
public:
    explicit TLPhotoViewF(db::Dataset* dataset, QWidget* owner = nullptr);
    ~TLPhotoViewF() override;
    int panelCount() const { return int(panels_.size()); }
    QWidget* panel(int i) const { return panels_.at(size_t(i)); }

    QScrollArea* DBCtrlGrid1;

private:
    void fill();
    db::Dataset* dataset_;
    std::vector<QWidget*> panels_;
    QGridLayout* grid_;
};

} // namespace rolvane
