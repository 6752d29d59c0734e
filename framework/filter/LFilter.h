#pragma once
#include "platform/dataset/MemTable.h"
#include "platform/db/Field.h"
#include "platform/ui/WidgetsFwd.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// ---- The condition text, without widgets ----

// A field offered to the builder: the caption users pick and the dataset field it stands for.
struct TFilterField {
    QString caption;
    QString fieldName;
    db::FieldType type = db::FieldType::String;
};

// One row of the condition table.
struct TFilterRow {
    QString caption;  // FieldCaption
    QString op;       // Operater: one of FilterOperators()
    QString value;    // FilterValue; "空值" for a missing value
    QString link;     // Linker: "并且" or "或者"
};

// Columns of the condition grid, as a fault names them.
enum class TFilterColumn { Caption = 0, Operator = 1, Value = 2, Linker = 3 };

struct TFilterFault {
    int row = 0; // from 0
    TFilterColumn column = TFilterColumn::Caption;
    QString message;
};

// The eight operator words in pick-list order, and their SQL operators by the same position.
const QStringList& FilterOperators();
const QStringList& FilterSqlOperators();
QString FilterNullValue(); // "空值"

// The first fault of the rows, tested row by row; none when every row can be built.
std::optional<TFilterFault> CheckFilterRows(const std::vector<TFilterRow>& rows, const QList<TFilterField>& fields);

// The condition of checked rows. Every literal is written anew from the value it parsed to (a text
// with its quotes doubled, an integer in decimal, a date in the form #yyyy-MM-dd#), and the column is
// the offered field's own name, quoted; typed text never reaches the statement otherwise. Rows are
// joined by " and " / " or " without enclosing brackets: callers join it with JoinCondition.
QString BuildFilterCondition(const std::vector<TFilterRow>& rows, const QList<TFilterField>& fields);

// The one way a list joins a condition to its own statement: statement + joiner + "(" + condition +
// ")". The brackets keep an " or " of the condition inside the caller's branch. An empty condition
// leaves the statement as it is. joiner is " and " after a Where clause, " Where " without one.
QString JoinCondition(const QString& statement, const QString& condition,
                      const QString& joiner = QStringLiteral(" and "));

// ---- The dialog ----

// "数据过滤器": a table of conditions, one a row, from which the condition text is built.
class TLFilterF : public QDialog {
    Q_OBJECT
public:
    explicit TLFilterF(QWidget* owner = nullptr);
    ~TLFilterF() override;

    // Offers every column of the grid (hidden ones too) by its title, with its field. Nothing for none.
    void AddGridFields(ui::DBGrid* grid);
    // Offers each field of the list by its display label. Nothing for none.
    void AddFieldList(const QList<db::Field*>* list);
    // Offers one field by a caption of the caller's choice.
    void AddField(const QString& caption, const db::Field& field);
    const QList<TFilterField>& fieldList() const { return fields_; }

    // Loads the table from the file when it exists. A damaged or foreign file is refused with a
    // message and the table stays empty; answers whether rows came from the file.
    bool LoadConditions(const QString& fileName);
    // Writes the table to the file, creating or replacing it; a failure is shown and answers false.
    bool SaveConditions(const QString& fileName);

    // Tests the rows; at the first fault shows its message and moves the grid to the row and column.
    bool CheckConditions();
    std::vector<TFilterRow> conditionRows();

    // The commands, as their controls run them.
    void AddCondition();
    void DeleteCondition();
    void ClearConditions();
    void Execute();
    void reject() override; // "取消(&C)" and the close box

    int Accepted = 0;
    QString ConditionSQL;

    ds::MemTable ClientDataSet1;
    ui::DBGrid* DBGrid1;
    QToolButton* AddLabel;
    QToolButton* DeleteLabel;
    QToolButton* ClearLabel;
    QPushButton* Button1; // 执行(&E)
    QPushButton* Button2; // 取消(&C)

protected:
    void showEvent(QShowEvent* e) override;

private:
    void CreateConditionTable();
    void setupColumns();
    void selectCell(int row, TFilterColumn column);
    QList<TFilterField> fields_;
};

// The caller's protocol in one place: creates the builder with the owner, lets the caller offer its
// fields, loads the filter file, shows the builder modally, saves the file whatever the outcome and
// answers the condition when the user executed it (none otherwise). Join it with JoinCondition.
std::optional<QString> RunFilterDialog(QWidget* owner, const QString& filterFile,
                                       const std::function<void(TLFilterF&)>& offerFields);
