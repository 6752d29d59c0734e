#pragma once
#include "platform/ui/WidgetsFwd.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
namespace db { class Field; }
namespace excel { class Worksheet; }

namespace rolvane {

// ---- Rules of the card workbooks, without widgets ----

// The workbook a chosen name gives: a dotted file name is cut before its first dot (a dot in a
// folder or leading the name does not count), then the extension is ".Xls".
QString CardWorkbookPath(const QString& chosen);
// The year of a record's AcademicYear: the four characters after the first "-", else the four
// from the first "2", else `noTwo` (the whole text, or its first four characters). Empty for an
// empty text.
QString CardRecordYear(const QString& academicYear, bool firstFourWithoutTwo = false);
// An exam's year: everything after the first "-" (the whole text without one).
QString CardExamYear(const QString& academicYear);
// 1 for the second-term texts "第二学期", "下学期" and "下期", else 0.
int CardTermIndex(const QString& term);
// Places a photo's bytes centred in the area of rows row..row+rows-1 and columns col..col+cols-1,
// keeping its proportions, one point inside the area's edges.
void PlaceCardPhoto(excel::Worksheet& sheet, const QByteArray& photo, int row, int rows, int col, int cols);

// The base of the workbook windows: the class tree, the students of the chosen class and the list of
// those chosen, their moves, the progress panel and the build command (name, overwrite question).
class TCardBookF : public QDialog {
    Q_OBJECT
public:
    ~TCardBookF() override;

    // A chosen student: the list item's caption (name), sub-item (number) and the registry ID.
    struct Chosen {
        QString name, number;
        qint64 id = 0;
    };
    QList<Chosen> chosen() const;

    void selectNode(ui::TreeNode* node);
    void Move(ui::ListView* from, ui::ListView* to); // also drops and double clicks
    void MoveAll(ui::ListView* from, ui::ListView* to);
    void SelectItems(ui::ListView* list, int tag); // 0 all, 1 none, 2 invert

    QString classId() const { return classId_; }
    QString className() const { return className_; }
    QString rootCaption() const { return root_; }

    ui::TreeView* TreeView1;
    QLabel *Label1, *Label2, *Label3, *Label4;
    ui::ListView *ListView1, *ListView2;
    QPushButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4;
    QPushButton* Button2; // 关闭(&C)
    QMenu *PopupMenu1, *PopupMenu2;
    QWidget* Gauge;
    QProgressBar* Gauge1;

    // What a builder uses of the window.
    void showPhase(const QString& text);
    void hideGauge();
    void moveAllBack();

protected:
    TCardBookF(const char* objectName, const QString& caption, const QString& treeHint, const QString& chosenLabel,
               QWidget* owner);
    void addBuildButton(QPushButton* b) { buildButtons_ << b; }
    // Name dialog, workbook path, overwrite question, then the builder on the path under the hourglass.
    void RunBuild(const QString& defaultName, const std::function<void(const QString& path)>& builder);

private:
    void listClass(ui::TreeNode* node);
    void chosenChanged();
    QList<QPushButton*> buildButtons_;
    QString chosenLabel_;
    QString classId_, unitCode_, className_, root_;
    bool ready_ = false;
};

// "生成学籍卡片": the primary and secondary record cards and the photo sheet.
class TDStuKpF : public TCardBookF {
    Q_OBJECT
public:
    explicit TDStuKpF(QWidget* owner = nullptr);
    void BuildPrimaryCards(const QString& path);
    void BuildSecondaryCards(const QString& path);
    void BuildPhotoSheet(const QString& path);

    QPushButton* Button1; // 小学学籍卡(&M)
    QPushButton* Button4; // 中学学籍卡(&X)
    QPushButton* Button3; // 生成照片(&P)
    // The final exams the class sat, collected by a record-card build: year index, term, grade table.
    QStringList examYears, examTerms, examTables;

private:
    void buildCards(const QString& path, bool primary);
};

// "生成学生健康卡": the health cards.
class TDStu_JKKpF : public TCardBookF {
    Q_OBJECT
public:
    explicit TDStu_JKKpF(QWidget* owner = nullptr);
    void BuildHealthCards(const QString& path);

    QPushButton* Button1; // 生成健康卡(&O)
};

} // namespace rolvane
