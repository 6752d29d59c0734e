#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "student/registry/StuListBase.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QPlainTextEdit;

namespace rolvane {

class TDataLink;

// The statement listing a branch's current students: every class below the unit code, without those
// not attending (StudentKind 2) or lent out (3).
QString StudentQueryStatement(const QString& unitCode);

// "学生基本情况查询": browses the current students of a branch, read-only.
class TDStuMangQyF : public TStuListBase {
    Q_OBJECT
public:
    explicit TDStuMangQyF(QWidget* owner = nullptr);

    void toggleTree();  // 显示班级树
    void showDetails(); // 详细信息浏览

    // 回车右移, 回车下移, 显示班级树, 选择网格显示列, 排序对像, 过滤, 详细信息浏览, 打印, 帮助, 退出.
    QToolButton *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton4, *ToolButton5, *ToolButton6,
        *ToolButton7, *ToolButton8, *ToolButton9, *ToolButton10;
};

extern TDStuMangQyF* DStuMangQyF;

// "学生详细信息": one student as numbered captioned values beside the photo.
class TDStuInfoF : public QDialog {
    Q_OBJECT
public:
    explicit TDStuInfoF(QWidget* owner = nullptr);
    ~TDStuInfoF() override;

    void LoadFieldList(const QString& tableName);
    void ShowRecord(db::Dataset* dataset);

    QStringList FieldList, CaptionList, VisibleList;
    QString TableCaption;

    QLabel* HeadLabel;
    QPlainTextEdit* Memo1;
    QLabel* Image1; // the photo, stretched
    QToolButton *NavFirst, *NavPrior, *NavNext, *NavLast;
    QPushButton* BtnClose; // 关闭(&C)

private:
    void move(void (db::Dataset::*step)());
    db::Dataset* dataset_ = nullptr;
    std::unique_ptr<TDataLink> link_;
};

} // namespace rolvane
