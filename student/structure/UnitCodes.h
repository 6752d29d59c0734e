#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <vector>

namespace db { class Connection; }

namespace rolvane {

// The school tree's unit codes, number rules and the writes of the school structure window and
// the attribute dialogs, as plain functions over a connection. A node's code is its parent's code
// followed by one segment; all children of a node have segments of one length.

// True when code is a non-empty text of digits.
bool IsUnitCode(const QString& code);
// "UnitCode Like '10%'": the rows of a branch. The code comes from the database and must be digits;
// anything else raises db::Error, so no typed text reaches the pattern.
QString UnitBranchCondition(const QString& code, const QString& column = QStringLiteral("UnitCode"));

// The segment of the last child is all nines: the children's codes must be widened first.
bool SegmentExhausted(const QString& parentCode, const QString& lastChildCode);
// The code of a new child: parent + "0" for the first; otherwise the last segment + 1, keeping its
// width (after a widening, an all-nines segment "9" counts as "09").
QString NextChildCode(const QString& parentCode, const QString& lastChildCode);
// The highest code among all children of a node in the table, graduated classes included (a new
// node must never take a graduated class's code); empty when it has none.
QString LastChildCode(db::Connection* c, const QString& parentCode);

struct UnitCodeChange {
    int id = 0;
    QString unitCode;
    QString parentCode;
};
// Inserts a "0" after the parent's code in the codes of every descendant of the node (graduated
// classes included), in one transaction. Returns the new codes by ID, for the window's nodes.
std::vector<UnitCodeChange> WidenChildCodes(db::Connection* c, const QString& parentCode);

// One number rule of a node (XStudentNoRole).
struct NoRule {
    QString name;
    int kind = 0; // 0 fixed, 1 custom
    int len = 0;
    QString value;
    bool operator==(const NoRule&) const = default;
};
// The rules of a new node whose parent has none: 学校代码 3, 开班时间 2, 顺序号 4 (indexes 1, 2, 4).
struct IndexedRule {
    int valueIndex;
    NoRule rule;
};
std::vector<IndexedRule> DefaultNoRules();
// A node's rules in ValueIndex order, with their indexes.
std::vector<IndexedRule> ReadNoRules(db::Connection* c, int unitId);
bool HasNoRules(db::Connection* c, int unitId);

// A new node of the tree with its dates and, when withRules, its parent's rules (or the defaults),
// written in one transaction. Answers the new row's ID.
struct NewUnit {
    QString name;
    QString unitCode;
    QString parentCode;
    int parentId = 0;
    int level = 1;
    int kind = 0; // 0 category, 1 class
};
struct UnitDates {
    QDate start;
    int years = 0;
    QDate over;
};
// A class takes its parent's dates; a category, or a class whose parent row is missing or has no
// start date, starts on 1 September of today's year for three years.
UnitDates NewUnitDates(db::Connection* c, const NewUnit& u, const QDate& today);
int CreateUnit(db::Connection* c, const NewUnit& u, bool withRules, const QDate& today);

// Rows of XToSchool, XStudents or XOverStudents in the class.
bool ClassHasStudents(db::Connection* c, int classId);
// Deletes a node by its ID with its rules, and the parent's rules when it was the parent's last
// child; one transaction.
void DeleteUnit(db::Connection* c, int unitId, int parentId, bool lastChild);

// The end of schooling the attribute dialogs give: 1 July of the start year + years.
QDate AttributeOverDate(const QDate& start, int years);
// Dates and rules of a class, or of every row of a branch: each row gets the dates and the list
// (ValueIndex 1, 2, ...) in place of its rules; one transaction.
void SaveUnitAttributes(db::Connection* c, const QList<int>& unitIds, const QDate& start, int years,
                        const std::vector<NoRule>& rules);
// IDs of the branch's rows (the node and everything below it, graduated classes included).
QList<int> BranchUnitIds(db::Connection* c, const QString& unitCode);

} // namespace rolvane
