#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "student/structure/UnitCodes.h"

#include <QDialog>

struct TClassTreeNodeInfo;

namespace rolvane {

// The school structure window "班级机构设置": the tree of units, grades and classes (graduated
// classes hidden) and the list of the selected node's children, where nodes are created, named and
// deleted. While open it owns the statement of the data module's ADOQyClassSet, which holds the
// children of the selected tree node.
class TLUnitSetF : public QDialog {
    Q_OBJECT
public:
    explicit TLUnitSetF(QWidget* parent = nullptr);
    ~TLUnitSetF() override;

    ui::TreeView* TreeView1 = nullptr;
    ui::ListView* ListView1 = nullptr;
    QLabel* StatusBar1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    // Tool bar, by hint: 学校属性, 新分类, 新班级, 删除所选项目, 年级属性, 班级属性, 上一级, 帮助, 返回.
    QAction *ToolButton1 = nullptr, *ToolButton2 = nullptr, *ToolButton3 = nullptr, *ToolButton4 = nullptr,
            *ToolButton5 = nullptr, *ToolButton6 = nullptr, *ToolButton7 = nullptr, *ToolButton8 = nullptr,
            *ToolButton9 = nullptr;
    QMenu* PopupMenu1 = nullptr; // the list's context menu
    QAction *N_TopNode = nullptr, *N_NewCategory = nullptr, *N_NewClass = nullptr, *N_Delete = nullptr,
            *N_GradeInfo = nullptr, *N_ClassInfo = nullptr, *N_Up = nullptr;

    // The commands.
    void topNodeProperties();
    void newCategory() { newUnit(0); }
    void newClass() { newUnit(1); }
    void deleteSelected();
    void gradeAttributes();
    void classAttributes();
    void goUp();
    void showHelp();
    void renameSelected();          // F2
    void activateItem(int row);     // double click or Enter
    // What a finished caption edit does; false keeps the old caption.
    bool finishRename(int row, QString& text);

    // What the dependent dialogs read.
    ui::TreeNode* selectedNode() const;
    int selectedRow() const;                            // -1 when none or the placeholder
    const TClassTreeNodeInfo* selectedItemInfo() const; // null when none
    QString selectedItemCaption() const;
    // Selects a tree node (and lists its children).
    void selectNode(ui::TreeNode* node);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void newUnit(int kind);
    void nodeChanged(ui::TreeNode* node);
    void listChildren(ui::TreeNode* node);
    void applyCodeChanges(const std::vector<UnitCodeChange>& changes);
    void setEditing(bool on);
    void endCaptionEdit(); // takes the text of an open caption editor
    ui::TreeNode* childNodeById(int id) const;
    void guarded(void (TLUnitSetF::*command)());

    bool treeReady_ = false;
    bool editing_ = false;
    QString nodeCaption_;
    QString previousSql_;
};

// The window while it is open.
extern TLUnitSetF* LUnitSetF;

// The unit properties dialog "单位属性": the top unit's code (read-only) and name.
class TLTopNodeF : public QDialog {
    Q_OBJECT
public:
    explicit TLTopNodeF(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr; // code
    QLineEdit* Edit2 = nullptr; // name
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    void accept() override;
};

// The new-category dialog "设置结点名及班级数": the name and the number of classes (0 to 20).
class TDSetNewUnitCountF : public QDialog {
    Q_OBJECT
public:
    explicit TDSetNewUnitCountF(const QString& proposal, QWidget* parent = nullptr);
    QLineEdit* Edit1 = nullptr; // 新单位名称
    QLineEdit* Edit2 = nullptr; // 新建班级数
    QSpinBox* UpDown1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QString unitName() const;
    int classCount() const;
    void accept() override;

private:
    void syncCount();
    QString proposal_;
};

} // namespace rolvane
