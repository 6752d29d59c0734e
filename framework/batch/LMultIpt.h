#pragma once
#include "platform/dataset/MemTable.h"
#include "platform/ui/WidgetsFwd.h"

#include <QColor>
#include <QDialog>
#include <QIcon>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace db { class Connection; class Dataset; }

// "批量录入向导": sets the same values in several columns for many students at once. Page one
// chooses students from the target grid's rows, page two sets a value per offered column; the run
// writes the values into the chosen rows of the grid's dataset, each row posted, so the owner's
// change log holds them until the owner saves.
class TLMultIptF : public QDialog {
    Q_OBJECT
public:
    // target: the grid whose dataset (with the fields ID, StudentNo and Name) receives the values and
    // whose columns are offered; dict: the open dictionary rows of its table (code pick lists);
    // codes: the connection of the code tables. The dataset's controls stay disabled while the
    // wizard exists.
    TLMultIptF(ui::DBGrid* target, db::Dataset* dict, db::Connection* codes, QWidget* owner = nullptr);

    // What differs between the wizards built on this one.
    struct Options {
        // The students listed and written; unset: the target grid's dataset.
        db::Dataset* rows = nullptr;
        QString nameField = QStringLiteral("Name"); // the name shown after the number in the lists
        bool numberInCaption = true;                 // "[" + StudentNo + "]" before the name
        // Fields never offered, even where the target grid shows them writable.
        QStringList neverOffered;
        // The whole pick list of a column caption (an empty item is a separator); unset: the
        // dictionary's codes, then "[此列不录入]", and no menu for a free column.
        std::function<QStringList(const QString& caption)> choices;
        // Numbers must fit 32 bits (the columns are Jet Long at most).
        bool int32 = false;
        // After a move the list moved from selects the item at the first moved one's place.
        bool reselect = false;
        // Set: each page's texts stand beside this icon.
        QIcon headerIcon;
        // The title of the wizard's messages; empty: the program's.
        QString messageTitle;
        // The value grid's columns.
        int captionWidth = 160;
        int valueWidth = 240;
        QColor captionColor; // invalid: the grid's own
    };
    TLMultIptF(ui::DBGrid* target, db::Dataset* dict, db::Connection* codes, QWidget* owner, Options options);
    ~TLMultIptF() override;

    static QString SkipValue(); // "[此列不录入]"

    // Appends a row (caption, value, field) to the value table and posts it.
    void AddValueRow(const QString& caption, const QString& value, const QString& fieldName);
    // Moves the selected students of one list to the end of the other, then enables "下一步&>>"
    // exactly when the chosen list holds a student.
    void MoveSelectedItems(ui::ListView* from, ui::ListView* to);

    // The commands, as their controls run them.
    void MoveRight();    // >
    void MoveAllRight(); // >>
    void MoveLeft();     // <
    void MoveAllLeft();  // <<
    void NextPage();     // 下一步&>>
    void Execute();      // 执行(&E)

    // The pick list of a value-table row: the codes of its column's type, then "[此列不录入]";
    // empty when the column is free input or its type is gone. An empty item is a separator.
    virtual QStringList CodeChoices(int row);
    // Puts a chosen item into the row's value and posts it.
    void PickValue(int row, const QString& text);

    // The IDs of the chosen students, in list order.
    QList<qlonglong> chosenIds() const;

    QStackedWidget* PageControl1;
    QWidget* Step1;
    QWidget* Step2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3; // 可供录入的学生名单
    QLabel* Label4; // 确定录入的学生名单
    QLabel* Label5;
    ui::ListView* ListView1; // left
    ui::ListView* ListView2; // right
    QPushButton* Button1;    // >
    QPushButton* Button2;    // >>
    QPushButton* Button3;    // <
    QPushButton* Button4;    // <<
    QPushButton* Button5;    // 下一步&>>
    QPushButton* Button6;    // 取消(&C), page one
    QPushButton* Button7;    // 执行(&E)
    QPushButton* Button8;    // 取消(&C), page two
    ui::DBGrid* DBGrid1;     // the value table
    ds::MemTable ClientDataSet1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

    // A column and the value set for it (as typed).
    struct ValuePair {
        QString field;   // F3
        QString value;   // F2
        QString caption; // F1
    };
    // Adds the value table's rows. By default one per visible, writable column of the target grid
    // whose type a typed text can fill.
    virtual void addValueRows();
    // The message that refuses a value, or an empty text. By default dates and numbers of the rows'
    // fields must read as such.
    virtual QString refusal(const ValuePair& pair);
    // Writes the checked values into the chosen rows; false when it failed (the message was shown),
    // leaving the wizard open on its values. By default into the rows' dataset, each row posted.
    virtual bool writeValues(const std::vector<ValuePair>& pairs, const QList<qlonglong>& ids);
    // Shows the pick list at `at` and returns the chosen text (empty: none).
    virtual QString execChoiceMenu(const QStringList& items, const QPoint& at);
    // Sets the pairs' fields of the current row of d (in edit) from their typed values.
    static void setFieldValues(db::Dataset& d, const std::vector<ValuePair>& pairs);
    db::Dataset* rows() const { return data_; }
    const Options& options() const { return opt_; }
    // An empty (or blank) value passes every check and empties its column.
    bool emptyValuesClear_ = false;

private:
    void listStudents();
    void createValueTable();
    void showCodeMenu(int row);
    Options opt_;
    ui::DBGrid* target_;
    db::Dataset* data_;
    db::Dataset* dict_;
    db::Connection* codes_;
    bool building_ = false;
    QPoint lastMouseUp_;
    bool mouseUpSeen_ = false;
    QPoint lastMenuAt_;
};
